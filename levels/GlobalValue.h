#pragma once

#include <string>
#include <vector>

#include "core/IAnalyticService.h"
#include "core/IPauseProvider.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Sequence.h"

namespace hush::engine {
class ComponentType;
class SceneObject;
class Text;
}  // namespace hush::engine

namespace hush {

class ButtonHint;
class ICameraLook;
class InterstitialReclam;
class ItemHold;
class MonsterController;
class ResetPosition;

// The level mode's manager: one location at a time, chosen by the level number (location, key and monster at index
// level mod N), the "LEVEL n" label, the win, lose and settings screens, the switch to the next location behind the
// fade panel, restart and continue after a loss, and the level reached, saved under "SaveLevel".
//
// At start the saved level's location is shown and every other one hidden, so a run that saved level 4 of three
// locations opens in the second whatever the scene has active. The locations overlap (each starts at the origin of
// the player's parent), so the navigation mesh is rebuilt from the shown location's geometry whenever it changes. A
// level switch runs two seconds of game time (finish event at once, the new location and "level_start_" after one
// second, the save after two); a second NextLevel while one runs is ignored. Nothing here stops time: the settings
// menu's own components do.
//
// The pause it offers is the settings menu: paused while it is open.
class GlobalValue final : public engine::Component, public IPauseProvider {
public:
    using Interfaces = engine::Implements<IPauseProvider>;
    static constexpr const char* SaveLevelKey = "SaveLevel";

    static void Register(engine::ComponentType& type);

    void Initialize(IAnalyticService& analyticService);

    // The win screen's control: finishes the level and switches to the next location.
    void NextLevel();
    // The lose screen's controls: the level again from its start, or on from its start with the key arrow.
    void Restart();
    void Continue();
    // The key used at the lock.
    void ShowWinScreen();
    // The monster's attack; refused while a lose screen has been shown and neither restart nor continue followed.
    void ShowLoseScreen();
    // The current level's key (empty before the mode starts, or when the key is gone).
    [[nodiscard]] engine::Handle<engine::SceneObject> GetKeyTransform() const;
    // Raised with the level number when a level begins: at start and in the middle of every switch.
    engine::Sink<int> OnLevelStarted{_onLevelStarted};
    // Opens or closes the settings menu; the P key does it, and a touch control may.
    void PauseMenu();

    void PauseGame() override;
    void UnPauseGame() override;
    [[nodiscard]] bool IsPause() const override { return Paused; }

    [[nodiscard]] int Level() const { return level; }
    [[nodiscard]] bool IsLose() const { return _lose; }
    [[nodiscard]] bool IsSwitching() const { return _switching; }
    [[nodiscard]] engine::SceneObject* CurrentLocation() const { return currentLocation.Get(); }
    [[nodiscard]] MonsterController* CurrentMonster() const { return currentMonster.Get(); }
    [[nodiscard]] ResetPosition* CurrentKey() const { return currentKey.Get(); }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Authored in the scene: the location, key and monster of each index belong together.
    std::vector<engine::Handle<engine::SceneObject>> locations;
    std::vector<engine::Handle<ResetPosition>> keys;
    std::vector<engine::Handle<MonsterController>> monsters;
    // Full-screen fade panel, shown while the level switches.
    engine::Handle<engine::SceneObject> attenuationPunel;
    engine::Handle<engine::SceneObject> settingsMenu;
    // The player's body and camera: put back at their parent's origin, facing its way.
    engine::Handle<engine::SceneObject> _player;
    engine::Handle<engine::SceneObject> _camera;
    engine::Handle<ICameraLook> cameraController;
    engine::Handle<engine::Text> LevelT;
    engine::Handle<engine::SceneObject> LoseScreen;
    engine::Handle<engine::SceneObject> WinScreen;
    engine::Handle<ButtonHint> HintBtn;
    engine::Handle<ItemHold> itemHold;
    engine::Handle<InterstitialReclam> IntReclam;

private:
    [[nodiscard]] int ReadSavedLevel() const;
    [[nodiscard]] int Index() const;
    void Select(int index);
    void ShowLocation(engine::SceneObject& location);
    void ShowLevelLabel();
    void ResetPlayerPos();
    // Hides the fade panel.
    void UpdateState();
    void SendLogEvent(const std::string& eventName);
    void OnTake();
    engine::Sequence NextLevelCOR();
    engine::Sequence RestartCOR();

    int level = 0;
    engine::Handle<engine::SceneObject> currentLocation;
    engine::Handle<ResetPosition> currentKey;
    engine::Handle<MonsterController> currentMonster;
    bool Paused = false;
    bool _lose = false;
    bool _switching = false;
    IAnalyticService* _analyticService = nullptr;
    engine::Subscription _onTake;
    engine::Event<int> _onLevelStarted;
};

}  // namespace hush
