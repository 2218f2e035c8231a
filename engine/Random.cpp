#include "engine/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hush::engine {

Random::Random(std::uint32_t seed) : _engine(seed) {}

int Random::Range(int min, int max) {
    if (min == max) return min;
    // The span of any two ints fits in 32 unsigned bits.
    const std::int64_t low = std::min(min, max);
    const std::int64_t high = std::max(min, max);
    const std::int64_t offset = Below(static_cast<std::uint32_t>(high - low));
    return static_cast<int>(min < max ? low + offset : high - offset);
}

float Random::Range(float min, float max) {
    const float low = std::min(min, max);
    const float high = std::max(min, max);
    // In double so that the span of two finite floats cannot overflow; lerp keeps the result within the bounds and
    // returns `high` exactly at 1, and rounding a double between two floats to float stays between them.
    return static_cast<float>(std::lerp(static_cast<double>(low), static_cast<double>(high), Value()));
}

float Random::Value() {
    constexpr std::uint32_t Steps = (1u << 24) - 1;
    // 24 bits are exact in a float, so both 0 and 1 come out exactly.
    return static_cast<float>(_engine() >> 8) / static_cast<float>(Steps);
}

glm::vec3 Random::InsideUnitSphere() {
    const double z = 2.0 * Value() - 1.0;
    const double angle = 2.0 * std::numbers::pi * Value();
    const double radius = std::cbrt(static_cast<double>(Value()));
    const double ring = std::sqrt(std::max(0.0, 1.0 - z * z));
    return {static_cast<float>(radius * ring * std::cos(angle)), static_cast<float>(radius * ring * std::sin(angle)),
            static_cast<float>(radius * z)};
}

std::uint32_t Random::Below(std::uint32_t bound) {
    // Multiply-shift with rejection of the few low products that would favour some results.
    std::uint64_t product = static_cast<std::uint64_t>(_engine()) * bound;
    if (static_cast<std::uint32_t>(product) < bound) {
        const std::uint32_t threshold = (0u - bound) % bound;
        while (static_cast<std::uint32_t>(product) < threshold) {
            product = static_cast<std::uint64_t>(_engine()) * bound;
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

}  // namespace hush::engine
