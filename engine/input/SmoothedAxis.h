#pragma once

#include <cmath>

#include "engine/Math.h"

namespace hush::engine {

// A digital axis eased the way players expect from a keyboard: it rises towards the held direction at
// Sensitivity units per second, falls back towards 0 at Gravity units per second, and with Snap jumps to 0 first
// when the held direction reverses. Values below Dead read as 0, so an axis at rest reads exactly 0.
struct SmoothedAxis {
    static constexpr float Sensitivity = 3.f;
    static constexpr float Gravity = 3.f;
    static constexpr float Dead = 0.001f;
    static constexpr bool Snap = true;

    float Value = 0.f;

    // `target` is -1, 0 or +1: the direction held during this frame of `seconds` real time.
    void Advance(int target, float seconds) {
        if (target != 0) {
            if (Snap && Value * static_cast<float>(target) < 0.f) Value = 0.f;
            Value = Math::MoveTowards(Value, static_cast<float>(target), Sensitivity * seconds);
        } else {
            Value = Math::MoveTowards(Value, 0.f, Gravity * seconds);
        }
    }

    [[nodiscard]] float Read() const { return std::fabs(Value) < Dead ? 0.f : Value; }
};

}  // namespace hush::engine
