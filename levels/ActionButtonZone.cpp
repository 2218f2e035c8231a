/*
 * Shows the action button's object when a player collider enters the trigger and hides it when one
 * leaves, ignoring other colliders.
 */
#include "levels/ActionButtonZone.h"

#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace hush {

void ActionButtonZone::Register(engine::ComponentType& type) {
    type.Field("buttonAction", &ActionButtonZone::buttonAction);
}

bool ActionButtonZone::IsPlayer(const engine::Collider& collider) {
    // The tag is read from the rigid body's object when there is one, so a collider on an untagged
    // child still counts.
    const engine::RigidBody* body = collider.AttachedRigidBody();
    const engine::SceneObject& owner = body ? body->Object() : collider.Object();
    return owner.CompareTag("Player");
}

void ActionButtonZone::OnTriggerEnter(engine::Collider& other) {
    if (!IsPlayer(other)) return;
    engine::SetShown(buttonAction, true);
}

void ActionButtonZone::OnTriggerExit(engine::Collider& other) {
    if (!IsPlayer(other)) return;
    engine::SetShown(buttonAction, false);
}

}  // namespace hush
