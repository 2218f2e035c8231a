#include "engine/physics/TriggerTracker.h"

#include <algorithm>

#include "engine/physics/BulletWorld.h"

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

// The narrow phase of one pair of shapes at their current poses, as the world's contact-pair test runs it,
// but shape against shape, so a body's colliders are told apart.
bool Touch(btCollisionWorld& world, const ColliderRecord& a, const ColliderRecord& b) {
    const btTransform poseA = a.WorldPose();
    const btTransform poseB = b.WorldPose();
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

void TriggerTracker::Consider(btCollisionWorld& world, ColliderRecord& a, ColliderRecord& b) {
    if (!a.IsTrigger() && !b.IsTrigger()) return;
    if (!a.Owner && !b.Owner) return;
    if (a.Owner == b.Owner) return;
    if (!Touch(world, a, b)) return;
    ColliderRecord* first = a.Order < b.Order ? &a : &b;
    ColliderRecord* second = first == &a ? &b : &a;
    _found.push_back({(std::uint64_t{first->Order} << 32) | second->Order, first, second});
}

void TriggerTracker::Update(btCollisionWorld& world) {
    _found.clear();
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
}

}  // namespace hush::engine
