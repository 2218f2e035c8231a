/*
 * Holds a body's physics settings and passes changes on to the physics world it has joined. Each
 * property setter stores its value, limited where a range applies, and calls Changed(), which
 * tells the world if there is one. Velocities take another way: they are read from the Bullet body
 * while one exists and from the stored fields otherwise.
 */
#include "engine/physics/RigidBody.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/FieldChecks.h"
#include "engine/physics/PhysicsWorld.h"

namespace hush::engine {

namespace {

// Kilograms; code that sets less gets this.
constexpr float MinimumMass = 1e-6f;

}  // namespace

void RigidBody::Register(ComponentType& type) {
    type.Field("Mass", &RigidBody::_mass);
    type.Field("IsKinematic", &RigidBody::_isKinematic);
    type.Field("UseGravity", &RigidBody::_useGravity);
    type.Field("FreezeRotation", &RigidBody::_freezeRotation);
    type.Field("Drag", &RigidBody::_drag).Range(0, 1);
    type.Field("AngularDrag", &RigidBody::_angularDrag).Range(0, 1);
    type.Field("Friction", &RigidBody::_friction);
    // Mass must be above 0, while a friction of 0 is allowed. The setters hold code to the same
    // limits by clamping.
    type.Validate<RigidBody>([](const RigidBody& body) {
        FieldChecks::RequirePositive("Mass", body._mass);
        FieldChecks::RequireNotNegative("Friction", body._friction);
    });
}

// A body destroyed while still joined leaves here, so that the world is not left with a dead
// object.
RigidBody::~RigidBody() {
    if (_world) _world->RemoveBody(*this);
}

void RigidBody::SetMass(float mass) {
    _mass = std::max(mass, MinimumMass);
    Changed();
}

void RigidBody::SetKinematic(bool isKinematic) {
    _isKinematic = isKinematic;
    Changed();
}

void RigidBody::SetUseGravity(bool useGravity) {
    _useGravity = useGravity;
    Changed();
}

void RigidBody::SetFreezeRotation(bool freezeRotation) {
    _freezeRotation = freezeRotation;
    Changed();
}

void RigidBody::SetDrag(float drag) {
    _drag = std::clamp(drag, 0.f, 1.f);
    Changed();
}

void RigidBody::SetAngularDrag(float angularDrag) {
    _angularDrag = std::clamp(angularDrag, 0.f, 1.f);
    Changed();
}

void RigidBody::SetFriction(float friction) {
    _friction = std::max(friction, 0.f);
    Changed();
}

glm::vec3 RigidBody::Velocity() const {
    // Bullet's value comes first because the simulation changes it, while _velocity holds only
    // what code last set.
    if (_record && _record->Body) return FromBullet(_record->Body->getLinearVelocity());
    return _velocity;
}

void RigidBody::SetVelocity(glm::vec3 velocity) {
    _velocity = velocity;
    // The field is written in either case; Bullet is told only when the record says the body is
    // dynamic.
    if (_record && _record->Body && !_record->Kinematic) _record->Body->setLinearVelocity(ToBullet(velocity));
}

glm::vec3 RigidBody::AngularVelocity() const {
    if (_record && _record->Body) return FromBullet(_record->Body->getAngularVelocity());
    return _angularVelocity;
}

void RigidBody::SetAngularVelocity(glm::vec3 angularVelocity) {
    _angularVelocity = angularVelocity;
    if (_record && _record->Body && !_record->Kinematic) _record->Body->setAngularVelocity(ToBullet(angularVelocity));
}

void RigidBody::OnEnable() { GetEngine().Physics().AddBody(*this); }

void RigidBody::OnDisable() {
    if (_world) _world->RemoveBody(*this);
}

void RigidBody::Changed() {
    // Without a world there is nobody to tell, and the stored fields are enough.
    if (_world) _world->BodyChanged(*this);
}

}  // namespace hush::engine
