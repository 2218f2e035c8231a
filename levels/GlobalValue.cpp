#include "levels/GlobalValue.h"

#include <climits>
#include <cstdint>

#include "core/IAnalyticService.h"
#include "core/ICameraLook.h"
#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/navigation/NavMeshGeometry.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"
#include "levels/ButtonHint.h"
#include "levels/InterstitialReclam.h"
#include "levels/ItemHold.h"
#include "levels/MonsterController.h"
#include "levels/ResetPosition.h"

namespace hush {

namespace {

// Content checks the lists' lengths; a list built in code may still be short, and then the entry is none.
template <class T>
engine::Handle<T> EntryAt(const std::vector<engine::Handle<T>>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)]
                                                               : engine::Handle<T>();
}

}  // namespace

void GlobalValue::Register(engine::ComponentType& type) {
    type.Field("locations", &GlobalValue::locations);
    type.Field("keys", &GlobalValue::keys);
    type.Field("monsters", &GlobalValue::monsters);
    type.Field("attenuationPunel", &GlobalValue::attenuationPunel);
    type.Field("settingsMenu", &GlobalValue::settingsMenu);
    type.Field("_player", &GlobalValue::_player);
    type.Field("_camera", &GlobalValue::_camera);
    type.Field("cameraController", &GlobalValue::cameraController);
    type.Field("LevelT", &GlobalValue::LevelT);
    type.Field("LoseScreen", &GlobalValue::LoseScreen);
    type.Field("WinScreen", &GlobalValue::WinScreen);
    type.Field("HintBtn", &GlobalValue::HintBtn);
    type.Field("itemHold", &GlobalValue::itemHold);
    type.Field("IntReclam", &GlobalValue::IntReclam);
    type.Validate<GlobalValue>([](const GlobalValue& global) {
        if (global.locations.empty()) engine::ThrowFieldError("field 'locations' is empty: the mode needs a location");
        const std::size_t count = global.locations.size();
        if (global.keys.size() < count)
            engine::ThrowFieldError("field 'keys' has " + std::to_string(global.keys.size()) + " entries for " +
                                    std::to_string(count) + " locations: every location needs its key");
        if (global.monsters.size() < count)
            engine::ThrowFieldError("field 'monsters' has " + std::to_string(global.monsters.size()) + " entries for " +
                                    std::to_string(count) + " locations: every location needs its monster");
    });

    type.Method("NextLevel", &GlobalValue::NextLevel);
    type.Method("Restart", &GlobalValue::Restart);
    type.Method("Continue", &GlobalValue::Continue);
    type.Method("PauseMenu", &GlobalValue::PauseMenu);

    type.Observable<GlobalValue>("level", [](const GlobalValue& g) { return g.level; });
    type.Observable<GlobalValue>("_lose", [](const GlobalValue& g) { return g._lose; });
    type.Observable<GlobalValue>("Paused", [](const GlobalValue& g) { return g.Paused; });
    type.Observable<GlobalValue>("switching", [](const GlobalValue& g) { return g._switching; });
    type.Observable<GlobalValue>("currentLocation", [](const GlobalValue& g) {
        const engine::SceneObject* location = g.currentLocation.Get();
        return location ? location->Name() : std::string();
    });
}

void GlobalValue::Initialize(IAnalyticService& analyticService) { _analyticService = &analyticService; }

void GlobalValue::Start() {
    Paused = false;
    level = ReadSavedLevel();
    Select(Index());
    // The scene as authored has one location active; a saved level may need another, and only one may show.
    bool changed = false;
    for (const auto& location : locations) {
        engine::SceneObject* object = location.Get();
        if (!object || object == currentLocation.Get() || !object->ActiveSelf()) continue;
        object->SetActive(false);
        changed = true;
    }
    if (engine::SceneObject* location = currentLocation.Get(); location && (changed || !location->ActiveSelf())) {
        ShowLocation(*location);
    }
    _onLevelStarted.Raise(level);
    ShowLevelLabel();
    if (ItemHold* hold = itemHold.Get()) _onTake = hold->OnTakeKey.Subscribe(this, &GlobalValue::OnTake);
}

