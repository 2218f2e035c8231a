#include "engine/physics/CapsuleBoxAlgorithm.h"

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>

#include <algorithm>
#include <array>
#include <new>

namespace hush::engine {

namespace {

btVector3 ClampToBox(const btVector3& point, const btVector3& half) {
    return {btClamped(point.x(), -half.x(), half.x()), btClamped(point.y(), -half.y(), half.y()),
            btClamped(point.z(), -half.z(), half.z())};
}

// The parameter in [0, 1] of the point of segment from + t * along nearest the box [-half, half], or empty when
// the segment meets the box. The squared distance is convex in t and quadratic between the t at which the
// segment crosses a face plane, so each such piece is solved exactly and the least one kept.
std::optional<btScalar> NearestOnSegment(const btVector3& from, const btVector3& along, const btVector3& half) {
    std::array<btScalar, 8> cuts{};
    std::size_t count = 0;
    cuts[count++] = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (along[axis] == 0) continue;
        for (const btScalar side : {-half[axis], half[axis]}) {
            const btScalar t = (side - from[axis]) / along[axis];
            if (t > 0 && t < 1) cuts[count++] = t;
        }
    }
    cuts[count++] = 1;
    std::sort(cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(count));
    btScalar best = BT_LARGE_FLOAT;
    btScalar bestAt = 0;
    for (std::size_t piece = 0; piece + 1 < count; ++piece) {
        const btScalar low = cuts[piece];
        const btScalar high = cuts[piece + 1];
        const btScalar middle = (low + high) / 2;
        const btVector3 probe = from + along * middle;
        // On this piece each axis stays below, inside or above the box; the axes outside make up the distance.
        btScalar slope = 0;
        btScalar curvature = 0;
        bool outside = false;
        for (int axis = 0; axis < 3; ++axis) {
            btScalar face = 0;
            if (probe[axis] > half[axis]) {
                face = half[axis];
            } else if (probe[axis] < -half[axis]) {
                face = -half[axis];
            } else {
                continue;
            }
            outside = true;
            slope += along[axis] * (from[axis] - face);
            curvature += along[axis] * along[axis];
        }
        if (!outside) return std::nullopt;
        // A piece parallel to the faces it lies off is equally near all along: its middle stands for it.
        const btScalar t = curvature > 0 ? btClamped(-slope / curvature, low, high) : middle;
        const btVector3 point = from + along * t;
        const btScalar distance = (point - ClampToBox(point, half)).length2();
        if (distance < best) {
            best = distance;
            bestAt = t;
        }
    }
    return bestAt;
}

}  // namespace

std::optional<NearestCorePoints> NearestCores(const btCapsuleShape& capsule, const btTransform& capsulePose,
                                              const btBoxShape& box, const btTransform& boxPose) {
    btVector3 halfSegment(0, 0, 0);
    halfSegment[capsule.getUpAxis()] = capsule.getHalfHeight();
    const btVector3 centre = boxPose.invXform(capsulePose.getOrigin());
    const btVector3 half = (capsulePose.getBasis() * halfSegment) * boxPose.getBasis();  // into box space
    const btVector3& extents = box.getHalfExtentsWithoutMargin();
    const std::optional<btScalar> t = NearestOnSegment(centre - half, half * 2, extents);
    if (!t) return std::nullopt;
    const btVector3 onSegment = centre - half + half * (2 * *t);
    const btVector3 onBox = ClampToBox(onSegment, extents);
    // Cores that only just touch have no direction between them: treated as meeting.
    if ((onSegment - onBox).length2() <= SIMD_EPSILON * SIMD_EPSILON) return std::nullopt;
    return NearestCorePoints{onSegment, onBox};
}

CapsuleBoxAlgorithm::CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                                         const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                         btConvexPenetrationDepthSolver& penetration)
    : btActivatingCollisionAlgorithm(info, body0, body1), _penetration(penetration) {}

CapsuleBoxAlgorithm::~CapsuleBoxAlgorithm() {
    if (_fallback) {
        _fallback->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(_fallback);
    }
    if (_manifold) m_dispatcher->releaseManifold(_manifold);
}

void CapsuleBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                           const btDispatcherInfo& info, btManifoldResult* result) {
    if (!_manifold) _manifold = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
    result->setPersistentManifold(_manifold);
    const bool capsuleFirst = body0->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE;
    const btCollisionObjectWrapper& capsuleSide = capsuleFirst ? *body0 : *body1;
    const btCollisionObjectWrapper& boxSide = capsuleFirst ? *body1 : *body0;
    const auto& capsule = *static_cast<const btCapsuleShape*>(capsuleSide.getCollisionShape());
    const auto& box = *static_cast<const btBoxShape*>(boxSide.getCollisionShape());
    const btTransform& boxPose = boxSide.getWorldTransform();

    const std::optional<NearestCorePoints> nearest =
        NearestCores(capsule, capsuleSide.getWorldTransform(), box, boxPose);
    if (!nearest) {
        if (!_fallback) {
            btCollisionAlgorithmConstructionInfo fallbackInfo(m_dispatcher, 0);
            void* memory = m_dispatcher->allocateCollisionAlgorithm(sizeof(btConvexConvexAlgorithm));
            _fallback =
                new (memory) btConvexConvexAlgorithm(_manifold, fallbackInfo, body0, body1, &_penetration, 0, 3);
        }
        _fallback->processCollision(body0, body1, info, result);
        result->refreshContactPoints();
        return;
    }
    const btVector3 between = nearest->OnSegment - nearest->OnBox;
    const btScalar distance = between.length();
    const btScalar depth = distance - capsule.getMargin() - box.getMargin();
    // From the box towards the capsule, in the world.
    const btVector3 outOfBox = boxPose.getBasis() * (between / distance);
    // The normal points from the second body to the first; the point lies on the second body's surface.
    if (capsuleFirst) {
        result->addContactPoint(outOfBox, boxPose * nearest->OnBox + outOfBox * box.getMargin(), depth);
    } else {
        result->addContactPoint(-outOfBox, boxPose * nearest->OnSegment - outOfBox * capsule.getMargin(), depth);
    }
    result->refreshContactPoints();
}

btCollisionAlgorithm* CapsuleBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
    return new (memory) CapsuleBoxAlgorithm(info, body0, body1, Penetration);
}

}  // namespace hush::engine
