#include "engine/render/PictureCanvas.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace hush::engine {

void PictureCanvas::Fill(const std::function<float(glm::vec2)>& distance, Color color, glm::vec2 min, glm::vec2 max) {
    // One pixel of margin for the soft edge.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::max(min.x, -1.f))) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(std::max(min.y, -1.f))) - 1);
    const int x1 = std::min(_picture.Width, static_cast<int>(std::ceil(std::min(max.x, 1e6f))) + 1);
    const int y1 = std::min(_picture.Height, static_cast<int>(std::ceil(std::min(max.y, 1e6f))) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float d = distance({x + 0.5f, y + 0.5f});
            const float coverage = std::clamp(0.5f - d, 0.f, 1.f);
            if (coverage > 0.f) _picture.Blend(x, y, color, coverage);
        }
    }
}

void PictureCanvas::Circle(glm::vec2 centre, float radius, Color color) {
    Fill([=](glm::vec2 p) { return glm::length(p - centre) - radius; }, color, centre - radius, centre + radius);
}

void PictureCanvas::Ellipse(glm::vec2 centre, glm::vec2 radii, Color color) {
    const glm::vec2 r = glm::max(radii, glm::vec2(0.001f));
    // Scaled distance: exact on the axes, close enough elsewhere for a one-pixel soft edge.
    Fill([=](glm::vec2 p) { return (glm::length((p - centre) / r) - 1.f) * std::min(r.x, r.y); }, color, centre - r,
         centre + r);
}

void PictureCanvas::Ring(glm::vec2 centre, float radius, float width, Color color) {
    Fill([=](glm::vec2 p) { return std::abs(glm::length(p - centre) - radius) - width * 0.5f; }, color,
         centre - radius - width, centre + radius + width);
}

void PictureCanvas::RoundedRect(glm::vec2 min, glm::vec2 max, float cornerRadius, Color color) {
    const glm::vec2 centre = (min + max) * 0.5f;
    const glm::vec2 half = (max - min) * 0.5f;
    const float r = std::clamp(cornerRadius, 0.f, std::min(half.x, half.y));
    Fill(
        [=](glm::vec2 p) {
            const glm::vec2 q = glm::abs(p - centre) - half + glm::vec2(r);
            return glm::length(glm::max(q, glm::vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
        },
        color, min, max);
}

void PictureCanvas::Line(glm::vec2 from, glm::vec2 to, float width, Color color) {
    Fill(
        [=](glm::vec2 p) {
            const glm::vec2 along = to - from;
            const float lengthSquared = glm::dot(along, along);
            const float t = lengthSquared > 0.f ? std::clamp(glm::dot(p - from, along) / lengthSquared, 0.f, 1.f) : 0.f;
            return glm::length(p - (from + along * t)) - width * 0.5f;
        },
        color, glm::min(from, to) - width, glm::max(from, to) + width);
}

void PictureCanvas::VerticalGradient(Color top, Color bottom) {
    const float rows = static_cast<float>(std::max(_picture.Height - 1, 1));
    for (int y = 0; y < _picture.Height; ++y) {
        const Color row = Color::Lerp(top, bottom, static_cast<float>(y) / rows);
        for (int x = 0; x < _picture.Width; ++x) _picture.Set(x, y, row);
    }
}

void PictureCanvas::RadialGradient(glm::vec2 centre, float radius, Color inner, Color outer) {
    for (int y = 0; y < _picture.Height; ++y) {
        for (int x = 0; x < _picture.Width; ++x) {
            const float t = glm::length(glm::vec2(x + 0.5f, y + 0.5f) - centre) / std::max(radius, 1e-3f);
            _picture.Set(x, y, Color::Lerp(inner, outer, t));
        }
    }
}

void PictureCanvas::Grain(float amount, std::uint32_t seed) {
    std::uint32_t state = seed * 747796405u + 2891336453u;
    for (int y = 0; y < _picture.Height; ++y) {
        for (int x = 0; x < _picture.Width; ++x) {
            // PCG-style hash: cheap, and the same grain for the same seed on every machine.
            state = state * 747796405u + 2891336453u;
            std::uint32_t word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
            word = (word >> 22u) ^ word;
            const float offset = (static_cast<float>(word & 0xffffu) / 65535.f * 2.f - 1.f) * amount;
            Color c = _picture.At(x, y);
            c.r += offset;
            c.g += offset;
            c.b += offset;
            _picture.Set(x, y, c);
        }
    }
}

}  // namespace hush::engine
