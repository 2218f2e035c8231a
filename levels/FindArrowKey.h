#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"

namespace hush::engine {
class ComponentType;
class SceneObject;
}  // namespace hush::engine

namespace hush {

class GlobalValue;

// The arrow to the key: while enabled it follows the key that was current when it was enabled, turning about its
// own forward axis with the player's bearing as seen from the key, in the key's frame: local angles (0, 180, a + 180)
// with a = atan2(p.x, p.z) in degrees, p the player's position in the key's local space.
class FindArrowKey final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    [[nodiscard]] engine::SceneObject* Target() const { return target.Get(); }

    engine::Handle<GlobalValue> globalValue;
    engine::Handle<engine::SceneObject> player;

private:
    engine::Handle<engine::SceneObject> target;
};

}  // namespace hush
