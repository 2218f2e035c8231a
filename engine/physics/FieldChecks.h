#pragma once

// Internal to engine/physics: checks of authored values, worded for content errors.

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/FieldValue.h"

namespace hush::engine::FieldChecks {

// Metres: the least a size, radius or height set by code is kept at.
inline constexpr float SmallestExtent = 1e-4f;

inline std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

inline std::string Vector(glm::vec3 value) {
    return "[" + Number(value.x) + ", " + Number(value.y) + ", " + Number(value.z) + "]";
}

inline void RequirePositive(std::string_view field, float value) {
    if (!(value > 0.f) || !std::isfinite(value))
        ThrowFieldError("field '" + std::string(field) + "' is " + Number(value) + ", must be greater than 0");
}

inline void RequireNotNegative(std::string_view field, float value) {
    if (!(value >= 0.f) || !std::isfinite(value))
        ThrowFieldError("field '" + std::string(field) + "' is " + Number(value) + ", must not be negative");
}

inline void RequirePositive(std::string_view field, glm::vec3 value) {
    for (int axis = 0; axis < 3; ++axis) {
        if (!(value[axis] > 0.f) || !std::isfinite(value[axis]))
            ThrowFieldError("field '" + std::string(field) + "' is " + Vector(value) +
                            ", every axis must be greater than 0");
    }
}

}  // namespace hush::engine::FieldChecks
