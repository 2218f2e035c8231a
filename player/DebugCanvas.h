#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"

namespace hush::engine {
class ComponentType;
class Text;
}  // namespace hush::engine

namespace hush {

class CameraController;
class Player;

// The debug panel's actions: its controls set the player's speed multiplier and the look sensitivity at run time.
class DebugCanvas final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    // The player's SetSpeed, then the speed that results (not `speed`) into PlayerSpeed in the default format.
    void SetPlayerSpeed(float speed);
    // The look's SetCameraSpeed.
    void SetCameraSpeed(float speed);

    // Authored in the scene; a missing one makes its action do nothing.
    engine::Handle<hush::Player> Player;
    engine::Handle<hush::CameraController> CameraController;
    engine::Handle<engine::Text> PlayerSpeed;
};

}  // namespace hush
