#pragma once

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
    [[nodiscard]] Color At(int x, int y) const;
    // Outside the picture nothing happens; channels are clamped to 0..1.
    void Set(int x, int y, Color color);
    // Lays `color` over the pixel by its alpha (times `coverage`, 0..1), as paint over paint.
    void Blend(int x, int y, Color color, float coverage = 1.f);
};

}  // namespace hush::engine
