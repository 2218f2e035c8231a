#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/Color.h"

namespace hush::engine {

// An RGBA picture with 8 bits a channel, rows from the top down: what a UI image shows and a material paints.
// Pictures are made by the game's own code or read from content files; the renderer uploads each once.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;

    Picture() = default;
    // Filled with `fill`.
    Picture(int width, int height, Color fill = Color::Clear());

    [[nodiscard]] bool Empty() const { return Width <= 0 || Height <= 0; }
    // Outside the picture reads as transparent black.
    [[nodiscard]] Color At(int x, int y) const {
        if (x < 0 || y < 0 || x >= Width || y >= Height) return Color::Clear();
        const std::uint8_t* p = &Pixels[(std::size_t(y) * std::size_t(Width) + std::size_t(x)) * 4];
        return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
    }
    // Outside the picture nothing happens; channels are clamped to 0..1.
    void Set(int x, int y, Color color) {
        if (x < 0 || y < 0 || x >= Width || y >= Height) return;
        std::uint8_t* p = &Pixels[(std::size_t(y) * std::size_t(Width) + std::size_t(x)) * 4];
        p[0] = ToByte(color.r);
        p[1] = ToByte(color.g);
        p[2] = ToByte(color.b);
        p[3] = ToByte(color.a);
    }
    // Lays `color` over the pixel by its alpha (times `coverage`, 0..1), as paint over paint.
    void Blend(int x, int y, Color color, float coverage = 1.f);

    // A channel of 0..1 to the nearest of 0..255, halves up (as std::lround rounds them, without a call into libm
    // for each channel of each pixel the game's pictures are painted with); above 1 is 255, and anything not above 0
    // (NaN included) is 0.
    [[nodiscard]] static std::uint8_t ToByte(float channel) { return ScaledToByte(channel * 255.f); }
    // The same for a channel already scaled to 0..255.
    [[nodiscard]] static std::uint8_t ScaledToByte(float scaled) {
        // Without branches: the grain's random offsets would be guessed wrong half the time.
        const float clamped = std::min(scaled > 0.f ? scaled : 0.f, 255.f);
        const int whole = static_cast<int>(clamped);
        return static_cast<std::uint8_t>(whole + static_cast<int>(clamped - static_cast<float>(whole) >= 0.5f));
    }
};

}  // namespace hush::engine
