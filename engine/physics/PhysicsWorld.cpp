/*
 * Forwards the public physics calls to BulletWorld and keeps the link between components and their
 * records. A component's _record and _world are set together on joining and cleared together on
 * leaving, and a null _record means it is not in the world.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace hush::engine {

PhysicsWorld::PhysicsWorld(Engine& engine) : _engine(engine), _bullet(std::make_unique<BulletWorld>()) {}

// Defined here because unique_ptr needs the complete BulletWorld to delete it, and the header only
// declares that type.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float seconds) {
    if (_bullet->IsEmpty()) return;
    // Pending joins, leaves and moves go in first so the simulation sees them. Messages come last
    // because Simulate finds the pairs they report.
    _bullet->Synchronise();
    _bullet->Simulate(seconds);
    _bullet->DeliverTriggerMessages();
}

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                std::uint32_t layerMask, bool includeTriggers) {
    // Moves and edits made since the last step count for this ray too.
    _bullet->Synchronise();
    return _bullet->Raycast(origin, direction, maxDistance, layerMask, includeTriggers);
}

glm::vec3 PhysicsWorld::Gravity() const { return _bullet->Gravity(); }

void PhysicsWorld::SetGravity(glm::vec3 gravity) { _bullet->SetGravity(gravity); }

int PhysicsWorld::ObjectCount() const { return _bullet->ObjectCount(); }

int PhysicsWorld::TouchingPairCount() const { return _bullet->TouchingPairCount(); }

void PhysicsWorld::AddCollider(Collider& collider) {
    // A second add would make another record for the same collider.
    if (collider._record) return;
    collider._world = this;
    collider._record = _bullet->AddCollider(collider);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    if (!collider._record) return;
    _bullet->RemoveCollider(*collider._record);
    collider._record = nullptr;
    collider._world = nullptr;
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    if (collider._record) _bullet->ColliderChanged(*collider._record);
}

void PhysicsWorld::AddBody(RigidBody& body) {
    if (body._record) return;
    body._world = this;
    body._record = _bullet->AddBody(body);
}

void PhysicsWorld::RemoveBody(RigidBody& body) {
    if (!body._record) return;
    // The body keeps its motion while it is out of the world.
    body._velocity = body.Velocity();
    body._angularVelocity = body.AngularVelocity();
    // Comes after both velocity reads, which are taken while the body still has its record, and
    // before the pointer to that record is cleared.
    _bullet->RemoveBody(*body._record);
    body._record = nullptr;
    body._world = nullptr;
}

void PhysicsWorld::BodyChanged(RigidBody& body) {
    if (body._record) _bullet->BodyChanged(*body._record);
}

}  // namespace hush::engine
