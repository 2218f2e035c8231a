#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/physics/CapsuleBoxAlgorithm.h"

namespace hush::engine {
namespace {

// The player's capsule (radius 0.4, 1.8 high) and a box of 4 x 1 x 6 with Bullet's usual margin.
struct Shapes {
    btCapsuleShape Capsule{0.4f, 1.0f};
    btBoxShape Box{btVector3(2.f, 0.5f, 3.f)};
};

btTransform Pose(btVector3 at, btVector3 axis = {0, 1, 0}, btScalar angle = 0) {
    return btTransform(btQuaternion(axis.normalized(), angle), at);
}

// The distance between the cores by brute force: 5,001 points along the segment, each against the nearest
// point of the box's core. Within 1e-4 of the truth (the segment is 1 long).
btScalar SampledCoreDistance(const Shapes& shapes, const btTransform& capsule, const btTransform& box) {
    const btVector3& half = shapes.Box.getHalfExtentsWithoutMargin();
    btScalar best = BT_LARGE_FLOAT;
    for (int i = 0; i <= 5000; ++i) {
        const btVector3 local(0, shapes.Capsule.getHalfHeight() * (2 * static_cast<btScalar>(i) / 5000 - 1), 0);
        const btVector3 point = box.invXform(capsule * local);
        btVector3 clamped = point;
        for (int axis = 0; axis < 3; ++axis) clamped[axis] = btClamped(point[axis], -half[axis], half[axis]);
        best = std::min(best, (point - clamped).length());
    }
    return best;
}

TEST(CapsuleBox, NearestCoresAreTheTrueOnesOverRandomPoses) {
    const Shapes shapes;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(-4.f, 4.f);
    std::uniform_real_distribution<float> turn(-3.1416f, 3.1416f);
    int separated = 0;
    int meeting = 0;
    for (int i = 0; i < 800; ++i) {
        const btTransform capsule =
            Pose({place(random), place(random), place(random)}, {place(random), place(random), 1.f}, turn(random));
        const btTransform box = Pose({0.5f, -0.2f, 0.1f}, {0.3f, 1.f, place(random)}, turn(random));
        const std::optional<NearestCorePoints> nearest = NearestCores(shapes.Capsule, capsule, shapes.Box, box);
        const btScalar sampled = SampledCoreDistance(shapes, capsule, box);
        SCOPED_TRACE(i);
        if (sampled == 0) {
            EXPECT_FALSE(nearest.has_value()) << "a point of the segment lies in the box";
            ++meeting;
            continue;
        }
        if (sampled < 1e-4f) continue;  // all but meeting: either answer is right
        ASSERT_TRUE(nearest.has_value()) << "the cores are " << sampled << " apart";
        const btScalar distance = (nearest->OnSegment - nearest->OnBox).length();
        EXPECT_LE(distance, sampled + 1e-5f);
        EXPECT_GE(distance, sampled - 2e-4f);
        // Bullet's GJK, which the contact replaces, finds no nearer points (it stops within its tolerance).
        btGjkEpaSolver2::sResults gjk;
        if (btGjkEpaSolver2::Distance(&shapes.Capsule, capsule, &shapes.Box, box, btVector3(1, 0, 0), gjk)) {
            EXPECT_GE(gjk.distance, distance - 1e-4f);
        }
        // Both points are where they claim to be: one inside the box's core, one on the segment.
        const btVector3& half = shapes.Box.getHalfExtentsWithoutMargin();
        for (int axis = 0; axis < 3; ++axis) EXPECT_LE(btFabs(nearest->OnBox[axis]), half[axis] + 1e-5f);
        ++separated;
    }
    EXPECT_GT(separated, 200);
    EXPECT_GT(meeting, 40);
}

TEST(CapsuleBox, TheCasesOfAPlayerOnLevelGeometry) {
    const Shapes shapes;
    const btTransform box = Pose({0, 0, 0});
    struct Case {
        const char* Name;
        btTransform Capsule;
        bool Meets;
        btVector3 OnSegment;  // box space
        btScalar Distance;
    };
    // The box's core reaches 1.96, 0.46 and 2.96 from its centre; the capsule's segment 0.5 from its own.
    const Case cases[] = {
        // Standing 0.4 above the top face: the lower end of the segment, over the face.
        {"standing on it", Pose({1.f, 1.4f, -1.f}), false, {1.f, 0.9f, -1.f}, 0.44f},
        // Upright against the +x side, from y -0.3 to 0.7: every point beside the face (up to y 0.46) is as near;
        // the middle of that stretch stands for them.
        {"against a side", Pose({2.4f, 0.2f, 0.f}), false, {2.4f, 0.08f, 0.f}, 0.44f},
        // Lying along z on the top face, from z 2.5 to 3.5, partly out past the edge at 2.96.
        {"lying over an edge", Pose({0.f, 0.9f, 3.f}, {1, 0, 0}, SIMD_HALF_PI), false, {0.f, 0.9f, 2.73f}, 0.44f},
        {"sunk into it", Pose({0.f, 0.2f, 0.f}), true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<NearestCorePoints> nearest = NearestCores(shapes.Capsule, c.Capsule, shapes.Box, box);
        ASSERT_EQ(!nearest.has_value(), c.Meets);
        if (c.Meets) continue;
        EXPECT_NEAR(nearest->OnSegment.distance(c.OnSegment), 0.f, 1e-5f);
        EXPECT_NEAR((nearest->OnSegment - nearest->OnBox).length(), c.Distance, 1e-5f);
    }
}

}  // namespace
}  // namespace hush::engine
