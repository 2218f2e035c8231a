#pragma once

// Internal to engine/physics: capsule against box, the pair of a player on level geometry, worked out exactly
// instead of by Bullet's general convex algorithm. Nothing outside engine/physics includes this.

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <btBulletCollisionCommon.h>

#include <optional>

namespace hush::engine {

// The nearest points of a capsule's core (its segment) and a box's core (the box shrunk by its margin), in the
// box's space. The full shapes are these cores grown by their margins, so they touch where the two points lie at
// most the two margins apart. Empty when the cores meet.
struct NearestCorePoints {
    btVector3 OnSegment;
    btVector3 OnBox;
};
[[nodiscard]] std::optional<NearestCorePoints> NearestCores(const btCapsuleShape& capsule,
                                                            const btTransform& capsulePose, const btBoxShape& box,
                                                            const btTransform& boxPose);

// The contact of a capsule and a box, as Bullet's convex algorithm reports it (one point a step, on the box's
// surface for a capsule first, with the depth below both margins, into a persistent manifold), but from the
// nearest points of the cores computed directly: a tenth of GJK's cost. Cores that meet (a capsule sunk deeper
// than its radius) go to Bullet's own algorithm, which finds the way out.
class CapsuleBoxAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, btConvexPenetrationDepthSolver& penetration);
    ~CapsuleBoxAlgorithm() override;
    CapsuleBoxAlgorithm(const CapsuleBoxAlgorithm&) = delete;
    CapsuleBoxAlgorithm& operator=(const CapsuleBoxAlgorithm&) = delete;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (_manifold) manifolds.push_back(_manifold);
    }

    // Registered for both orders of the pair; owns the penetration solver the fallback uses.
    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;

        btGjkEpaPenetrationDepthSolver Penetration;
    };

private:
    btConvexPenetrationDepthSolver& _penetration;
    btPersistentManifold* _manifold = nullptr;
    // Bullet's convex algorithm on the same manifold, made the first time the cores meet.
    btCollisionAlgorithm* _fallback = nullptr;
};

}  // namespace hush::engine
