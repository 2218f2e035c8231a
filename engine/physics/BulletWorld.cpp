#include "engine/physics/BulletWorld.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <LinearMath/btQuickprof.h>

#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionGroups.h"
#include "engine/physics/RigidBody.h"

namespace hush::engine {

namespace {

int GroupOf(Binding binding) {
    switch (binding) {
    case Binding::LevelTrigger:
        return Group::LevelTrigger;
    case Binding::BodyTrigger:
        return Group::BodyTrigger;
    default:
        return Group::Level;
    }
}

// Metres. A zero scale leaves a tiny shape rather than a broken one.
constexpr float MinimumExtent = 1e-4f;
// Bullet's usual margin; a thinner box gets a thinner one, since the margin lies inside the box.
constexpr float BoxMargin = 0.04f;

std::unique_ptr<btCollisionShape> BuildShape(const ColliderShape& shape, glm::vec3 scale) {
    const glm::vec3 s = glm::abs(scale);
    switch (shape.Kind) {
    case ShapeKind::Box: {
        const glm::vec3 half = glm::max(shape.Size * s * 0.5f, glm::vec3(MinimumExtent));
        auto box = std::make_unique<btBoxShape>(ToBullet(half));
        box->setMargin(std::min(BoxMargin, 0.5f * std::min({half.x, half.y, half.z})));
        return box;
    }
    case ShapeKind::Sphere:
        return std::make_unique<btSphereShape>(std::max(shape.Radius * std::max({s.x, s.y, s.z}), MinimumExtent));
    case ShapeKind::Capsule: {
        const float radius = std::max(shape.Radius * std::max(s.x, s.z), MinimumExtent);
        const float height = std::max(shape.Height * s.y, 2.f * radius);
        // Bullet's capsule height is the cylinder between the caps.
        return std::make_unique<btCapsuleShape>(radius, height - 2.f * radius);
    }
    }
    return nullptr;
}

struct ObjectPose {
    glm::vec3 Position;
    glm::quat Rotation;
    glm::vec3 Scale;
};

ObjectPose PoseOf(const Transform& transform) {
    return {transform.Position(), transform.Rotation(), transform.LossyScale()};
}

// What tells whether an object moved: for a root object (most level geometry) its local values, read without
// any arithmetic; for a child the world values, since its parents may move it.
ObjectPose ChangeKeyOf(const Transform& transform) {
    if (!transform.Parent()) return {transform.LocalPosition(), transform.LocalRotation(), transform.LocalScale()};
    return PoseOf(transform);
}

// The shape's pose: the object's, shifted by the scaled centre.
btTransform ShapePose(glm::vec3 position, const glm::quat& rotation, glm::vec3 scale, glm::vec3 center) {
    return btTransform(ToBullet(rotation), ToBullet(position + rotation * (center * scale)));
}

// A body's solid collider relative to the body (exactly the identity on the body's own object).
void PlaceSolid(const BodyRecord& body, ColliderRecord& solid, const ObjectPose& pose) {
    const Collider& collider = *solid.Component;
    if (&collider.Object() == &body.Component->Object()) {
        solid.Position = glm::vec3(0.f);
        solid.Rotation = glm::quat(1.f, 0.f, 0.f, 0.f);
    } else {
        const glm::quat inverse = glm::conjugate(body.Rotation);
        solid.Position = inverse * (pose.Position - body.Position);
        solid.Rotation = inverse * pose.Rotation;
    }
    solid.Scale = pose.Scale;
    solid.Local = ShapePose(solid.Position, solid.Rotation, solid.Scale, collider.Center());
}

// Only pairs that push each other reach Bullet's narrow phase; trigger pairs are tested after the step.
void SolidPairsOnly(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!a->hasContactResponse() || !b->hasContactResponse()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Room for the contacts and pair algorithms of a level with its player and creatures; past it Bullet allocates
// them one by one. Its default of 4,096 each clears 3.5 MB as every world starts, a fifth of the game's start-up.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    info.m_customCollisionAlgorithmMaxElementSize = static_cast<int>(sizeof(CapsuleBoxAlgorithm));
    return info;
}

int ChildIndex(const btCompoundShape& compound, const btCollisionShape* shape) {
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        if (compound.getChildShape(i) == shape) return i;
    }
    return -1;
}

}  // namespace

