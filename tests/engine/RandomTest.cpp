/*
 * Checks the number generator for repeatable sequences, exact bounds and even distribution. The
 * seeds are fixed, so a run gives the same draws each time and the statistical limits cannot fail
 * by chance from one run to the next. Int ranges leave out their second bound, while float ranges
 * may reach both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <map>
#include <vector>

#include "engine/Random.h"

namespace hush::engine {
namespace {

// The limits below are tuned to this count; fewer draws would widen the natural scatter and could
// break them.
constexpr int Draws = 20000;

// Every call kind in turn, so a difference in any mapping shows.
std::vector<float> MixedSequence(Random& random) {
    // Each round adds six floats, so a sequence holds 1200. The ints from -50 to 49 convert to
    // float exactly.
    std::vector<float> values;
    for (int draw = 0; draw < 200; ++draw) {
        values.push_back(static_cast<float>(random.Range(-50, 50)));
        values.push_back(random.Range(-3.0f, 8.0f));
        values.push_back(random.Value());
        const glm::vec3 point = random.InsideUnitSphere();
        values.insert(values.end(), {point.x, point.y, point.z});
    }
    return values;
}

TEST(Random, RepeatsItsSequenceForTheSameSeed) {
    Random first(1234);
    Random second(1234);
    Random other(1235);
    const std::vector<float> sequence = MixedSequence(first);
    EXPECT_EQ(MixedSequence(second), sequence);
    EXPECT_NE(MixedSequence(other), sequence);
}

TEST(Random, IntRangeExcludesTheMaximum) {
    Random random(7);
    std::map<int, int> counts;
    for (int draw = 0; draw < Draws; ++draw) ++counts[random.Range(0, 10)];
    // Ten distinct keys with 0 as the lowest and 9 as the highest can only be 0 to 9. The assert
    // also keeps begin() and rbegin() off an empty map.
    ASSERT_EQ(counts.size(), 10u);
    EXPECT_EQ(counts.begin()->first, 0);
    EXPECT_EQ(counts.rbegin()->first, 9);
    // Each value is expected 2000 times; 1800..2200 is over four standard deviations.
    for (const auto& [value, count] : counts) EXPECT_NEAR(count, Draws / 10, 200) << value;
}

TEST(Random, IntRangeWithSwappedBoundsCountsDownFromMin) {
    Random random(8);
    std::map<int, int> counts;
    for (int draw = 0; draw < Draws; ++draw) ++counts[random.Range(10, 0)];
    ASSERT_EQ(counts.size(), 10u);
    // The first bound is the included one in either direction: Range(10, 0) gives 10 down to 1,
    // without 0.
    EXPECT_EQ(counts.begin()->first, 1);
    EXPECT_EQ(counts.rbegin()->first, 10);
    // Equal bounds give that bound, although a half-open range would be empty.
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(-5, -4), -5);
}

TEST(Random, IntRangeSpansTheWholeIntRange) {
    Random random(9);
    int negatives = 0;
    for (int draw = 0; draw < 1000; ++draw) {
        // The width, 2^32 - 1, does not fit an int, so a signed subtraction of the bounds would
        // overflow.
        const int value = random.Range(INT_MIN, INT_MAX);
        EXPECT_NE(value, INT_MAX);
        negatives += value < 0 ? 1 : 0;
    }
    // Half the values are negative; the standard deviation is about 16, so 80 is five of them.
    EXPECT_NEAR(negatives, 500, 80);
}

TEST(Random, FloatRangeStaysWithinEitherOrderOfBounds) {
    Random random(10);
    // Both start at the opposite end, so that the draws replace them.
    float lowest = 1.0f;
    float highest = 0.0f;
    double sum = 0.0;
    for (int draw = 0; draw < Draws; ++draw) {
        const float forward = random.Range(2.0f, 5.0f);
        const float backward = random.Range(5.0f, 2.0f);
        ASSERT_GE(std::min(forward, backward), 2.0f);
        ASSERT_LE(std::max(forward, backward), 5.0f);
        const float value = random.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        sum += backward;
    }
    // The chance that 20000 even draws all miss the lowest thousandth is about 2 in a billion.
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
    // Only the swapped-bounds draws are summed; their mean must still be the middle of 2 and 5.
    EXPECT_NEAR(sum / Draws, 3.5, 0.03);
    EXPECT_EQ(random.Range(3.0f, 3.0f), 3.0f);
    // The width of this range overflows a float to infinity; the two comparisons below reject both
    // infinity and NaN.
    const float widest = random.Range(-FLT_MAX, FLT_MAX);
    EXPECT_TRUE(widest >= -FLT_MAX && widest <= FLT_MAX);
}

TEST(Random, InsideUnitSphereFillsTheBallUniformly) {
    Random random(11);
    int withinHalfRadius = 0;
    glm::dvec3 sum(0.0);
    glm::dvec3 sumOfSquares(0.0);
    for (int draw = 0; draw < Draws; ++draw) {
        const glm::vec3 point = random.InsideUnitSphere();
        ASSERT_LE(glm::length(point), 1.0f + 1e-6f);
        withinHalfRadius += glm::length(point) < 0.5f ? 1 : 0;
        sum += glm::dvec3(point);
        sumOfSquares += glm::dvec3(point) * glm::dvec3(point);
    }
    // The inner half radius holds an eighth of the volume (a plain uniform radius would put half there).
    EXPECT_NEAR(static_cast<double>(withinHalfRadius) / Draws, 0.125, 0.01);
    // An even ball averages to its centre; each axis of the mean scatters by about sqrt(0.2 /
    // 20000) = 0.003.
    EXPECT_LT(glm::length(sum / static_cast<double>(Draws)), 0.02);
    // Over the ball E[x^2] = E[y^2] = E[z^2] = 1/5.
    const glm::dvec3 meanSquare = sumOfSquares / static_cast<double>(Draws);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(meanSquare[axis], 0.2, 0.01) << axis;
}

}  // namespace
}  // namespace hush::engine
