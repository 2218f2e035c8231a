#pragma once

#include <climits>
#include <cmath>

namespace hush::engine::Rounding {

// Nearest integer, exact halves going to the even neighbour (10.5 -> 10, 11.5 -> 12, -10.5 -> -10).
// Does not depend on the floating-point environment's rounding mode. A result of zero keeps the input's sign.
[[nodiscard]] inline float Round(float value) {
    const float below = std::floor(value);
    // Exact for every finite float: below and value share an exponent or value is already whole.
    const float fraction = value - below;
    float result = below;
    if (fraction > 0.5f || (fraction == 0.5f && std::fmod(below, 2.0f) != 0.0f)) result = below + 1.0f;
    return result == 0.0f ? std::copysign(0.0f, value) : result;
}

// Round() as an int. NaN gives 0; values beyond the int range saturate at INT_MIN / INT_MAX.
[[nodiscard]] inline int RoundToInt(float value) {
    const float rounded = Round(value);
    if (std::isnan(rounded)) return 0;
    // 2^31 is exactly representable as a float; INT_MAX is not.
    if (rounded >= 2147483648.0f) return INT_MAX;
    if (rounded < -2147483648.0f) return INT_MIN;
    return static_cast<int>(rounded);
}

}  // namespace hush::engine::Rounding
