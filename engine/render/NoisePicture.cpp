#include "engine/render/NoisePicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace hush::engine {

namespace {

// A lattice value in 0..1 for (x, y) on a grid that repeats every `period` cells, so the noise tiles.
float Lattice(int x, int y, int period, std::uint32_t seed) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffu) / 65535.f;
}

// Smoothly interpolated value noise at (u, v) in 0..1 of the tile, `period` cells across; 0..1.
float Value(float u, float v, int period, std::uint32_t seed) {
    const float x = u * static_cast<float>(period);
    const float y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    const float sx = fx * fx * (3.f - 2.f * fx);
    const float sy = fy * fy * (3.f - 2.f * fy);
    const float top =
        Lattice(x0, y0, period, seed) + (Lattice(x0 + 1, y0, period, seed) - Lattice(x0, y0, period, seed)) * sx;
    const float bottom = Lattice(x0, y0 + 1, period, seed) +
                         (Lattice(x0 + 1, y0 + 1, period, seed) - Lattice(x0, y0 + 1, period, seed)) * sx;
    return top + (bottom - top) * sy;
}

// Octaves from `period` cells up, each twice as fine and half as strong; 0..1 around one half.
float Fractal(float u, float v, int period, int octaves, std::uint32_t seed) {
    float sum = 0.f;
    float amplitude = 1.f;
    float total = 0.f;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += amplitude * Value(u, v, period << octave, seed + static_cast<std::uint32_t>(octave));
        total += amplitude;
        amplitude *= 0.5f;
    }
    return sum / total;
}

// Spreads a fractal's values (which crowd around one half) over more of 0..1.
float Contrast(float value, float gain) { return std::clamp((value - 0.5f) * gain + 0.5f, 0.f, 1.f); }

}  // namespace

Picture MakeNoisePicture(int size) {
    Picture picture(size, size, Color::White());
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(size);
            const float v = static_cast<float>(y) / static_cast<float>(size);
            const float blotches = Contrast(Fractal(u, v, 4, 4, 11), 2.2f);
            const float grain = Contrast(Fractal(u, v, 16, 2, 23), 1.8f);
            const float ridge = 1.f - std::fabs(Fractal(u, v, 6, 3, 37) * 2.f - 1.f);
            picture.Set(x, y, {blotches, grain, ridge * ridge, 1.f});
        }
    }
    return picture;
}

}  // namespace hush::engine
