#pragma once

// Internal to engine/physics: the Bullet objects and the records that tie them to the components.
// Nothing outside engine/physics includes this (no Bullet header above the engine).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Handle.h"
#include "engine/physics/CapsuleBoxAlgorithm.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriggerTracker.h"

namespace hush::engine {

class Collider;
class RigidBody;
class Transform;
struct BodyRecord;

inline btVector3 ToBullet(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBullet(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::vec3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline glm::quat FromBullet(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// What a Bullet object's user pointer points at, told by its user index.
enum ObjectKind : int { BodyObject = 1, ColliderObject = 2 };

// How a collider is in Bullet.
enum class Binding : std::uint8_t {
    None,          // not in Bullet: its nearest RigidBody is disabled
    Level,         // its own static object
    LevelTrigger,  // its own object, a trigger that belongs to no body
    BodySolid,     // a child shape of its body's compound shape
    BodyTrigger,   // its own object, moved with its body
};

// The change counts a Transform and its parents had when a record last read them: while they match, the world
// values are as read then, and nothing needs reading again.
class TransformStamp {
public:
    [[nodiscard]] bool Matches(const Transform& transform) const;
    void Take(const Transform& transform);
    // Matches nothing until taken again.
    void Clear() { _depth = 0; }

private:
    // Deeper chains are never stamped: they are read every time.
    static constexpr int MaxDepth = 8;

    std::array<const Transform*, MaxDepth> _chain{};
    std::array<std::uint64_t, MaxDepth> _changes{};
    int _depth = 0;
};

struct ColliderRecord {
    Collider* Component = nullptr;
    LifeWatch Life;
    // When it joined the world; orders trigger messages.
    std::uint32_t Order = 0;
    Binding Bound = Binding::None;
    BodyRecord* Owner = nullptr;
    // Shape, centre or trigger flag changed since it was built.
    bool Dirty = true;
    // Left the world while trigger messages were being delivered; freed once they are.
    bool Removed = false;
    std::unique_ptr<btCollisionShape> Shape;
    // Every binding but BodySolid.
    std::unique_ptr<btCollisionObject> Object;
    // BodySolid: the shape's pose in the body's space.
    btTransform Local = btTransform::getIdentity();
    // The collider's object's placement (it outlives the component).
    const Transform* Source = nullptr;
    // What the Bullet pose was built from, compared at every sync: a root object's local values, any other
    // object's world values (BodySolid: the pose relative to the body, and the world scale).
    glm::vec3 Position{0.f};
    glm::quat Rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 Scale{1.f};
    // Source's chain as of the values above (a standalone collider), or as of the last sync (BodySolid).
    TransformStamp Stamp;

    [[nodiscard]] bool IsTrigger() const { return Bound == Binding::LevelTrigger || Bound == Binding::BodyTrigger; }
    [[nodiscard]] bool InWorld() const { return Bound != Binding::None && !Removed; }
    // The Bullet object the shape belongs to, and the shape's world pose.
    [[nodiscard]] const btCollisionObject* Holder() const;
    [[nodiscard]] btTransform WorldPose() const;
};

struct BodyRecord {
    RigidBody* Component = nullptr;
    // Holds the solid colliders. A body whose one solid sits at its origin uses that collider's shape
    // instead, which is cheaper to collide and allocates nothing when it meets new geometry.
    btCompoundShape Shape;
    std::unique_ptr<btRigidBody> Body;
    // Settings changed since the Bullet body was built.
    bool Dirty = true;
    // Child shapes changed: mass properties and bounds are out of date.
    bool MassDirty = true;
    bool Kinematic = false;
    std::vector<ColliderRecord*> Solids;
    std::vector<ColliderRecord*> Triggers;
    // The Transform values of the Bullet pose.
    glm::vec3 Position{0.f};
    glm::quat Rotation{1.f, 0.f, 0.f, 0.f};
    // The body's Transform chain as of Position and Rotation.
    TransformStamp Stamp;
};

// Bullet's world and the bookkeeping between it and the scene's physics components.
class BulletWorld {
public:
    BulletWorld();
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    ColliderRecord* AddCollider(Collider& collider);
    void RemoveCollider(ColliderRecord& record);
    void ColliderChanged(ColliderRecord& record);
    BodyRecord* AddBody(RigidBody& body);
    void RemoveBody(BodyRecord& record);
    void BodyChanged(BodyRecord& record);

    // Joins, leaves and rebuilds first, then pushes moved Transforms into Bullet.
    void Synchronise();
    // One step of exactly `seconds`; dynamic bodies write their poses back, then trigger pairs are found.
    void Simulate(float seconds);
    void DeliverTriggerMessages();
    [[nodiscard]] std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                    std::uint32_t layerMask, bool includeTriggers);

    [[nodiscard]] glm::vec3 Gravity() const { return FromBullet(_world.getGravity()); }
    void SetGravity(glm::vec3 gravity);
    [[nodiscard]] int ObjectCount() const { return _world.getNumCollisionObjects(); }
    [[nodiscard]] int TouchingPairCount() const { return _triggers.TouchingCount(); }
    [[nodiscard]] bool IsEmpty() const { return _colliders.empty() && _bodies.empty(); }
    // Forgets every record, telling their components (the world is going away before them).
    void DetachAll();

private:
    void BuildBody(BodyRecord& body);
    void UpdateMass(BodyRecord& body);
    // Gives the Bullet body the compound shape or its one solid's own shape; call after any change of solids.
    void AttachShape(BodyRecord& body);
    void Bind(ColliderRecord& record, Binding binding, BodyRecord* owner);
    // `forgetPairs`: the collider leaves (no exit will come); otherwise it is only rebuilt in place.
    void Unbind(ColliderRecord& record, bool forgetPairs);
    void Rebuild(ColliderRecord& record);
    void SyncBody(BodyRecord& body);
    // The body's Transform was set since the last step: a pose that differs is pushed into Bullet.
    void MoveBodyByCode(BodyRecord& body, const Transform& transform);
    void SyncSolid(BodyRecord& body, ColliderRecord& solid);
    void SyncStandalone(ColliderRecord& record);
    void SendTriggerMessage(bool enter, ColliderRecord& to, ColliderRecord& other);

    // Bullet's parts, in the order they must be built (and the reverse of the order they must go). The
    // capsule-box algorithm goes last, after every pair that uses it.
    CapsuleBoxAlgorithm::CreateFunc _capsuleBox;
    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world;

    std::vector<std::unique_ptr<BodyRecord>> _bodies;
    std::vector<std::unique_ptr<ColliderRecord>> _colliders;
    std::vector<std::unique_ptr<ColliderRecord>> _leftDuringDelivery;
    TriggerTracker _triggers;
    std::uint32_t _nextOrder = 0;
    bool _structureDirty = false;
    bool _delivering = false;
};

}  // namespace hush::engine
