/*
 * Ties a collider's lifetime and edits to the physics world. Enabling joins it, while disabling or
 * destroying takes it out. Setters store the value first and then report it, which does nothing
 * while _world is null.
 */
#include "engine/physics/Collider.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace hush::engine {

Collider::~Collider() {
    // A scene freed without its teardown hooks (a test's scene, say) must not leave Bullet pointing at us.
    if (_world) _world->RemoveCollider(*this);
}

void Collider::RegisterColliderFields(ComponentType& type) {
    type.Field("IsTrigger", &Collider::_isTrigger);
    type.Field("Center", &Collider::_center);
}

void Collider::SetTrigger(bool isTrigger) {
    // An unchanged value returns early, which spares a rebuild.
    if (_isTrigger == isTrigger) return;
    _isTrigger = isTrigger;
    ShapeChanged();
}

void Collider::SetCenter(glm::vec3 center) {
    if (_center == center) return;
    _center = center;
    ShapeChanged();
}

// Climbs from the collider's own object, so a body there hides one on a parent.
RigidBody* Collider::AttachedRigidBody() const {
    for (const SceneObject* object = &Object(); object; object = object->Parent()) {
        if (auto* body = object->GetComponent<RigidBody>()) return body;
    }
    return nullptr;
}

void Collider::OnEnable() { GetEngine().Physics().AddCollider(*this); }

void Collider::OnDisable() {
    // Removal clears _world, so the destructor does not remove it again.
    if (_world) _world->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
    if (_world) _world->ColliderChanged(*this);
}

}  // namespace hush::engine
