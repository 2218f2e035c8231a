#pragma once

#include <cstdint>

namespace hush::engine {

// A signed duration held as whole ticks of 100 ns, built from seconds to the nearest millisecond.
class TimeSpan {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = TicksPerMillisecond * 1000;
    static constexpr std::int64_t TicksPerMinute = TicksPerSecond * 60;
    static constexpr std::int64_t TicksPerHour = TicksPerMinute * 60;
    static constexpr std::int64_t TicksPerDay = TicksPerHour * 24;

    TimeSpan() = default;

    // Rounds to the nearest millisecond, halves away from zero: 0.0005 -> 1 ms, -0.0005 -> -1 ms.
    // A float argument is widened first, so 1.0005f (just below 1.0005) gives 1000 ms where 1.0005 gives 1001.
    // NaN gives zero; durations beyond the tick range saturate at its ends.
    [[nodiscard]] static TimeSpan FromSeconds(double seconds);

    // Components truncate toward zero and carry the duration's sign: -61.5 s is -1 min, -1 s, -500 ms.
    [[nodiscard]] int Days() const { return static_cast<int>(_ticks / TicksPerDay); }
    [[nodiscard]] int Hours() const { return static_cast<int>(_ticks / TicksPerHour % 24); }
    [[nodiscard]] int Minutes() const { return static_cast<int>(_ticks / TicksPerMinute % 60); }
    [[nodiscard]] int Seconds() const { return static_cast<int>(_ticks / TicksPerSecond % 60); }
    [[nodiscard]] int Milliseconds() const { return static_cast<int>(_ticks / TicksPerMillisecond % 1000); }

    [[nodiscard]] std::int64_t Ticks() const { return _ticks; }
    [[nodiscard]] double TotalSeconds() const;

    friend bool operator==(const TimeSpan&, const TimeSpan&) = default;

private:
    explicit TimeSpan(std::int64_t ticks) : _ticks(ticks) {}

    std::int64_t _ticks = 0;
};

}  // namespace hush::engine
