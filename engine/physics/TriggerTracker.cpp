#include "engine/physics/TriggerTracker.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <optional>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/CapsuleBoxAlgorithm.h"

namespace hush::engine {

namespace {

// Collects only whether the closest points say the shapes touch; no manifold is kept.
class TouchResult final : public btManifoldResult {
public:
    TouchResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {
        m_closestPointDistanceThreshold = 0;
    }
    void addContactPoint(const btVector3& /*normal*/, const btVector3& /*point*/, btScalar depth) override {
        if (depth <= 0) Touching = true;
    }
    bool Touching = false;
};

// Whether two convex shapes touch, from the distance between their cores (a capsule's segment, a sphere's centre,
// a box shrunk by its margin): they touch where it is at most the two margins, and when the cores overlap. GJK
// alone answers that; the penetration depth, which costs many times more, is never needed. Empty when GJK
// cannot tell (shapes barely touching at a degenerate simplex).
std::optional<bool> ConvexTouch(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b,
                                const btTransform& poseB) {
    btVector3 guess = poseA.getOrigin() - poseB.getOrigin();
    if (guess.fuzzyZero()) guess = btVector3(1, 0, 0);
    btGjkEpaSolver2::sResults results;
    if (btGjkEpaSolver2::Distance(&a, poseA, &b, poseB, guess, results))
        return results.distance <= a.getMargin() + b.getMargin();
    if (results.status == btGjkEpaSolver2::sResults::Penetrating) return true;
    return std::nullopt;
}

// Whether the other shape's centre lies in the box's core (the box shrunk by its margin). Every collider shape is
// centred on its pose and its core holds that centre (a capsule's segment, a sphere's centre, a box's core), so
// the cores overlap and the shapes touch: a player standing inside a volume is told so without GJK.
bool CentreInBoxCore(const btCollisionShape& box, const btTransform& boxPose, const btTransform& otherPose) {
    if (box.getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    const btVector3 local = boxPose.invXform(otherPose.getOrigin());
    const btVector3& half = static_cast<const btBoxShape&>(box).getHalfExtentsWithoutMargin();
    return btFabs(local.x()) <= half.x() && btFabs(local.y()) <= half.y() && btFabs(local.z()) <= half.z();
}

// A capsule and a box touch where their cores lie at most the two margins apart, or meet. Empty for other shapes.
std::optional<bool> CapsuleBoxTouch(const ColliderRecord& a, const btTransform& poseA, const ColliderRecord& b,
                                    const btTransform& poseB) {
    const bool capsuleFirst = a.Shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE;
    const ColliderRecord& capsule = capsuleFirst ? a : b;
    const ColliderRecord& box = capsuleFirst ? b : a;
    if (capsule.Shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE || box.Shape->getShapeType() != BOX_SHAPE_PROXYTYPE)
        return std::nullopt;
    const auto& capsuleShape = static_cast<const btCapsuleShape&>(*capsule.Shape);
    const auto& boxShape = static_cast<const btBoxShape&>(*box.Shape);
    const std::optional<NearestCorePoints> nearest =
        NearestCores(capsuleShape, capsuleFirst ? poseA : poseB, boxShape, capsuleFirst ? poseB : poseA);
    if (!nearest) return true;
    const btScalar reach = capsuleShape.getMargin() + boxShape.getMargin();
    return (nearest->OnSegment - nearest->OnBox).length2() <= reach * reach;
}

// The narrow phase of one pair of shapes at their current poses, shape against shape, so a body's colliders are
// told apart.
bool Touch(btCollisionWorld& world, const ColliderRecord& a, const btTransform& poseA, const ColliderRecord& b,
           const btTransform& poseB) {
    if (CentreInBoxCore(*a.Shape, poseA, poseB) || CentreInBoxCore(*b.Shape, poseB, poseA)) return true;
    if (const std::optional<bool> touching = CapsuleBoxTouch(a, poseA, b, poseB)) return *touching;
    if (a.Shape->isConvex() && b.Shape->isConvex()) {
        const std::optional<bool> touching = ConvexTouch(*static_cast<const btConvexShape*>(a.Shape.get()), poseA,
                                                         *static_cast<const btConvexShape*>(b.Shape.get()), poseB);
        if (touching) return *touching;
    }
    // As the world's contact-pair test runs it.
    const btCollisionObjectWrapper wrapA(nullptr, a.Shape.get(), a.Holder(), poseA, -1, -1);
    const btCollisionObjectWrapper wrapB(nullptr, b.Shape.get(), b.Holder(), poseB, -1, -1);
    btDispatcher& dispatcher = *world.getDispatcher();
    btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&wrapA, &wrapB, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!algorithm) return false;
    TouchResult result(&wrapA, &wrapB);
    algorithm->processCollision(&wrapA, &wrapB, world.getDispatchInfo(), &result);
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
    return result.Touching;
}

ColliderRecord* ColliderOf(const btCollisionObject& object) {
    return object.getUserIndex() == ColliderObject ? static_cast<ColliderRecord*>(object.getUserPointer()) : nullptr;
}

BodyRecord* BodyOf(const btCollisionObject& object) {
    return object.getUserIndex() == BodyObject ? static_cast<BodyRecord*>(object.getUserPointer()) : nullptr;
}

}  // namespace

TriggerTracker::TriggerTracker() {
    // Room for the pairs of a busy level from the start, so that the first volume a player walks into costs no
    // allocation in the middle of a game; more only grow the lists.
    constexpr std::size_t ExpectedPairs = 32;
    _touching.reserve(ExpectedPairs);
    _found.reserve(ExpectedPairs);
    _messages.reserve(2 * ExpectedPairs);
    _tested.reserve(ExpectedPairs);
    _testing.reserve(ExpectedPairs);
}

void TriggerTracker::Consider(btCollisionWorld& world, ColliderRecord& a, ColliderRecord& b) {
    if (!a.IsTrigger() && !b.IsTrigger()) return;
    if (!a.Owner && !b.Owner) return;
    if (a.Owner == b.Owner) return;
    ColliderRecord* first = a.Order < b.Order ? &a : &b;
    ColliderRecord* second = first == &a ? &b : &a;
    const std::uint64_t key = (std::uint64_t{first->Order} << 32) | second->Order;
    if (Touching(world, key, *first, *second)) _found.push_back({key, first, second});
}

bool TriggerTracker::Touching(btCollisionWorld& world, std::uint64_t key, const ColliderRecord& first,
                              const ColliderRecord& second) {
    const btTransform poseFirst = first.WorldPose();
    const btTransform poseSecond = second.WorldPose();
    const auto before =
        std::lower_bound(_tested.begin(), _tested.end(), key,
                         [](const Tested& tested, std::uint64_t wanted) { return tested.Key < wanted; });
    const bool unmoved =
        before != _tested.end() && before->Key == key && before->First == poseFirst && before->Second == poseSecond;
    const bool touching = unmoved ? before->Touching : Touch(world, first, poseFirst, second, poseSecond);
    _testing.push_back({key, poseFirst, poseSecond, touching});
    return touching;
}

void TriggerTracker::Update(btCollisionWorld& world) {
    _found.clear();
    _testing.clear();
    btBroadphasePairArray& pairs = world.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        auto& objectA = *static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        auto& objectB = *static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        ColliderRecord* colliderA = ColliderOf(objectA);
        ColliderRecord* colliderB = ColliderOf(objectB);
        if (colliderA && colliderB) {
            Consider(world, *colliderA, *colliderB);
            continue;
        }
        // A trigger against a body: against each of the body's solid colliders.
        ColliderRecord* trigger = colliderA ? colliderA : colliderB;
        BodyRecord* body = colliderA ? BodyOf(objectB) : BodyOf(objectA);
        if (!trigger || !body || !trigger->IsTrigger()) continue;
        for (ColliderRecord* solid : body->Solids) Consider(world, *trigger, *solid);
    }
    std::sort(_testing.begin(), _testing.end(), [](const Tested& x, const Tested& y) { return x.Key < y.Key; });
    _tested.swap(_testing);
    const auto byKey = [](const Pair& x, const Pair& y) { return x.Key < y.Key; };
    std::sort(_found.begin(), _found.end(), byKey);
    _found.erase(std::unique(_found.begin(), _found.end(), [](const Pair& x, const Pair& y) { return x.Key == y.Key; }),
                 _found.end());

