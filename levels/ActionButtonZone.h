#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"

namespace hush::engine {
class Collider;
class ComponentType;
class SceneObject;
}  // namespace hush::engine

namespace hush {

// Shows the action button while the player's body is inside this object's volume: what makes a door or an item
// usable, since the player's hands show the button beside the key and the lock only.
class ActionButtonZone final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    engine::Handle<engine::SceneObject> buttonAction;

private:
    [[nodiscard]] static bool IsPlayer(const engine::Collider& collider);
};

}  // namespace hush