bool TransformStamp::Matches(const Transform& transform) const {
    int depth = 0;
    for (const Transform* t = &transform; t; t = t->Parent(), ++depth) {
        const auto at = static_cast<std::size_t>(depth);
        if (depth >= _depth || _chain[at] != t || _changes[at] != t->ChangeCount()) return false;
    }
    return depth == _depth;
}

void TransformStamp::Take(const Transform& transform) {
    int depth = 0;
    for (const Transform* t = &transform; t; t = t->Parent(), ++depth) {
        if (depth == MaxDepth) {
            _depth = 0;
            return;
        }
        _chain[static_cast<std::size_t>(depth)] = t;
        _changes[static_cast<std::size_t>(depth)] = t->ChangeCount();
    }
    _depth = depth;
}

const btCollisionObject* ColliderRecord::Holder() const {
    return Bound == Binding::BodySolid ? Owner->Body.get() : Object.get();
}

btTransform ColliderRecord::WorldPose() const {
    return Bound == Binding::BodySolid ? Owner->Body->getWorldTransform() * Local : Object->getWorldTransform();
}

BulletWorld::BulletWorld()
    : _configuration(PoolSizes()),
      _dispatcher(&_configuration),
      _world(&_dispatcher, &_broadphase, &_solver, &_configuration) {
    _dispatcher.setNearCallback(&SolidPairsOnly);
    // A player on level geometry: the pair every step has.
    _dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &_capsuleBox);
    _dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &_capsuleBox);
    _world.setGravity(btVector3(0.f, -9.81f, 0.f));
    // Level geometry sleeps, and its bounds are updated only when it is moved (SyncStandalone).
    _world.setForceUpdateAllAabbs(false);
    // Debian's Bullet times every phase of a step for its own profiler, which nothing here reads: two clock
    // reads and a lookup by name per phase (about 2.5 % of a headless walk's samples). The zones are Bullet-wide.
    btSetCustomEnterProfileZoneFunc([](const char*) {});
    btSetCustomLeaveProfileZoneFunc([] {});
}

BulletWorld::~BulletWorld() { DetachAll(); }

void BulletWorld::DetachAll() {
    for (auto& record : _colliders) {
        Unbind(*record, true);
        record->Component->_record = nullptr;
        record->Component->_world = nullptr;
    }
    _colliders.clear();
    for (auto& body : _bodies) {
        if (body->Body && body->Body->isInWorld()) _world.removeRigidBody(body->Body.get());
        body->Component->_record = nullptr;
        body->Component->_world = nullptr;
    }
    _bodies.clear();
}

ColliderRecord* BulletWorld::AddCollider(Collider& collider) {
    auto record = std::make_unique<ColliderRecord>();
    record->Component = &collider;
    record->Life = collider.Watch();
    record->Source = &collider.GetTransform();
    record->Order = _nextOrder++;
    ColliderRecord* added = record.get();
    _colliders.push_back(std::move(record));
    _structureDirty = true;
    return added;
}

void BulletWorld::RemoveCollider(ColliderRecord& record) {
    Unbind(record, true);
    const auto found = std::find_if(_colliders.begin(), _colliders.end(),
                                    [&](const auto& owned) { return owned.get() == &record; });
    if (found == _colliders.end()) return;
    // Messages still queued may name it: it is freed once they are delivered.
    if (_delivering) {
        record.Removed = true;
        _leftDuringDelivery.push_back(std::move(*found));
    }
    _colliders.erase(found);
    _structureDirty = true;
}

void BulletWorld::ColliderChanged(ColliderRecord& record) {
    record.Dirty = true;
    _structureDirty = true;
}

BodyRecord* BulletWorld::AddBody(RigidBody& body) {
    auto record = std::make_unique<BodyRecord>();
    record->Component = &body;
    BodyRecord* added = record.get();
    _bodies.push_back(std::move(record));
    _structureDirty = true;
    return added;
}

void BulletWorld::RemoveBody(BodyRecord& body) {
    // Its colliders leave with it; the next sync binds them anew (as level geometry if the body was destroyed).
    while (!body.Solids.empty()) Unbind(*body.Solids.back(), true);
    while (!body.Triggers.empty()) Unbind(*body.Triggers.back(), true);
    if (body.Body && body.Body->isInWorld()) _world.removeRigidBody(body.Body.get());
    std::erase_if(_bodies, [&](const auto& owned) { return owned.get() == &body; });
    _structureDirty = true;
}

