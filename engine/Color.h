/*
 * A small colour value usable in constant expressions, with blending, a few named colours and
 * equality.
 */
#pragma once

#include <algorithm>

namespace hush::engine {

// Linear RGBA, each channel nominally 0..1.
struct Color {
    // The defaults give transparent black, equal to Clear(); a visible colour needs its alpha set.
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // t is clamped to 0..1.
    [[nodiscard]] static constexpr Color Lerp(Color from, Color to, float t) {
        // Without the clamp, t = 1.5 between 0 and 1 would give 1.5, outside the nominal range.
        t = std::clamp(t, 0.0f, 1.0f);
        // Alpha blends like the other channels: Red to Clear at 0.5 gives {0.5, 0, 0, 0.5}.
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
    }

    [[nodiscard]] static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    [[nodiscard]] static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    [[nodiscard]] static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    // Transparent black.
    [[nodiscard]] static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // Compares channels exactly, with no tolerance for rounding after a Lerp.
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace hush::engine
