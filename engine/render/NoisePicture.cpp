#include "engine/render/NoisePicture.h"

#include <algorithm>
#include <cmath>

#include <stb_perlin.h>

namespace hush::engine {

namespace {

// Octaves of tiling Perlin noise from `frequency` up; about -1..1.
float Fractal(float u, float v, int frequency, int octaves, unsigned char seed) {
    float sum = 0.f;
    float amplitude = 1.f;
    float total = 0.f;
    for (int octave = 0; octave < octaves; ++octave) {
        const int f = frequency << octave;
        sum += amplitude * stb_perlin_noise3_wrap_nonpow2(u * static_cast<float>(f), v * static_cast<float>(f), 0.5f, f, f, 1, seed);
        total += amplitude;
        amplitude *= 0.5f;
    }
    return sum / total;
}

float ToUnit(float noise) { return std::clamp(noise * 0.9f + 0.5f, 0.f, 1.f); }

}  // namespace

Picture MakeNoisePicture(int size) {
    Picture picture(size, size, Color::White());
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(size);
            const float v = static_cast<float>(y) / static_cast<float>(size);
            const float blotches = ToUnit(Fractal(u, v, 4, 4, 1) * 1.4f);
            const float grain = ToUnit(Fractal(u, v, 16, 2, 2) * 1.2f);
            const float ridge = 1.f - std::fabs(Fractal(u, v, 6, 2, 3));
            picture.Set(x, y, {blotches, grain, std::clamp(ridge * ridge, 0.f, 1.f), 1.f});
        }
    }
    return picture;
}

}  // namespace hush::engine
