#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <random>

namespace hush::engine {

// The game's random numbers. The same seed gives the same sequence on every run. The generator is the standard
// 32-bit Mersenne Twister and every mapping from its output is our own, because the standard distributions differ
// between library vendors; ints and Value() are bit-identical everywhere, sphere points up to the maths library.
class Random {
public:
    explicit Random(std::uint32_t seed);

    // [min, max): (0, 10) gives 0..9. Gives min when min == max. When min > max the result lies in (max, min],
    // so (10, 0) gives 1..10. Every value is equally likely.
    [[nodiscard]] int Range(int min, int max);

    // [min, max], both ends included; the bounds are swapped when min > max.
    [[nodiscard]] float Range(float min, float max);

    // [0, 1], both ends included, in steps of 1 / (2^24 - 1).
    [[nodiscard]] float Value();

    // A point uniformly distributed over the ball of radius 1: a uniform direction times cbrt(u). Its length may
    // exceed 1 by float rounding only.
    [[nodiscard]] glm::vec3 InsideUnitSphere();

private:
    // [0, bound), unbiased; bound > 0.
    [[nodiscard]] std::uint32_t Below(std::uint32_t bound);

    std::mt19937 _engine;
};

}  // namespace hush::engine
