/*
 * Ties the player's component types to the names that content uses for them; the string is the
 * key, so a C++ class can be renamed freely while changing a string breaks content that uses it.
 */
#include "player/PlayerRegistration.h"

#include "engine/ComponentRegistry.h"
#include "player/ButtonKeys.h"
#include "player/CameraController.h"
#include "player/DebugCanvas.h"
#include "player/DesktopLook.h"
#include "player/FPS.h"
#include "player/Joystick.h"
#include "player/Player.h"

namespace hush {

void RegisterPlayerComponents(engine::ComponentRegistry& registry) {
    registry.Register<Player>("Player");
    registry.Register<Joystick>("Joystick");
    registry.Register<CameraController>("CameraController");
    registry.Register<DebugCanvas>("DebugCanvas");
    registry.Register<FPS>("FPS");
    registry.Register<ButtonKeys>("ButtonKeys");
    registry.Register<DesktopLook>("DesktopLook");
}

}  // namespace hush