void BulletWorld::BodyChanged(BodyRecord& body) {
    body.Dirty = true;
    _structureDirty = true;
}

void BulletWorld::SetGravity(glm::vec3 gravity) {
    _world.setGravity(ToBullet(gravity));
    for (auto& body : _bodies) {
        if (body->Body && body->Component->UseGravity()) body->Body->setGravity(ToBullet(gravity));
    }
}

void BulletWorld::BuildBody(BodyRecord& body) {
    const RigidBody& settings = *body.Component;
    btVector3 velocity = ToBullet(settings._velocity);
    btVector3 spin = ToBullet(settings._angularVelocity);
    if (body.Body) {
        if (!body.Kinematic) {
            velocity = body.Body->getLinearVelocity();
            spin = body.Body->getAngularVelocity();
        }
        if (body.Body->isInWorld()) _world.removeRigidBody(body.Body.get());
    } else {
        const btRigidBody::btRigidBodyConstructionInfo info(settings._mass, nullptr, &body.Shape);
        body.Body = std::make_unique<btRigidBody>(info);
        body.Body->setUserIndex(BodyObject);
        body.Body->setUserPointer(&body);
    }
    btRigidBody& rigid = *body.Body;
    body.Kinematic = settings._isKinematic;
    int flags = rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (body.Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rigid.setCollisionFlags(flags);
    rigid.setFlags(settings._useGravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(settings._useGravity ? _world.getGravity() : btVector3(0, 0, 0));
    rigid.setDamping(settings._drag, settings._angularDrag);
    rigid.setFriction(settings._friction);
    rigid.setAngularFactor(settings._freezeRotation ? 0.f : 1.f);
    // Bodies never sleep: a sleeping body would not notice the floor taken from under it.
    rigid.forceActivationState(DISABLE_DEACTIVATION);

    const Transform& transform = settings.GetTransform();
    body.Position = transform.Position();
    body.Rotation = transform.Rotation();
    const btTransform pose(ToBullet(body.Rotation), ToBullet(body.Position));
    rigid.setWorldTransform(pose);
    rigid.setInterpolationWorldTransform(pose);
    body.MassDirty = true;
    UpdateMass(body);
    const int group = body.Kinematic ? Group::Kinematic : Group::Dynamic;
    _world.addRigidBody(&rigid, group, MaskOf(group));
    if (!body.Kinematic) {
        rigid.setLinearVelocity(velocity);
        rigid.setAngularVelocity(spin);
    } else {
        rigid.setLinearVelocity(btVector3(0, 0, 0));
        rigid.setAngularVelocity(btVector3(0, 0, 0));
    }
    body.Dirty = false;
}

void BulletWorld::UpdateMass(BodyRecord& body) {
    if (!body.MassDirty || !body.Body) return;
    body.MassDirty = false;
    btVector3 inertia(0, 0, 0);
    const float mass = body.Kinematic ? 0.f : body.Component->_mass;
    if (!body.Kinematic) body.Body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    body.Body->setMassProps(mass, inertia);
    body.Body->updateInertiaTensor();
    if (body.Body->isInWorld()) _world.updateSingleAabb(body.Body.get());
}

void BulletWorld::AttachShape(BodyRecord& body) {
    if (!body.Body) return;
    btCollisionShape* wanted = &body.Shape;
    if (body.Solids.size() == 1 && body.Solids.front()->Local == btTransform::getIdentity())
        wanted = body.Solids.front()->Shape.get();
    if (body.Body->getCollisionShape() == wanted) return;
    const bool inWorld = body.Body->isInWorld();
    if (inWorld) _world.removeRigidBody(body.Body.get());
    body.Body->setCollisionShape(wanted);
    if (inWorld) {
        const int group = body.Kinematic ? Group::Kinematic : Group::Dynamic;
        _world.addRigidBody(body.Body.get(), group, MaskOf(group));
    }
    body.MassDirty = true;
}

void BulletWorld::Bind(ColliderRecord& record, Binding binding, BodyRecord* owner) {
    const Collider& collider = *record.Component;
    const ObjectPose pose = PoseOf(collider.GetTransform());
    record.Shape = BuildShape(collider.Shape(), pose.Scale);
    record.Shape->setUserPointer(&record);
    record.Bound = binding;
    record.Owner = owner;
    if (binding == Binding::BodySolid) {
        PlaceSolid(*owner, record, pose);
        owner->Shape.addChildShape(record.Local, record.Shape.get());
        owner->Solids.push_back(&record);
        owner->MassDirty = true;
        AttachShape(*owner);
        return;
    }
    const ObjectPose key = ChangeKeyOf(*record.Source);
    record.Position = key.Position;
    record.Rotation = key.Rotation;
    record.Scale = key.Scale;
    record.Stamp.Take(*record.Source);
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(record.Shape.get());
    object->setWorldTransform(ShapePose(pose.Position, pose.Rotation, pose.Scale, collider.Center()));
    object->setUserIndex(ColliderObject);
    object->setUserPointer(&record);
    if (binding != Binding::Level)
        object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    object->forceActivationState(ISLAND_SLEEPING);
    const int group = GroupOf(binding);
    _world.addCollisionObject(object.get(), group, MaskOf(group));
    record.Object = std::move(object);
    if (binding == Binding::BodyTrigger) owner->Triggers.push_back(&record);
}

void BulletWorld::Unbind(ColliderRecord& record, bool forgetPairs) {
    if (forgetPairs) _triggers.Forget(record);
    _triggers.Invalidate(record);
    if (record.Bound == Binding::None) return;
    if (record.Bound == Binding::BodySolid) {
        BodyRecord& owner = *record.Owner;
        owner.Shape.removeChildShape(record.Shape.get());
        std::erase(owner.Solids, &record);
        owner.MassDirty = true;
        AttachShape(owner);  // before the shape goes, as the body may use it
    } else {
        _world.removeCollisionObject(record.Object.get());
        record.Object.reset();
        if (record.Bound == Binding::BodyTrigger) std::erase(record.Owner->Triggers, &record);
    }
    record.Shape.reset();
    record.Bound = Binding::None;
    record.Owner = nullptr;
}

void BulletWorld::Rebuild(ColliderRecord& record) {
    // In place: the record keeps its binding, its list entries and its touching pairs.
    _triggers.Invalidate(record);
    const Collider& collider = *record.Component;
    const ObjectPose pose = PoseOf(collider.GetTransform());
    std::unique_ptr<btCollisionShape> shape = BuildShape(collider.Shape(), pose.Scale);
    shape->setUserPointer(&record);
    if (record.Bound == Binding::BodySolid) {
        BodyRecord& owner = *record.Owner;
        owner.Shape.removeChildShape(record.Shape.get());
        // The old shape lives until the body may no longer use it.
        const std::unique_ptr<btCollisionShape> old = std::exchange(record.Shape, std::move(shape));
        PlaceSolid(owner, record, pose);
        owner.Shape.addChildShape(record.Local, record.Shape.get());
        owner.MassDirty = true;
        AttachShape(owner);
        return;
    }
    btCollisionObject& object = *record.Object;
    _world.removeCollisionObject(&object);
    record.Shape = std::move(shape);
    object.setCollisionShape(record.Shape.get());
    object.setWorldTransform(ShapePose(pose.Position, pose.Rotation, pose.Scale, collider.Center()));
    const ObjectPose key = ChangeKeyOf(*record.Source);
    record.Position = key.Position;
    record.Rotation = key.Rotation;
    record.Scale = key.Scale;
    record.Stamp.Take(*record.Source);
    const int group = GroupOf(record.Bound);
    _world.addCollisionObject(&object, group, MaskOf(group));
}

void BulletWorld::Synchronise() {
    if (_structureDirty) {
        _structureDirty = false;
        for (auto& body : _bodies) {
            if (body->Dirty) BuildBody(*body);
        }
        for (auto& owned : _colliders) {
            ColliderRecord& record = *owned;
            const bool trigger = record.Component->IsTrigger();
            // The nearest RigidBody up the tree owns the collider; a disabled one keeps it out of the world.
            Binding binding = trigger ? Binding::LevelTrigger : Binding::Level;
            BodyRecord* owner = nullptr;
            for (const SceneObject* object = &record.Component->Object(); object; object = object->Parent()) {
                if (const RigidBody* body = object->GetComponent<RigidBody>()) {
                    owner = body->_record;
                    binding = !owner ? Binding::None : trigger ? Binding::BodyTrigger : Binding::BodySolid;
                    break;
                }
            }
            if (binding == record.Bound && owner == record.Owner) {
                if (record.Dirty && binding != Binding::None) Rebuild(record);
            } else {
                // Moving to another body (or out of one) is leaving: no exit follows.
                Unbind(record, owner != record.Owner || binding == Binding::None);
                if (binding != Binding::None) Bind(record, binding, owner);
            }
            record.Dirty = false;
        }
    }
    for (auto& body : _bodies) SyncBody(*body);
    for (auto& record : _colliders) {
        if (record->Object) SyncStandalone(*record);
    }
}

void BulletWorld::SyncBody(BodyRecord& body) {
    if (!body.Body) return;
    const Transform& transform = body.Component->GetTransform();
    if (!body.Stamp.Matches(transform)) MoveBodyByCode(body, transform);
    for (ColliderRecord* solid : body.Solids) SyncSolid(body, *solid);
    UpdateMass(body);
}

void BulletWorld::MoveBodyByCode(BodyRecord& body, const Transform& transform) {
    body.Stamp.Take(transform);
    const glm::vec3 position = transform.Position();
    const glm::quat rotation = transform.Rotation();
    if (position != body.Position || rotation != body.Rotation) {
        // Moved by code: a dynamic body jumps there keeping its velocity; a kinematic one is swept there, and
        // Bullet takes its velocity from the move.
        body.Position = position;
        body.Rotation = rotation;
        body.Body->setCenterOfMassTransform(btTransform(ToBullet(rotation), ToBullet(position)));
        _world.updateSingleAabb(body.Body.get());
    }
}

void BulletWorld::SyncSolid(BodyRecord& body, ColliderRecord& solid) {
    const Transform& transform = solid.Component->GetTransform();
    if (solid.Stamp.Matches(transform)) return;
    solid.Stamp.Take(transform);
    const bool onBody = &solid.Component->Object() == &body.Component->Object();
    const ObjectPose pose = onBody ? ObjectPose{body.Position, body.Rotation, transform.LossyScale()}
                                   : PoseOf(transform);
    if (pose.Scale != solid.Scale) {
        Rebuild(solid);
        return;
    }
    if (onBody) return;
    const glm::quat inverse = glm::conjugate(body.Rotation);
    if (inverse * (pose.Position - body.Position) == solid.Position && inverse * pose.Rotation == solid.Rotation)
        return;
    PlaceSolid(body, solid, pose);
    body.Shape.updateChildTransform(ChildIndex(body.Shape, solid.Shape.get()), solid.Local);
    body.MassDirty = true;
    AttachShape(body);
}

void BulletWorld::SyncStandalone(ColliderRecord& record) {
    // Level geometry that nothing has moved costs this one look.
    if (record.Stamp.Matches(*record.Source)) return;
    const ObjectPose key = ChangeKeyOf(*record.Source);
    if (key.Scale != record.Scale) {
        Rebuild(record);
        return;
    }
    record.Stamp.Take(*record.Source);
    if (key.Position == record.Position && key.Rotation == record.Rotation) return;
    record.Position = key.Position;
    record.Rotation = key.Rotation;
    const ObjectPose pose = PoseOf(*record.Source);
    const glm::vec3 center = record.Component->Center();
    record.Object->setWorldTransform(ShapePose(pose.Position, pose.Rotation, pose.Scale, center));
    _world.updateSingleAabb(record.Object.get());
}

void BulletWorld::Simulate(float seconds) {
    // One step of exactly `seconds`: no fixed sub-step of Bullet's own, no interpolation.
    _world.stepSimulation(seconds, 0);
    for (auto& owned : _bodies) {
        BodyRecord& body = *owned;
        if (!body.Body || body.Kinematic) continue;
        Transform& transform = body.Component->GetTransform();
        const btTransform& pose = body.Body->getWorldTransform();
        transform.SetPosition(FromBullet(pose.getOrigin()));
        transform.SetRotation(FromBullet(pose.getRotation()));
        // Kept as the Transform reads them back, so only a move by code differs next time.
        body.Position = transform.Position();
        body.Rotation = transform.Rotation();
        body.Stamp.Take(transform);
        for (ColliderRecord* trigger : body.Triggers) SyncStandalone(*trigger);
    }
    // Bounds and broadphase pairs as of the poses after the step, then the narrow phase of trigger pairs.
    _world.updateAabbs();
    _world.computeOverlappingPairs();
    _triggers.Update(_world);
}

}  // namespace hush::engine
