/*
 * Forwards two debug controls through scene handles, one to the player and one to the camera look,
 * and writes the player's resulting speed into a label.
 */
#include "player/DebugCanvas.h"

#include "engine/ComponentRegistry.h"
#include "engine/Format.h"
#include "engine/ui/Text.h"
#include "player/CameraController.h"
#include "player/Player.h"

namespace hush {

void DebugCanvas::Register(engine::ComponentType& type) {
    type.Field("Player", &DebugCanvas::Player);
    type.Field("CameraController", &DebugCanvas::CameraController);
    type.Field("PlayerSpeed", &DebugCanvas::PlayerSpeed);
    type.Method("SetPlayerSpeed", &DebugCanvas::SetPlayerSpeed);
    type.Method("SetCameraSpeed", &DebugCanvas::SetCameraSpeed);
}

void DebugCanvas::SetPlayerSpeed(float speed) {
    hush::Player* player = Player.Get();
    if (!player) return;
    player->SetSpeed(speed);
    // Read back after SetSpeed: with `_speed` at 3, a multiplier of 1.5 shows 4.5, or 6 while the
    // bonus is on, because the bonus replaces the multiplier.
    if (engine::Text* label = PlayerSpeed.Get()) label->SetText(engine::Format::ToString(player->CurrentSpeed()));
}

void DebugCanvas::SetCameraSpeed(float speed) {
    if (hush::CameraController* look = CameraController.Get()) look->SetCameraSpeed(speed);
}

}  // namespace hush