void GlobalValue::Update() {
    if (GetEngine().GetInput().GetKeyDown(engine::Key::P)) PauseMenu();
}

// Off the hands' event; a no-op when the hands went first.
void GlobalValue::OnDestroy() { _onTake.Reset(); }

// Absent, negative or not a whole number all start at level 0; the last two are a damaged save and say so.
int GlobalValue::ReadSavedLevel() const {
    engine::Preferences& prefs = GetEngine().Prefs();
    if (!prefs.HasKey(SaveLevelKey)) return 0;
    // An int reads back the same whatever the default; anything else reads back as the default given.
    const int stored = prefs.GetInt(SaveLevelKey, -1);
    if (stored != prefs.GetInt(SaveLevelKey, 0)) {
        GetEngine().Log().LogWarning(std::string("GlobalValue: \"") + SaveLevelKey +
                                     "\" holds no whole number; starting at level 0");
        return 0;
    }
    if (stored < 0) {
        GetEngine().Log().LogWarning(std::string("GlobalValue: \"") + SaveLevelKey + "\" is " + std::to_string(stored) +
                                     ", below 0; starting at level 0");
        return 0;
    }
    return stored;
}

int GlobalValue::Index() const {
    const int count = static_cast<int>(locations.size());
    return count > 0 ? level % count : 0;
}

void GlobalValue::Select(int index) {
    currentLocation = EntryAt(locations, index);
    currentKey = EntryAt(keys, index);
    currentMonster = EntryAt(monsters, index);
}

// The locations overlap, each starting where the player's parent stands, so the navigation mesh is the shown
// location's level geometry alone: built before the location shows, so that its agents attach to it at once.
void GlobalValue::ShowLocation(engine::SceneObject& location) {
    engine::Navigation& navigation = GetEngine().GetNavigation();
    engine::NavMeshGeometry geometry;
    const float agentHeight = navigation.Settings().AgentHeight;
    location.ForEachInSubtree([&](engine::SceneObject& object) {
        // What will be live once the location shows: everything under it that is active itself.
        for (const engine::SceneObject* up = &object; up && up != &location; up = up->Parent()) {
            if (!up->ActiveSelf()) return;
        }
        for (const auto& component : object.Components()) {
            const auto* collider = dynamic_cast<const engine::Collider*>(component.get());
            if (!collider || !collider->Enabled() || collider->IsDestroyed() || collider->IsTrigger()) continue;
            if (!collider->AttachedRigidBody()) geometry.AddCollider(*collider, agentHeight);
        }
    });
    navigation.Build(geometry);
    location.SetActive(true);
}

void GlobalValue::ShowLevelLabel() {
    // In 64 bits: the label of the last int level must not overflow.
    if (engine::Text* label = LevelT.Get()) label->SetText("LEVEL " + std::to_string(std::int64_t{level} + 1));
}

engine::Handle<engine::SceneObject> GlobalValue::GetKeyTransform() const {
    ResetPosition* key = currentKey.Get();
    return key ? key->Object().GetHandle() : engine::Handle<engine::SceneObject>();
}

void GlobalValue::NextLevel() {
    // The win screen's control starts a switch; a second press (or call) while it runs would count two levels.
    if (_switching) return;
    _switching = true;
    if (engine::SceneObject* screen = WinScreen.Get()) screen->SetActive(false);
    if (engine::SceneObject* panel = attenuationPunel.Get()) panel->SetActive(true);
    SendLogEvent("level_finish_" + std::to_string(level));
    if (ButtonHint* hint = HintBtn.Get()) hint->ResetUI();
    StartSequence(NextLevelCOR(), "NextLevelCOR");
}

