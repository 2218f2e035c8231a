/*
 * Checks how TimeSpan turns floating-point seconds into whole milliseconds, splits them into
 * signed components and prints them. It also covers the edges: NaN, infinity and values beyond the
 * tick range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/Format.h"
#include "engine/TimeSpan.h"

namespace hush::engine {
namespace {

TEST(TimeSpan, RoundsSecondsToTheNearestMillisecondWithSignedComponents) {
    struct Case {
        double Seconds;
        int Minutes;
        int WholeSeconds;
        int Milliseconds;
        std::int64_t TotalMilliseconds;
    };
    // Rounding comes before splitting: 59.9996 s becomes 60000 ms and so reads 1 minute 0 seconds,
    // not 59 seconds and 1000 ms. Halves go away from zero, so 0.0005 gives 1 and -0.0005 gives
    // -1.
    const Case cases[] = {
        {0.0005, 0, 0, 1, 1},
        {0.0004, 0, 0, 0, 0},
        {-0.0005, 0, 0, -1, -1},
        {59.9996, 1, 0, 0, 60000},
        {1.2345, 0, 1, 235, 1235},
        {-61.5, -1, -1, -500, -61500},
        {1.0005, 0, 1, 1, 1001},
        {1.0005f, 0, 1, 0, 1000},  // widened, the float is just below 1.0005
        {3599.9994, 59, 59, 999, 3599999},
        {3725.0, 2, 5, 0, 3725000},  // an hour and two minutes: minutes wrap at 60
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Seconds);
        const TimeSpan span = TimeSpan::FromSeconds(c.Seconds);
        EXPECT_EQ(span.Minutes(), c.Minutes);
        EXPECT_EQ(span.Seconds(), c.WholeSeconds);
        EXPECT_EQ(span.Milliseconds(), c.Milliseconds);
        EXPECT_EQ(span.Ticks(), c.TotalMilliseconds * TimeSpan::TicksPerMillisecond);
    }
}

TEST(TimeSpan, CarriesLargerUnitsAndTotals) {
    const TimeSpan span = TimeSpan::FromSeconds(-(2 * 86400.0 + 3 * 3600.0 + 4 * 60.0 + 5.25));
    EXPECT_EQ(span.Days(), -2);
    EXPECT_EQ(span.Hours(), -3);
    EXPECT_EQ(span.Minutes(), -4);
    EXPECT_EQ(span.Seconds(), -5);
    EXPECT_EQ(span.Milliseconds(), -250);
    EXPECT_DOUBLE_EQ(TimeSpan::FromSeconds(61.5).TotalSeconds(), 61.5);
    // The total comes from the rounded value, so 1.2345 s reads back as 1.235.
    EXPECT_DOUBLE_EQ(TimeSpan::FromSeconds(1.2345).TotalSeconds(), 1.235);
}

TEST(TimeSpan, PrintsNegativeComponentsWithTheirOwnSigns) {
    const TimeSpan span = TimeSpan::FromSeconds(-61.5);
    // The sign belongs to each component, so -61.5 s prints a minus twice.
    EXPECT_EQ(Format::Compose("{0:00}:{1:00}", span.Minutes(), span.Seconds()), "-01:-01");
    const TimeSpan left = TimeSpan::FromSeconds(65.4f);
    EXPECT_EQ(Format::Compose("{0:00}:{1:00}", left.Minutes(), left.Seconds()), "01:05");
}

TEST(TimeSpan, TurnsNaNIntoZeroAndSaturatesHugeValues) {
    EXPECT_EQ(TimeSpan::FromSeconds(std::numeric_limits<double>::quiet_NaN()), TimeSpan());
    const TimeSpan longest = TimeSpan::FromSeconds(1e300);
    // The limit is the largest whole number of milliseconds that fits, hence less than one
    // millisecond below the int64 maximum. The negative limit mirrors it, so negating either one
    // cannot overflow.
    EXPECT_GT(longest.Ticks(), std::numeric_limits<std::int64_t>::max() - TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(TimeSpan::FromSeconds(-std::numeric_limits<double>::infinity()).Ticks(), -longest.Ticks());
    EXPECT_EQ(longest.Ticks() % TimeSpan::TicksPerMillisecond, 0);
}

}  // namespace
}  // namespace hush::engine
