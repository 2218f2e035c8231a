#pragma once

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>

#include "engine/Color.h"
#include "engine/render/Picture.h"

namespace hush::engine {

// Paints anti-aliased shapes into a picture, for the pictures the game makes in code (icons, faces, bars).
// Coordinates are pixels from the picture's top-left corner; a shape's edge is softened over one pixel.
class PictureCanvas {
public:
    explicit PictureCanvas(Picture& picture) : _picture(picture) {}

    // Any shape given as a signed distance in pixels (negative inside), laid over what is there; only the pixels
    // within [min, max] are looked at (the whole picture by default).
    void Fill(const std::function<float(glm::vec2)>& distance, Color color, glm::vec2 min = glm::vec2(-1e9f),
              glm::vec2 max = glm::vec2(1e9f));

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

}  // namespace hush::engine