    // Exits (touching before, not now) first, then enters (touching now, not before), each in key order.
    _messages.clear();
    std::size_t before = 0;
    std::size_t now = 0;
    while (before < _touching.size() || now < _found.size()) {
        if (now == _found.size() || (before < _touching.size() && _touching[before].Key < _found[now].Key)) {
            _messages.push_back({false, _touching[before].First, _touching[before].Second});
            ++before;
        } else if (before == _touching.size() || _found[now].Key < _touching[before].Key) {
            ++now;
        } else {
            ++before;
            ++now;
        }
    }
    before = 0;
    for (const Pair& pair : _found) {
        while (before < _touching.size() && _touching[before].Key < pair.Key) ++before;
        if (before == _touching.size() || _touching[before].Key != pair.Key)
            _messages.push_back({true, pair.First, pair.Second});
    }
    _touching.swap(_found);
}

void TriggerTracker::Forget(const ColliderRecord& record) {
    std::erase_if(_touching, [&](const Pair& pair) { return pair.First == &record || pair.Second == &record; });
    Invalidate(record);
}

void TriggerTracker::Invalidate(const ColliderRecord& record) {
    const std::uint64_t order = record.Order;
    std::erase_if(_tested, [&](const Tested& tested) {
        return tested.Key >> 32 == order || (tested.Key & 0xFFFFFFFFu) == order;
    });
}

}  // namespace hush::engine
