#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Sequence.h"

namespace hush::engine {
class ComponentType;
class SceneObject;
}  // namespace hush::engine

namespace hush {

// Moves the player from a first level area to a second one on a fixed cycle, for as long as its object is active:
// after a second the second area is shown, the first hidden and the player placed at `startPos`; two seconds later
// the fade panel is hidden; and so on, so the player is put back at `startPos` every three seconds. It knows
// nothing of the level manager.
class LevelSwitch final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    void Start() override;

    engine::Handle<engine::SceneObject> attenuationPunel;
    engine::Handle<engine::SceneObject> Level1;
    engine::Handle<engine::SceneObject> Level2;
    engine::Handle<engine::SceneObject> _player;
    engine::Handle<engine::SceneObject> _camera;
    // The start placement in the second area.
    engine::Handle<engine::SceneObject> startPos;

private:
    engine::Sequence SwitchLevel();
};

}  // namespace hush
