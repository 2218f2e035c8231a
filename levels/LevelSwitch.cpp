/*
 * Runs an endless timed loop that swaps two level areas and puts the player at a start point.
 * Start launches the one sequence, which carries nothing from pass to pass, so each pass sets the
 * same things again. With waits of 1 and 2 seconds, the swap falls at about 1, 4 and 7 seconds and
 * the panel is hidden at 3, 6 and 9.
 */
#include "levels/LevelSwitch.h"

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace hush {

void LevelSwitch::Register(engine::ComponentType& type) {
    type.Field("attenuationPunel", &LevelSwitch::attenuationPunel);
    type.Field("Level1", &LevelSwitch::Level1);
    type.Field("Level2", &LevelSwitch::Level2);
    type.Field("_player", &LevelSwitch::_player);
    type.Field("_camera", &LevelSwitch::_camera);
    type.Field("startPos", &LevelSwitch::startPos);
}

void LevelSwitch::Start() { StartSequence(SwitchLevel(), "SwitchLevel"); }

// Ends only with its object: deactivating it stops the sequence.
engine::Sequence LevelSwitch::SwitchLevel() {
    engine::DebugLog& log = GetEngine().Log();
    while (true) {
        log.Log("1");
        co_await engine::WaitForSeconds{1.f};
        log.Log("2");
        // Handles are looked up afresh after each wait, because an object may be destroyed while
        // the sequence is suspended.
        if (engine::SceneObject* area = Level2.Get()) area->SetActive(true);
        if (engine::SceneObject* area = Level1.Get()) area->SetActive(false);
        if (const engine::SceneObject* start = startPos.Get()) {
            const engine::Transform& placement = start->GetTransform();
            if (engine::SceneObject* player = _player.Get()) {
                player->GetTransform().SetPosition(placement.Position());
                player->GetTransform().SetLocalRotation(placement.Rotation());
            }
            // The camera is only turned; its position is not set here.
            if (engine::SceneObject* camera = _camera.Get())
                camera->GetTransform().SetLocalRotation(placement.Rotation());
        }
        co_await engine::WaitForSeconds{2.f};
        log.Log("3");
        if (engine::SceneObject* panel = attenuationPunel.Get()) panel->SetActive(false);
    }
}

}  // namespace hush
