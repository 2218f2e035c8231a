#pragma once

namespace hush::engine {
class ComponentRegistry;
}

namespace hush {

// Registers Player, Joystick, CameraController, DebugCanvas and FPS for content.
void RegisterPlayerComponents(engine::ComponentRegistry& registry);

}  // namespace hush
