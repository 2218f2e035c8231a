#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/vec2.hpp>

#include "engine/Color.h"
#include "engine/render/Picture.h"

namespace hush::engine {

// Paints anti-aliased shapes into a picture, for the pictures the game makes in code (icons, faces, bars).
// Coordinates are pixels from the picture's top-left corner; a shape's edge is softened over one pixel.
class PictureCanvas {
public:
    explicit PictureCanvas(Picture& picture) : _picture(picture) {}

    // Any shape given as a signed distance in pixels (negative inside, a callable taking glm::vec2), laid over what
    // is there; only the pixels within [min, max] are looked at (the whole picture by default).
    template <class Distance>
    void Fill(const Distance& distance, Color color, glm::vec2 min = glm::vec2(-1e9f), glm::vec2 max = glm::vec2(1e9f));

    void Circle(glm::vec2 centre, float radius, Color color);
    void Ellipse(glm::vec2 centre, glm::vec2 radii, Color color);
    // A ring of `width` pixels centred on the circle of `radius`.
    void Ring(glm::vec2 centre, float radius, float width, Color color);
    void RoundedRect(glm::vec2 min, glm::vec2 max, float cornerRadius, Color color);
    // A stroke with round ends.
    void Line(glm::vec2 from, glm::vec2 to, float width, Color color);
    // From `top` at row 0 to `bottom` at the last row, replacing what is there.
    void VerticalGradient(Color top, Color bottom);
    // From `inner` at `centre` to `outer` at `radius` and beyond, replacing what is there.
    void RadialGradient(glm::vec2 centre, float radius, Color inner, Color outer);
    // Darkens or lightens every pixel by up to `amount` (0..1) at random, keeping alpha: a grain that stops
    // flat shapes looking drawn by a machine. The same seed gives the same grain.
    void Grain(float amount, std::uint32_t seed);

private:
    Picture& _picture;
};

template <class Distance>
void PictureCanvas::Fill(const Distance& distance, Color color, glm::vec2 min, glm::vec2 max) {
    // One pixel of margin for the soft edge.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::max(min.x, -1.f))) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(std::max(min.y, -1.f))) - 1);
    const int x1 = std::min(_picture.Width, static_cast<int>(std::ceil(std::min(max.x, 1e6f))) + 1);
    const int y1 = std::min(_picture.Height, static_cast<int>(std::ceil(std::min(max.y, 1e6f))) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float d = distance(glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
            const float coverage = std::clamp(0.5f - d, 0.f, 1.f);
            if (coverage > 0.f) _picture.Blend(x, y, color, coverage);
        }
    }
}

}  // namespace hush::engine
