/*
 * Checks the position, rotation and scale arithmetic of a parented Transform against hand-worked
 * numbers and against its own inverses and matrices. One fixture is a simple pair whose results
 * can be derived on paper; the other is a three-level chain with mixed rotations and uneven scale,
 * used for round trips. Parents are linked by address, so each parent is built before its child
 * and has to outlive it. Comparisons use tolerances because the results are floats.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Math.h"
#include "engine/Transform.h"

namespace hush::engine {
namespace {

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares two rotated axes rather than the quaternions' components, because q and -q are the same
// rotation. Two perpendicular axes are enough, as they fix the third.
void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected) {
    ExpectNear(actual * glm::vec3(0, 0, 1), expected * glm::vec3(0, 0, 1));
    ExpectNear(actual * glm::vec3(0, 1, 0), expected * glm::vec3(0, 1, 0));
}

Transform MakeTransform(glm::vec3 position, glm::vec3 eulerDegrees, glm::vec3 scale, Transform* parent = nullptr) {
    Transform t;
    t.SetLocalPosition(position);
    t.SetLocalEulerAngles(eulerDegrees);
    t.SetLocalScale(scale);
    // Passing false keeps the values just set as local ones. With true they would be taken as a
    // world pose and converted to the parent's space.
    t.SetParentInternal(parent, false);
    return t;
}

// A parent at (10,0,0) turned 90 degrees right and scaled 2, holding a child pitched 90 degrees down, one unit
// forward, squashed to half along its own Z. Small enough to work out by hand.
class TransformPair : public testing::Test {
protected:
    // Must stay above _child: members are initialised in the order of declaration, and _child is
    // linked to this one while it is built.
    Transform _parent = MakeTransform({10, 0, 0}, {0, 90, 0}, glm::vec3(2));
    Transform _child = MakeTransform({0, 0, 1}, {90, 0, 0}, {1, 1, 0.5f}, &_parent);
};

// Three levels with rotations on every axis and a non-uniform scale in the middle.
class TransformChain : public testing::Test {
protected:
    Transform _root = MakeTransform({1, 2, 3}, {0, 90, 0}, glm::vec3(2));
    Transform _middle = MakeTransform({0, 1, 0}, {30, 0, 20}, {1, 3, 0.5f}, &_root);
    Transform _leaf = MakeTransform({1, 0, 2}, {0, -45, 10}, {1, 1, 1}, &_middle);
};

TEST_F(TransformPair, PointsMapBothWaysIncludingScaleUpTheChain) {
    struct Case {
        glm::vec3 Local;
        glm::vec3 World;
    };
    // For local (0,0,2), the child's scale gives (0,0,1), its pitch (0,-1,0) and its position
    // (0,-1,1). The parent then scales to (0,-2,2), turns that to (2,-2,0) and adds its position,
    // giving (12,-2,0).
    const Case cases[] = {{{0, 0, 0}, {12, 0, 0}}, {{0, 0, 2}, {12, -2, 0}}, {{1, 0, 0}, {12, 0, -2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "local " << c.Local.x << ", " << c.Local.y << ", " << c.Local.z);
        ExpectNear(_child.TransformPoint(c.Local), c.World);
        ExpectNear(_child.InverseTransformPoint(c.World), c.Local);
        ExpectNear(glm::vec3(_child.LocalToWorldMatrix() * glm::vec4(c.Local, 1)), c.World);
        ExpectNear(glm::vec3(_child.WorldToLocalMatrix() * glm::vec4(c.World, 1)), c.Local);
    }
    ExpectNear(_child.Position(), {12, 0, 0});
}

TEST_F(TransformPair, DirectionsOnlyRotate) {
    ExpectNear(_child.TransformDirection({0, 0, 1}), {0, -1, 0});
    ExpectNear(_child.InverseTransformDirection({1, 0, 0}), {0, 1, 0});
    // An input of length 3 must come back with length 3. Scale takes no part in directions, though
    // both the parent and the child have one.
    ExpectNear(_child.InverseTransformDirection({0, 0, 3}), glm::conjugate(_child.Rotation()) * glm::vec3(0, 0, 3));
    ExpectNear(_child.Forward(), {0, -1, 0});
    ExpectNear(_child.Up(), {1, 0, 0});
    ExpectNear(_child.Right(), {0, 0, -1});
    // The operand order matters: up cross forward gives right, and swapping them would flip the
    // sign.
    ExpectNear(glm::cross(_child.Up(), _child.Forward()), _child.Right());
}

TEST_F(TransformPair, LossyScaleCombinesScalesAlongOwnAxes) {
    // The child's (1, 1, 0.5) times the parent's uniform 2. Uniform scale has no direction, so the
    // child's pitch does not matter here.
    ExpectNear(_child.LossyScale(), {2, 2, 1});
    // Turned 90 degrees inside a parent stretched along X, the child's own Z lies along that stretch.
    Transform stretched = MakeTransform({0, 0, 0}, {0, 0, 0}, {2, 1, 1});
    Transform turned = MakeTransform({0, 0, 0}, {0, 90, 0}, {1, 1, 1}, &stretched);
    ExpectNear(turned.LossyScale(), {1, 1, 2});
}

TEST_F(TransformChain, InverseTransformPointUndoesTransformPointAndMatchesTheMatrices) {
    // The leaf is turned inside an unevenly scaled middle, which skews its space. No single
    // position, rotation and scale can express that, so the inverse has to undo the chain level by
    // level to agree with the matrices.
    const glm::vec3 points[] = {{0, 0, 0}, {1, -2, 3}, {-4, 0.5f, 7}, {100, 20, -30}};
    for (const glm::vec3& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.z);
        // Float error grows with the size of the numbers, so the far point (100, 20, -30) gets a
        // wider tolerance than the origin.
        const float tolerance = 1e-4f * (1.0f + glm::length(p));
        ExpectNear(_leaf.InverseTransformPoint(_leaf.TransformPoint(p)), p, tolerance);
        ExpectNear(_leaf.TransformPoint(_leaf.InverseTransformPoint(p)), p, tolerance);
        ExpectNear(glm::vec3(_leaf.LocalToWorldMatrix() * glm::vec4(p, 1)), _leaf.TransformPoint(p), tolerance);
        ExpectNear(glm::vec3(_leaf.WorldToLocalMatrix() * glm::vec4(p, 1)), _leaf.InverseTransformPoint(p), tolerance);
    }
}

TEST_F(TransformChain, WorldSettersRoundTripUnderARotatedScaledParent) {
    const glm::vec3 positions[] = {{0, 0, 0}, {5, -3, 2}, {-20, 7, 11}};
    // Each pitch lies within 90 degrees of level, 330 counting as -30. Beyond that a second triple
    // describes the same rotation, and reading the angles back need not return the one that was
    // set.
    const glm::vec3 angles[] = {{0, 0, 0}, {10, 200, 30}, {330, 45, 300}, {80, 10, 5}};
    for (const glm::vec3& p : positions) {
        SCOPED_TRACE(testing::Message() << "position " << p.x << ", " << p.y << ", " << p.z);
        _leaf.SetPosition(p);
        ExpectNear(_leaf.Position(), p);
    }
    for (const glm::vec3& e : angles) {
        SCOPED_TRACE(testing::Message() << "angles " << e.x << ", " << e.y << ", " << e.z);
        const glm::vec3 before = _leaf.Position();
        _leaf.SetRotation(Math::Euler(e));
        ExpectSameRotation(_leaf.Rotation(), Math::Euler(e));
        ExpectNear(_leaf.Position(), before);
        _leaf.SetEulerAngles(e);
        ExpectNear(_leaf.EulerAngles(), e, 2e-3f);
    }
}

TEST_F(TransformChain, LookAtPointsForwardAtTheTargetWithoutRoll) {
    const glm::vec3 target(4, -1, 9);
    _leaf.LookAt(target);
    ExpectNear(_leaf.Forward(), glm::normalize(target - _leaf.Position()));
    // A horizontal right axis means no roll, but it would also fit an upside-down pose. The check
    // on Up rules that out.
    EXPECT_NEAR(_leaf.Right().y, 0.0f, 1e-5f);
    EXPECT_GT(_leaf.Up().y, 0.0f);
}

TEST_F(TransformChain, LookAtOwnPositionGivesIdentityAndStraightUpGivesFromTo) {
    // There is no direction to look along here, so the result is the identity in world space, even
    // though the leaf's parents are rotated.
    _leaf.LookAt(_leaf.Position());
    ExpectSameRotation(_leaf.Rotation(), glm::quat(1, 0, 0, 0));
    // Looking straight up is parallel to the up axis, so a right axis cannot be derived from the
    // two. The expected result is the direct rotation from forward to up.
    _leaf.LookAt(_leaf.Position() + glm::vec3(0, 3, 0));
    ExpectSameRotation(_leaf.Rotation(), Math::FromToRotation({0, 0, 1}, {0, 1, 0}));
}

TEST(Transform, RotateTurnsAboutItsOwnAxes) {
    Transform t = MakeTransform({0, 0, 0}, {0, 90, 0}, {1, 1, 1});
    t.Rotate({90, 0, 0});
    // Pitching about the turned X looks down; pitching about the world X would leave forward at +X.
    ExpectNear(t.Forward(), {0, -1, 0});
    ExpectNear(t.Up(), {1, 0, 0});
}

TEST(Transform, TranslateMovesAlongItsOwnAxesInWorldUnits) {
    Transform parent = MakeTransform({0, 0, 0}, {0, 0, 0}, glm::vec3(4));
    Transform t = MakeTransform({1, 0, 0}, {0, 90, 0}, {1, 1, 1}, &parent);
    const glm::vec3 start = t.Position();
    t.Translate({0, 0, 1});
    // The turned Z axis points along world X. The step is one world unit despite the parent's
    // scale of 4, so the local position moves by only 0.25.
    ExpectNear(t.Position() - start, {1, 0, 0});
}

TEST_F(TransformChain, ReparentingWithWorldPositionStaysKeepsTheWorldPose) {
    Transform newParent = MakeTransform({5, 0, -2}, {20, 45, 30}, glm::vec3(3));
    _leaf.SetLocalScale({1, 2, 0.5f});
    _middle.SetLocalScale(glm::vec3(1.5f));  // uniform, so the leaf's world scale is not skewed
    const glm::vec3 position = _leaf.Position();
    const glm::quat rotation = _leaf.Rotation();
    const glm::vec3 scale = _leaf.LossyScale();

    _leaf.SetParentInternal(&newParent, true);
    EXPECT_EQ(_leaf.Parent(), &newParent);
    ExpectNear(_leaf.Position(), position);
    ExpectSameRotation(_leaf.Rotation(), rotation);
    ExpectNear(_leaf.LossyScale(), scale);

    _leaf.SetParentInternal(nullptr, true);
    EXPECT_EQ(_leaf.Parent(), nullptr);
    // Without a parent, local and world space are the same, so the local values must now equal the
    // world pose taken at the start.
    ExpectNear(_leaf.LocalPosition(), position);
    ExpectSameRotation(_leaf.LocalRotation(), rotation);
    ExpectNear(_leaf.LocalScale(), scale);
}

TEST(Transform, ReparentingUnderANonUniformParentKeepsAnAxisAlignedScale) {
    Transform t = MakeTransform({1, 2, 3}, {0, 90, 0}, {2, 2, 1});
    Transform stretched = MakeTransform({0, 0, 0}, {0, 0, 0}, {1, 2, 4});
    // World scale (2, 2, 1) must survive under parent scale (1, 2, 4). X divides by the parent's
    // Z, 2 / 4 = 0.5, Y gives 2 / 2 = 1, and Z divides by the parent's X, 1 / 1 = 1.
    t.SetParentInternal(&stretched, true);
    // The child's X lies along the parent's Z, so it takes its share of the scale from that axis.
    ExpectNear(t.LocalScale(), {0.5f, 1, 1});
    ExpectNear(t.LossyScale(), {2, 2, 1});
    ExpectNear(t.Position(), {1, 2, 3});
}

TEST_F(TransformChain, ReparentingWithoutWorldPositionStaysKeepsTheLocalValues) {
    Transform newParent = MakeTransform({5, 0, -2}, {0, 180, 0}, glm::vec3(2));
    const glm::vec3 localPosition = _leaf.LocalPosition();
    const glm::quat localRotation = _leaf.LocalRotation();
    _leaf.SetParentInternal(&newParent, false);
    ExpectNear(_leaf.LocalPosition(), localPosition);
    ExpectSameRotation(_leaf.LocalRotation(), localRotation);
    // With the local values kept, the world pose has to change to whatever the new parent makes of
    // them.
    ExpectNear(_leaf.Position(), newParent.TransformPoint(localPosition));
    ExpectSameRotation(_leaf.Rotation(), newParent.Rotation() * localRotation);
}

TEST(Transform, CollapsedParentScaleStaysFinite) {
    // The parent's X scale is 0, so undoing it by plain division would give infinity or NaN, which
    // would then spread to later results.
    Transform flat = MakeTransform({0, 0, 0}, {0, 30, 0}, {0, 1, 1});
    Transform t = MakeTransform({1, 1, 1}, {0, 0, 0}, {1, 1, 1}, &flat);
    const glm::vec3 local = t.InverseTransformPoint({3, 4, 5});
    const glm::mat4 toLocal = t.WorldToLocalMatrix();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_TRUE(std::isfinite(local[axis]));
        // glm stores matrices by column, so toLocal[3] is the translation part.
        EXPECT_TRUE(std::isfinite(toLocal[3][axis]));
    }
    t.SetPosition({3, 4, 5});
    EXPECT_TRUE(std::isfinite(t.LocalPosition().x));
    // Only X is collapsed and the parent turns about Y, so the requested height can still be
    // reached exactly.
    EXPECT_NEAR(t.Position().y, 4.0f, 1e-5f);
}

}  // namespace
}  // namespace hush::engine
