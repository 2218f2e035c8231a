#pragma once

namespace hush::engine {
class ComponentRegistry;
}

namespace hush {

// Registers Player, Joystick, CameraController, DebugCanvas, FPS and the desktop's controls (ButtonKeys,
// DesktopLook) for content.
void RegisterPlayerComponents(engine::ComponentRegistry& registry);

}  // namespace hush
