#pragma once

#include <cmath>
#include <cstdint>

namespace hush::engine {

// How many samples each stretch of game time holds, at a fixed frequency, with no sample lost or doubled over
// any number of stretches. Durations are counted in whole nanoseconds (a float step of 0.02 s is 20,000,000 ns,
// not 0.0199999996 s) and the fraction of a sample left over is carried as an exact integer remainder; so 50
// steps of 0.02 s at 44,100 Hz give exactly 44,100 samples, and keep doing so for as long as the game runs.
class SamplePacer {
public:
    // The frequency is held to 1 … 1,000,000 Hz.
    explicit SamplePacer(int frequency)
        : _frequency(frequency < 1           ? 1
                     : frequency > 1'000'000 ? 1'000'000
                                             : frequency) {}

    // The number of samples that `seconds` more of game time hold. Negative or NaN durations hold none;
    // a stretch is capped at an hour.
    [[nodiscard]] std::int64_t Take(float seconds) {
        if (!(seconds > 0.f)) return 0;
        const double capped = seconds < 3600.f ? static_cast<double>(seconds) : 3600.0;
        const std::int64_t nanoseconds = std::llround(capped * NanosecondsPerSecond);
        // nanoseconds × frequency ≤ 3.6e12 × 1e6 < 2^63: no overflow.
        const std::int64_t total = nanoseconds * _frequency + _remainder;
        _remainder = total % NanosecondsPerSecond;
        return total / NanosecondsPerSecond;
    }

private:
    static constexpr std::int64_t NanosecondsPerSecond = 1'000'000'000;

    std::int64_t _frequency;
    std::int64_t _remainder = 0;
};

}  // namespace hush::engine
