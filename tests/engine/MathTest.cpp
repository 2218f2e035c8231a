/*
 * Fixes the conventions of the math helpers: left-handed axes, Euler angles in degrees, read-back
 * angles from 0 up to but not including 360, clamped blending and rounding of halves to even.
 * Rotations are mostly compared by where they carry known axes, because q and -q describe the same
 * turn and their components would differ. Tables hold cases worked out by hand, while the random
 * tests use fixed seeds so that a failing index can be reproduced. Code that stores or blends
 * angles relies on these conventions agreeing with each other, so several tests check one helper
 * through another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/Math.h"

namespace hush::engine {
namespace {

// Forward is +Z, right is +X and up is +Y. They are written out here instead of taken from Math,
// so a changed convention there shows up as a failure.
constexpr glm::vec3 Fwd(0.0f, 0.0f, 1.0f);
constexpr glm::vec3 RightAxis(1.0f, 0.0f, 0.0f);
constexpr glm::vec3 UpAxis(0.0f, 1.0f, 0.0f);

// The tolerance is absolute and applies to each component, so it suits values around unit size;
// callers pass a larger one for angles in degrees.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation (q and -q both count): compares where the two rotations send two axes, so the tolerance is roughly
// an angle in radians.
void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected, float tolerance = 1e-5f) {
    // One axis is not enough: a spin around forward itself would leave it in place. Two axes that
    // are not parallel fix the whole rotation.
    ExpectNear(actual * Fwd, expected * Fwd, tolerance);
    ExpectNear(actual * UpAxis, expected * UpAxis, tolerance);
}

glm::quat RandomRotation(std::mt19937& random) {
    std::normal_distribution<float> normal;
    // Four independent normal values, normalised, are spread evenly over all rotations because
    // their density depends only on the length. Even draws of yaw, pitch and roll would crowd near
    // the poles. The order in which the four arguments are drawn is up to the compiler, so a seed
    // may give other rotations elsewhere.
    return glm::normalize(glm::quat(normal(random), normal(random), normal(random), normal(random)));
}

TEST(MathEuler, RotatesVectorsZThenXThenY) {
    struct Case {
        glm::vec3 Degrees;
        glm::vec3 Input;
        glm::vec3 Expected;
    };
    // The three-axis cases give a different answer under any other order of the same axes.
    const Case cases[] = {
        {{0, 90, 0}, Fwd, {1, 0, 0}},   // positive yaw turns right
        {{90, 0, 0}, Fwd, {0, -1, 0}},  // positive pitch looks down
        {{0, 0, 90}, RightAxis, {0, 1, 0}},  {{90, 90, 0}, Fwd, {0, -1, 0}},  {{0, 90, 90}, UpAxis, {0, 0, 1}},
        {{90, 0, 90}, RightAxis, {0, 0, 1}}, {{-90, 180, 0}, Fwd, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Euler(" << c.Degrees.x << ", " << c.Degrees.y << ", " << c.Degrees.z
                                        << ")");
        // Worked through for (90, 90, 0) on forward: pitch sends +Z to -Y, and yaw turns around Y
        // and leaves it there, giving (0, -1, 0). With yaw first, forward would become +X, which
        // pitch does not move.
        ExpectNear(Math::Euler(c.Degrees) * c.Input, c.Expected);
    }
}

TEST(MathEuler, AxesAreLeftHandedForAnyRotation) {
    // Exact comparison is fine because the components are just zeros and ones. Swapping the
    // operands would give -X, which is what tells the handedness.
    EXPECT_EQ(glm::cross(UpAxis, Fwd), RightAxis);
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        const glm::quat q = RandomRotation(random);
        SCOPED_TRACE(i);
        // A rotation keeps cross products, so the relation between the three axes must hold after
        // any turn. It catches a wrong sign in one of the three helpers.
        ExpectNear(glm::cross(Math::Up(q), Math::Forward(q)), Math::Right(q));
    }
}

TEST(MathEulerAngles, ReadsBackTheCanonicalTripleWrappedInto0To360) {
    struct Case {
        glm::vec3 Degrees;
        glm::vec3 Expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, -45}, {0, 0, 315}},
        {{0, 370, 0}, {0, 10, 0}},
        {{30, 40, 50}, {30, 40, 50}},
        {{-30, 200, 10}, {330, 200, 10}},
        {{80, 300, 359}, {80, 300, 359}},
        // Pitch past 90 is read as the equivalent triple with pitch back in range.
        {{120, 0, 0}, {60, 180, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Euler(" << c.Degrees.x << ", " << c.Degrees.y << ", " << c.Degrees.z
                                        << ")");
        // Angles are compared without wrapping, so 359.999 where 0 is expected fails. For pitch
        // 120 both triples send forward to about (0, -0.87, -0.5), which is why reading back 60,
        // 180, 180 is right. The tolerance is in degrees, where floats near 360 are already about
        // 0.00003 apart.
        ExpectNear(Math::EulerAngles(Math::Euler(c.Degrees)), c.Expected, 2e-3f);
    }
}

TEST(MathEulerAngles, NeverReads360ForAnAngleJustBelowZero) {
    // Near 360 neighbouring floats are about 0.00003 apart, so adding 360 to any of these values
    // rounds to exactly 360. Wrapping by that addition alone would leave the half-open range.
    for (const float tiny : {-1e-5f, -1e-6f, -1e-7f}) {
        SCOPED_TRACE(tiny);
        const glm::vec3 angles = Math::EulerAngles(Math::Euler({tiny, tiny, tiny}));
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(angles[axis], 0.0f);
            EXPECT_LT(angles[axis], 360.0f);
        }
    }
}

TEST(MathEulerAngles, RandomRotationsRoundTripWithPitchInRange) {
    std::mt19937 random(12345);
    for (int i = 0; i < 2000; ++i) {
        const glm::quat q = RandomRotation(random);
        const glm::vec3 angles = Math::EulerAngles(q);
        SCOPED_TRACE(testing::Message() << "case " << i << " angles " << angles.x << ", " << angles.y << ", "
                                        << angles.z);
        for (int axis = 0; axis < 3; ++axis) {
            // ASSERT instead of EXPECT, so a broken conversion stops at its first bad case and
            // does not report thousands.
            ASSERT_GE(angles[axis], 0.0f);
            ASSERT_LT(angles[axis], 360.0f);
        }
        // Pitch is limited to -90 to 90, which after wrapping means 0 to 90 or 270 to 360. Without
        // this limit each rotation would have a second valid triple.
        ASSERT_TRUE(angles.x <= 90.0f || angles.x >= 270.0f);
        ExpectSameRotation(Math::Euler(angles), q, 2e-5f);
    }
}

TEST(MathEulerAngles, GimbalLockRoundTripsTheRotation) {
    const glm::vec3 cases[] = {{90, 30, 20}, {-90, 10, 50}, {270, 200, 300}, {90, 0, 0}, {89.999f, 45, 45}};
    for (const glm::vec3& degrees : cases) {
        SCOPED_TRACE(testing::Message() << degrees.x << ", " << degrees.y << ", " << degrees.z);
        const glm::quat q = Math::Euler(degrees);
        // With pitch at 90 or -90, yaw and roll turn around the same line and cannot be told
        // apart: (90, 30, 20) is the same rotation as (90, 10, 0). So the rotation is compared and
        // not the angles. The 89.999 case sits just beside the lock, where the read-back is most
        // sensitive.
        ExpectSameRotation(Math::Euler(Math::EulerAngles(q)), q, 5e-5f);
    }
}

TEST(MathQuaternionLerp, TakesTheShortPathAndClampsT) {
    const glm::quat yaw10 = Math::Euler({0, 10, 0});
    const glm::quat yaw350 = Math::Euler({0, 350, 0});
    const glm::quat yaw90 = Math::Euler({0, 90, 0});
    // The half angles are 5 and 175 degrees, so the dot product is cos 170, about -0.98. Blending
    // without flipping one sign would go the long way and face backwards at the middle.
    ASSERT_LT(glm::dot(yaw10, yaw350), 0.0f) << "the case must need the sign flip";

    using Blend = glm::quat (*)(const glm::quat&, const glm::quat&, float);
    // Lerp and Slerp also have overloads for other types; the pointer type picks the quaternion
    // ones.
    const Blend blends[] = {&Math::Lerp, &Math::Slerp};
    for (const Blend at : blends) {
        SCOPED_TRACE(at == blends[0] ? "Lerp" : "Slerp");
        ExpectNear(Math::Forward(at(yaw10, yaw350, 0.5f)), Fwd);
        // -q is the same rotation as q and must blend the same way.
        ExpectNear(Math::Forward(at(glm::quat(1, 0, 0, 0), -yaw90, 0.5f)), Math::Euler({0, 45, 0}) * Fwd);
        ExpectSameRotation(at(yaw10, yaw90, 2.0f), yaw90);
        ExpectSameRotation(at(yaw10, yaw90, -1.0f), yaw10);
        // A straight blend of two different unit quaternions comes out shorter than 1, so Lerp has
        // to normalise its result.
        EXPECT_NEAR(glm::length(at(yaw10, Math::Euler({70, 20, 160}), 0.37f)), 1.0f, 1e-6f);
    }
}

TEST(MathQuaternionSlerp, TurnsAtConstantAngularSpeedUnlikeLerp) {
    const glm::quat from(1, 0, 0, 0);
    const glm::quat to = Math::Euler({0, 160, 0});
    ExpectNear(Math::Forward(Math::Slerp(from, to, 0.25f)), Math::Euler({0, 40, 0}) * Fwd);
    // Normalised lerp is slowest near the ends of a wide turn, so it lags the true angle at the first quarter.
    EXPECT_LT(Math::Heading(Math::Forward(Math::Lerp(from, to, 0.25f))), 36.0f);
}

TEST(MathLerp, ScalarAndVectorClampTButUnclampedDoesNot) {
    EXPECT_FLOAT_EQ(Math::Lerp(2.0f, 10.0f, 0.25f), 4.0f);
    EXPECT_FLOAT_EQ(Math::Lerp(2.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(Math::Lerp(2.0f, 10.0f, -0.5f), 2.0f);
    // 2 + 8 * 1.5 = 14, past the end value, where the clamped form stops at 10.
    EXPECT_FLOAT_EQ(Math::LerpUnclamped(2.0f, 10.0f, 1.5f), 14.0f);
    EXPECT_FLOAT_EQ(Math::LerpUnclamped(2.0f, 10.0f, -0.5f), -2.0f);
    ExpectNear(Math::Lerp(glm::vec3(0, 2, 4), glm::vec3(4, 2, 0), 0.75f), {3, 2, 1});
    ExpectNear(Math::Lerp(glm::vec3(0, 2, 4), glm::vec3(4, 2, 0), 3.0f), {4, 2, 0});
    ExpectNear(Math::Lerp(glm::vec3(0, 2, 4), glm::vec3(4, 2, 0), -3.0f), {0, 2, 4});
}

TEST(MathVectorSlerp, TurnsTheDirectionAndLerpsTheLength) {
    struct Case {
        glm::vec3 A;
        glm::vec3 B;
        float T;
        glm::vec3 Expected;
    };
    // Halfway between +Z and +X is 45 degrees, so both components are the root of one half, scaled
    // by the blended length 2.5. The next row is a third of the way: 30 degrees, with sine 0.5 on
    // X and length 2 + 1/3.
    const float half = std::sqrt(0.5f);
    const Case cases[] = {
        {{0, 0, 2}, {3, 0, 0}, 0.5f, glm::vec3(half, 0, half) * 2.5f},
        {{0, 0, 2}, {3, 0, 0}, 1.0f / 3.0f, glm::vec3(0.5f, 0, std::sqrt(0.75f)) * (2.0f + 1.0f / 3.0f)},
        {{0, 0, 2}, {3, 0, 0}, 4.0f, {3, 0, 0}},
        {{0, 0, 2}, {3, 0, 0}, -4.0f, {0, 0, 2}},
        {{0, 1, 0}, {0, 4, 0}, 0.5f, {0, 2.5f, 0}},  // same direction: only the length changes
        {{0, 0, 0}, {0, 0, 4}, 0.25f, {0, 0, 1}},    // no direction to turn from: a straight blend
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.T << " from " << c.A.x << ", " << c.A.y << ", " << c.A.z);
        ExpectNear(Math::Slerp(c.A, c.B, c.T), c.Expected);
    }
}

TEST(MathVectorSlerp, OppositeDirectionsPassThroughAPerpendicular) {
    const glm::vec3 a(0, 0, 1);
    const glm::vec3 b(0, 0, -3);
    // Opposite directions have no unique plane to turn in, so the test accepts any perpendicular
    // and checks just the angle and the length, (1 + 3) / 2 = 2.
    const glm::vec3 middle = Math::Slerp(a, b, 0.5f);
    EXPECT_NEAR(glm::length(middle), 2.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(middle, a), 0.0f, 1e-5f);
    ExpectNear(Math::Slerp(a, b, 1.0f), b);
}

TEST(MathLookRotation, BuildsAFrameFromForwardAndTheUpHint) {
    const glm::quat q = Math::LookRotation({2, 0, 0});
    ExpectNear(Math::Forward(q), {1, 0, 0});
    ExpectNear(Math::Up(q), {0, 1, 0});
    // Right is up cross forward: +Y cross +X gives -Z.
    ExpectNear(Math::Right(q), {0, 0, -1});

    // Up is only a hint: it is made perpendicular to forward.
    const glm::quat tilted = Math::LookRotation({0, 0, 1}, {0, 1, 1});
    ExpectNear(Math::Forward(tilted), {0, 0, 1});
    ExpectNear(Math::Up(tilted), {0, 1, 0});

    const glm::quat down = Math::LookRotation({0, -1, 1});
    ExpectNear(Math::Forward(down), glm::normalize(glm::vec3(0, -1, 1)));
    // Right staying level means the view looks down without tilting sideways, which is what the
    // default up hint is for.
    EXPECT_NEAR(Math::Right(down).y, 0.0f, 1e-6f) << "no roll";
}

TEST(MathLookRotation, ZeroForwardGivesIdentityAndColinearUpGivesFromTo) {
    ExpectSameRotation(Math::LookRotation({0, 0, 0}), glm::quat(1, 0, 0, 0));
    // An up hint without a forward direction must not turn anything either.
    ExpectSameRotation(Math::LookRotation({0, 0, 0}, {1, 0, 0}), glm::quat(1, 0, 0, 0));
    struct Case {
        glm::vec3 Forward;
        glm::vec3 Up;
    };
    const Case cases[] = {{{0, 5, 0}, {0, 1, 0}}, {{0, -2, 0}, {0, 1, 0}}, {{1, 0, 0}, {-3, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Forward.x << ", " << c.Forward.y << ", " << c.Forward.z);
        const glm::quat q = Math::LookRotation(c.Forward, c.Up);
        // With up along the forward line their cross product is zero and gives no right axis, so
        // the shortest turn from +Z is expected instead. The cases cover up pointing the same way,
        // the opposite way and with a length other than 1.
        ExpectSameRotation(q, Math::FromToRotation({0, 0, 1}, c.Forward));
        ExpectNear(Math::Forward(q), glm::normalize(c.Forward));
    }
}

TEST(MathFromToRotation, TurnsFromOntoToIncludingOppositeAndZero) {
    const glm::vec3 pairs[][2] = {
        {{0, 0, 1}, {1, 0, 0}},  {{0, 0, 3}, {0, 2, 0}},  {{1, 2, 3}, {-3, 1, 0.5f}},
        {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-4, 0, 0}}, {{1, 1, 0}, {-1, -1, 0}},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(testing::Message() << pair[0].x << ", " << pair[0].y << ", " << pair[0].z << " -> " << pair[1].x
                                        << ", " << pair[1].y << ", " << pair[1].z);
        const glm::quat q = Math::FromToRotation(pair[0], pair[1]);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
        // For opposite pairs the turning axis is not unique, so the check is where the vector
        // lands and not which axis was used. Inputs are normalised here because the pairs have
        // different lengths and a rotation cannot change length.
        ExpectNear(q * glm::normalize(pair[0]), glm::normalize(pair[1]));
    }
    // The shortest arc leaves the axis perpendicular to both untouched.
    ExpectNear(Math::FromToRotation({0, 0, 1}, {1, 0, 0}) * UpAxis, UpAxis);
    // A zero vector has no direction to turn from, so identity is expected and not NaN.
    ExpectSameRotation(Math::FromToRotation({0, 0, 0}, {1, 0, 0}), glm::quat(1, 0, 0, 0));
}

TEST(MathHeading, IsAtan2OfXOverZInDegrees) {
    struct Case {
        glm::vec3 Direction;
        float Expected;
    };
    const Case cases[] = {
        {{0, 0, 1}, 0}, {{1, 0, 0}, 90}, {{-1, 0, 0}, -90}, {{0, 0, -1}, 180}, {{2, 7, 2}, 45}, {{-1, 0, -1}, -135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Direction.x << ", " << c.Direction.y << ", " << c.Direction.z);
        // Height plays no part: (2, 7, 2) gives atan2(2, 2), which is 45. Straight back reads as
        // 180, not -180.
        EXPECT_NEAR(Math::Heading(c.Direction), c.Expected, 1e-4f);
    }
    EXPECT_NEAR(Math::Heading(Math::Forward(Math::Euler({0, 30, 0}))), 30.0f, 1e-4f) << "agrees with yaw";
}

TEST(MathSignedAngle, MapsReadBackAnglesIntoMinus180To180) {
    // The range leaves out -180 and includes 180: 180 stays, while 181 becomes 181 - 360 = -179.
    // Inputs below the range or more than one turn above it are wrapped as well, as -190 to 170
    // and 720 to 0.
    const float cases[][2] = {{350, -10}, {10, 10}, {180, 180}, {181, -179}, {-190, 170}, {720, 0}, {270, -90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_NEAR(Math::SignedAngle(c[0]), c[1], 1e-4f);
    }
}

TEST(MathRound, RoundsHalvesToEven) {
    const float cases[][2] = {{10.5f, 10}, {11.5f, 12},  {-10.5f, -10}, {-11.5f, -12}, {0.5f, 0},
                              {2.5f, 2},   {10.49f, 10}, {10.51f, 11},  {-0.4f, 0},    {-2.6f, -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        // -0.4 may round to negative zero, which compares equal to 0, so the row holds either way.
        EXPECT_EQ(Math::Round(c[0]), c[1]);
        EXPECT_EQ(Math::RoundToInt(c[0]), static_cast<int>(c[1]));
    }
}

TEST(MathRound, HalvesToEvenNeedNoAddedHalfAndKeepInfinity) {
    struct RoundCase {
        float Value;
        int Expected;
    };
    // 0.49999997f and 2^23 + 1 catch rounding by adding 0.5 first, which gives 1 and 8388610.
    const RoundCase cases[] = {
        {10.5f, 10}, {11.5f, 12}, {-10.5f, -10}, {2.5f, 2},       {0.5f, 0},        {-0.5f, 0},
        {-1.5f, -2}, {2.6f, 3},   {-2.6f, -3},   {1.4999999f, 1}, {0.49999997f, 0}, {8388609.0f, 8388609},
    };
    // 0.49999997 plus 0.5 has no exact float and rounds up to 1. 8388609.5 has none either, since
    // floats of that size are 1 apart, and goes to the even neighbour 8388610.
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(Math::RoundToInt(c.Value), c.Expected);
        EXPECT_EQ(Math::Round(c.Value), static_cast<float>(c.Expected));
    }
    // RoundToInt is not asked about infinity here, since an int cannot hold it; Round must pass it
    // through unchanged.
    EXPECT_TRUE(std::isinf(Math::Round(std::numeric_limits<float>::infinity())));
}

TEST(MathRound, RoundToIntSaturatesOutsideTheIntRange) {
    // The largest float below 2^31, where floats are 128 apart, so it must convert exactly and not
    // be caught by the upper limit.
    EXPECT_EQ(Math::RoundToInt(2147483520.0f), 2147483520);
    // Converting a float outside the int range is undefined in C++, so the limits have to be
    // applied before the cast. NaN fails every ordered comparison and needs its own answer, which
    // is 0.
    EXPECT_EQ(Math::RoundToInt(1e10f), std::numeric_limits<int>::max());
    EXPECT_EQ(Math::RoundToInt(-2147483648.0f), std::numeric_limits<int>::min());
    EXPECT_EQ(Math::RoundToInt(-1e10f), std::numeric_limits<int>::min());
    EXPECT_EQ(Math::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MathMoveTowards, StepsByAtMostMaxDeltaWithoutOvershoot) {
    EXPECT_FLOAT_EQ(Math::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(Math::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    // The remaining distance of 1 is less than the step, so the result is the target itself and
    // not 12.
    EXPECT_FLOAT_EQ(Math::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_FLOAT_EQ(Math::MoveTowards(-9.0f, -10.0f, 3.0f), -10.0f);
}

TEST(MathApproximately, ToleranceScalesWithMagnitude) {
    EXPECT_TRUE(Math::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Math::Approximately(1.0f, 1.0001f));
    // The difference of about 0.05 passes because it is tiny next to 100000. As a fixed tolerance
    // it would also accept 1 against 1.0001, which must fail. Near zero there is little magnitude
    // to scale with, so a difference of 0.000001 already counts.
    EXPECT_TRUE(Math::Approximately(100000.0f, 100000.05f));
    EXPECT_FALSE(Math::Approximately(0.0f, 1e-6f));
    EXPECT_TRUE(Math::Approximately(0.0f, 0.0f));
}

TEST(MathClamp, HoldsValuesInsideTheRange) {
    EXPECT_FLOAT_EQ(Math::Clamp(5.0f, -1.0f, 2.0f), 2.0f);
    EXPECT_FLOAT_EQ(Math::Clamp(-5.0f, -1.0f, 2.0f), -1.0f);
    // Also covers integer arguments, where a value outside the range becomes the nearest bound and
    // both bounds are allowed results.
    EXPECT_EQ(Math::Clamp(7, 0, 3), 3);
    EXPECT_EQ(Math::Clamp(-7, 0, 3), 0);
    EXPECT_FLOAT_EQ(Math::Clamp01(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(Math::Clamp01(0.25f), 0.25f);
}

}  // namespace
}  // namespace hush::engine
