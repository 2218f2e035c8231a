/*
 * Paints shapes and whole-picture effects into the picture the canvas refers to. A shape is a
 * signed distance function and a bounding box handed to Fill, which turns the distance at each
 * pixel's centre into coverage and blends the colour in. The gradients and the grain skip Fill and
 * overwrite pixels directly, so order matters: a gradient wipes out what was painted before it,
 * and grain touches only what is already there.
 */
#include "engine/render/PictureCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>

namespace hush::engine {

void PictureCanvas::Circle(glm::vec2 centre, float radius, Color color) {
    Fill([=](glm::vec2 p) { return glm::length(p - centre) - radius; }, color, centre - radius, centre + radius);
}

void PictureCanvas::Ellipse(glm::vec2 centre, glm::vec2 radii, Color color) {
    // A zero radius would divide by zero below.
    const glm::vec2 r = glm::max(radii, glm::vec2(0.001f));
    // Scaled distance: exact on the axes, close enough elsewhere for a one-pixel soft edge.
    Fill([=](glm::vec2 p) { return (glm::length((p - centre) / r) - 1.f) * std::min(r.x, r.y); }, color, centre - r,
         centre + r);
}

void PictureCanvas::Ring(glm::vec2 centre, float radius, float width, Color color) {
    // Folding the distance around the circle gives both edges at once: with radius 10 and width 4,
    // a point 11 from the centre yields 1 - 2 = -1, inside.
    Fill([=](glm::vec2 p) { return std::abs(glm::length(p - centre) - radius) - width * 0.5f; }, color,
         centre - radius - width, centre + radius + width);
}

void PictureCanvas::RoundedRect(glm::vec2 min, glm::vec2 max, float cornerRadius, Color color) {
    const glm::vec2 centre = (min + max) * 0.5f;
    const glm::vec2 half = (max - min) * 0.5f;
    // Corners cannot be rounder than half the shorter side. `min` must not exceed `max` on either
    // axis, or the clamp's upper limit drops below its lower one.
    const float r = std::clamp(cornerRadius, 0.f, std::min(half.x, half.y));
    Fill(
        [=](glm::vec2 p) {
            // Measured from the centre of the nearest corner's arc. In a 20 x 10 box with r = 2,
            // the middle gives q = (-8, -3) and so -3 - 2 = -5, the distance to the nearest side.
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
            // Clamping to the segment is what rounds the ends; a line of no length becomes a dot.
            const float t = lengthSquared > 0.f ? std::clamp(glm::dot(p - from, along) / lengthSquared, 0.f, 1.f) : 0.f;
            return glm::length(p - (from + along * t)) - width * 0.5f;
        },
        color, glm::min(from, to) - width, glm::max(from, to) + width);
}

void PictureCanvas::VerticalGradient(Color top, Color bottom) {
    // Counting steps rather than rows makes the last row exactly `bottom`; a single row divides by
    // 1 and gets `top`.
    const float rows = static_cast<float>(std::max(_picture.Height - 1, 1));
    for (int y = 0; y < _picture.Height; ++y) {
        const Color row = Color::Lerp(top, bottom, static_cast<float>(y) / rows);
        for (int x = 0; x < _picture.Width; ++x) _picture.Set(x, y, row);
    }
}

void PictureCanvas::RadialGradient(glm::vec2 centre, float radius, Color inner, Color outer) {
    // Straight into the bytes (the picture's every pixel): each channel from `inner` by the distance's share of
    // `radius`, clamped at `outer`.
    const float reach = std::max(radius, 1e-3f);
    const std::array<float, 4> from{inner.r * 255.f, inner.g * 255.f, inner.b * 255.f, inner.a * 255.f};
    const std::array<float, 4> span{(outer.r - inner.r) * 255.f, (outer.g - inner.g) * 255.f,
                                    (outer.b - inner.b) * 255.f, (outer.a - inner.a) * 255.f};
    std::uint8_t* pixel = _picture.Pixels.data();
    for (int y = 0; y < _picture.Height; ++y) {
        for (int x = 0; x < _picture.Width; ++x, pixel += 4) {
            const float t =
                std::min(glm::length(glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - centre) /
                             reach,
                         1.f);
            for (std::size_t channel = 0; channel < 4; ++channel) {
                pixel[channel] = Picture::ScaledToByte(from[channel] + span[channel] * t);
            }
        }
    }
}

void PictureCanvas::Grain(float amount, std::uint32_t seed) {
    const float scale = amount * 255.f;
    std::uint32_t state = seed * 747796405u + 2891336453u;
    std::uint8_t* const end = _picture.Pixels.data() + _picture.Pixels.size();
    for (std::uint8_t* pixel = _picture.Pixels.data(); pixel != end; pixel += 4) {
        // PCG-style hash: cheap, and the same grain for the same seed on every machine.
        state = state * 747796405u + 2891336453u;
        std::uint32_t word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
        word = (word >> 22u) ^ word;
        // The low 16 bits map 0..65535 onto -scale..scale, so an amount of 0.1 shifts by up to
        // 25.5 steps. One offset serves all three colour channels, which changes brightness by the
        // same step in each.
        const float offset = (static_cast<float>(word & 0xffffu) * (2.f / 65535.f) - 1.f) * scale;
        for (std::size_t channel = 0; channel < 3; ++channel) {
            pixel[channel] = Picture::ScaledToByte(static_cast<float>(pixel[channel]) + offset);
        }
    }
}

}  // namespace hush::engine