engine::Sequence GlobalValue::NextLevelCOR() {
    co_await engine::WaitForSeconds{1.f};
    ResetPlayerPos();
    // The number counts without end, but an int cannot: the last one is kept.
    if (level < INT_MAX) ++level;
    ShowLevelLabel();
    SendLogEvent("level_start_" + std::to_string(level));
    _onLevelStarted.Raise(level);
    if (ResetPosition* key = currentKey.Get()) key->RestartPos();
    if (MonsterController* monster = currentMonster.Get()) monster->PauseState();
    if (engine::SceneObject* location = currentLocation.Get()) location->SetActive(false);
    Select(Index());
    if (engine::SceneObject* location = currentLocation.Get()) ShowLocation(*location);
    if (MonsterController* monster = currentMonster.Get()) monster->StartState();
    co_await engine::WaitForSeconds{1.f};
    UpdateState();
    engine::Preferences& prefs = GetEngine().Prefs();
    prefs.SetInt(SaveLevelKey, level);
    // Written at once: a level reached is kept even if the app is killed rather than closed.
    prefs.Save();
    _switching = false;
}

void GlobalValue::Restart() {
    GetEngine().Log().Log("Restart");
    if (ButtonHint* hint = HintBtn.Get()) hint->ResetUI();
    if (engine::SceneObject* screen = LoseScreen.Get()) screen->SetActive(false);
    StartSequence(RestartCOR(), "RestartCOR");
}

engine::Sequence GlobalValue::RestartCOR() {
    ResetPlayerPos();
    if (MonsterController* monster = currentMonster.Get()) monster->RestartState();
    _lose = false;
    co_await engine::WaitForSeconds{1.f};
    UpdateState();
}

void GlobalValue::Continue() {
    GetEngine().Log().Log("Continue");
    if (engine::SceneObject* screen = LoseScreen.Get()) screen->SetActive(false);
    ResetPlayerPos();
    if (MonsterController* monster = currentMonster.Get()) monster->RestartState();
    _lose = false;
    UpdateState();
    const ItemHold* hold = itemHold.Get();
    if (hold && !hold->IsExistKey()) {
        if (ButtonHint* hint = HintBtn.Get()) hint->ShowArrow();
    }
}

void GlobalValue::ShowWinScreen() {
    if (ButtonHint* hint = HintBtn.Get()) hint->ResetUI();
    GetEngine().Log().Log("ShowWinScreen");
    if (engine::SceneObject* screen = WinScreen.Get()) screen->SetActive(true);
}

void GlobalValue::ShowLoseScreen() {
    if (_lose) return;
    _lose = true;
    GetEngine().Log().Log("ShowLoseScreen");
    if (engine::SceneObject* screen = LoseScreen.Get()) screen->SetActive(true);
}

void GlobalValue::PauseMenu() {
    if (Paused) {
        if (ICameraLook* look = cameraController.Get()) look->ApplySettings();
    }
    Paused = !Paused;
    if (engine::SceneObject* menu = settingsMenu.Get()) menu->SetActive(Paused);
}

void GlobalValue::PauseGame() {
    if (!Paused) PauseMenu();
}

void GlobalValue::UnPauseGame() {
    if (Paused) PauseMenu();
}

void GlobalValue::ResetPlayerPos() {
    if (engine::SceneObject* player = _player.Get()) {
        player->GetTransform().SetLocalPosition(glm::vec3(0.f));
        player->GetTransform().SetLocalEulerAngles(glm::vec3(0.f));
    }
    if (engine::SceneObject* camera = _camera.Get()) camera->GetTransform().SetLocalEulerAngles(glm::vec3(0.f));
    // The look eases the body and camera towards its own targets every step: without this they would turn back.
    if (ICameraLook* look = cameraController.Get()) look->ResetLook();
}

void GlobalValue::UpdateState() {
    if (engine::SceneObject* panel = attenuationPunel.Get()) panel->SetActive(false);
}

void GlobalValue::SendLogEvent(const std::string& eventName) {
    if (_analyticService) _analyticService->LogEvents(eventName);
}

void GlobalValue::OnTake() {
    if (ButtonHint* hint = HintBtn.Get()) hint->Hide();
}

}  // namespace hush
