#include <cstddef>

#include "engine/SceneObject.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

// Trigger enter and exit messages, as the tracker found them after a step, handed to the components of both sides.

namespace hush::engine {

void BulletWorld::DeliverTriggerMessages() {
    if (_triggers.Messages().empty()) return;
    _delivering = true;
    for (const TriggerMessage& message : _triggers.Messages()) {
        // A collider that left during this delivery (disabled by an earlier message) gets nothing more.
        if (!message.First->InWorld() || !message.Second->InWorld()) continue;
        SendTriggerMessage(message.Enter, *message.First, *message.Second);
        SendTriggerMessage(message.Enter, *message.Second, *message.First);
    }
    _delivering = false;
    _leftDuringDelivery.clear();
}

namespace {

void DeliverTo(const Handle<SceneObject>& target, bool enter, Collider& other, const LifeWatch& otherLife) {
    SceneObject* object = target.Get();
    if (!object) return;
    // By index over the count at the start: a hook may add components (they get the next message).
    const std::size_t count = object->Components().size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!target || !object->ActiveInHierarchy() || otherLife.expired() || i >= object->Components().size()) return;
        Component& component = *object->Components()[i];
        if (component.IsDestroyed()) continue;
        if (enter) {
            component.OnTriggerEnter(other);
        } else {
            component.OnTriggerExit(other);
        }
    }
}

}  // namespace

void BulletWorld::SendTriggerMessage(bool enter, ColliderRecord& to, ColliderRecord& other) {
    if (to.Life.expired() || other.Life.expired()) return;
    const Handle<SceneObject> own = to.Component->Object().GetHandle();
    Handle<SceneObject> bodyObject;
    if (to.Owner && &to.Owner->Component->Object() != own.Get()) bodyObject = to.Owner->Component->Object().GetHandle();
    DeliverTo(own, enter, *other.Component, other.Life);
    DeliverTo(bodyObject, enter, *other.Component, other.Life);
}

}  // namespace hush::engine
