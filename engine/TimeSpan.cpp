#include "engine/TimeSpan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hush::engine {

TimeSpan TimeSpan::FromSeconds(double seconds) {
    if (std::isnan(seconds)) return {};
    // The product is rounded on its own before the half is added; volatile keeps the compiler from fusing the
    // two into one multiply-add, which would round once and move some values across a millisecond.
    const volatile double scaled = seconds * 1000.0;
    const double milliseconds = std::trunc(scaled + (seconds >= 0.0 ? 0.5 : -0.5));
    const double limit = static_cast<double>(std::numeric_limits<std::int64_t>::max() / TicksPerMillisecond);
    return TimeSpan(static_cast<std::int64_t>(std::clamp(milliseconds, -limit, limit)) * TicksPerMillisecond);
}

double TimeSpan::TotalSeconds() const {
    // Multiplied by the reciprocal rather than divided: the two can differ in the last bit, and the game's timings
    // were tuned with the multiplied form.
    return static_cast<double>(_ticks) * (1.0 / static_cast<double>(TicksPerSecond));
}

}  // namespace hush::engine
