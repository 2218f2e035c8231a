/*
 * Holds the game paused behind the settings window until the player completes it with a usable
 * microphone. Start decides from a saved flag and the microphone whether to open the window, and
 * the complete button starts the microphone, saves the flag, resumes play and hides the window. A
 * restart with settings deletes the flag, so the next Start opens the window again. Initialize has
 * to run before Start, which otherwise finds no pause provider to call and no restart event to
 * subscribe to.
 */
#include "screens/SettingWindow.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/SceneObject.h"

namespace hush {

void SettingWindow::Register(engine::ComponentType& type) {
    type.Field("_useMicrophonePopup", &SettingWindow::_useMicrophonePopup);
    type.Field("_windowSetting", &SettingWindow::_windowSetting);
    type.Field("_windowBackdrop", &SettingWindow::_windowBackdrop);
    type.Field("_buttonComplete", &SettingWindow::_buttonComplete);
    type.Field("_microphoneLoudnessHandler", &SettingWindow::_microphoneLoudnessHandler);
    type.Method("EnableView", &SettingWindow::EnableView);
    type.Observable<SettingWindow>("IsOpen", [](const SettingWindow& window) {
        // Read from the panel itself, so there is no second flag to keep in step; without a panel
        // the window counts as closed.
        const engine::SceneObject* panel = window._windowSetting.Get();
        return panel && panel->ActiveSelf();
    });
}

void SettingWindow::Initialize(IPauseProvider& pauseProvider, IGameHandler& gameHandler) {
    _pauseProvider = &pauseProvider;
    _gameHandler = &gameHandler;
}

void SettingWindow::Start() {
    // The window stays shut when the flag is saved and the microphone is usable; if either is
    // missing, it opens.
    if (!IsAlreadyOpen() || !CanUseMicrophone()) EnableView();
    if (engine::Button* button = _buttonComplete.Get()) {
        _completeClicked = button->OnClick.Subscribe(this, &SettingWindow::OnCompleteButton);
    }
    if (_gameHandler) _restartWithSetting = _gameHandler->OnRestarGameWithSetting().Subscribe(this, &SettingWindow::ClearSaves);
    // Every start of the scene is paused, whether or not the window opened: play begins with the complete button.
    PauseGame();
}

void SettingWindow::OnDestroy() {
    _restartWithSetting.Reset();
    _completeClicked.Reset();
}

void SettingWindow::EnableView() {
    // The pause is requested before the event is raised, and the event before the panel shows, so
    // subscribers run ahead of the visible change.
    PauseGame();
    if (_onEnableSetting.SubscriberCount() > 0) _onEnableSetting.Raise();
    SetShown(true);
}

void SettingWindow::DisableView() {
    UnPauseGame();
    if (_onDisableSetting.SubscriberCount() > 0) _onDisableSetting.Raise();
    SetShown(false);
}

void SettingWindow::SetShown(bool shown) {
    if (engine::SceneObject* backdrop = _windowBackdrop.Get()) backdrop->SetActive(shown);
    if (engine::SceneObject* panel = _windowSetting.Get()) panel->SetActive(shown);
}

void SettingWindow::OnCompleteButton() {
    // Without a usable microphone nothing is saved or resumed: the window stays open and the
    // popup, if there is one, appears.
    if (!CanUseMicrophone()) {
        if (IPopup* popup = _useMicrophonePopup.Get()) popup->Show();
        return;
    }
    IMicrophoneSetup* microphone = _microphoneLoudnessHandler.Get();
    // The window can be opened again during play, when the microphone may already be running.
    if (microphone && !microphone->IsMicrophoneActive()) microphone->StartMicrophone();
    SaveShowWindow();
    DisableView();
}

// A key never saved, or deleted by ClearSaves, reads as 0 and so counts as a first start.
bool SettingWindow::IsAlreadyOpen() const { return GetEngine().Prefs().GetInt(SaveSettingKey, 0) == 1; }

void SettingWindow::SaveShowWindow() { GetEngine().Prefs().SetInt(SaveSettingKey, 1); }

void SettingWindow::ClearSaves() { GetEngine().Prefs().DeleteKey(SaveSettingKey); }

void SettingWindow::PauseGame() {
    if (_pauseProvider) _pauseProvider->PauseGame();
}

void SettingWindow::UnPauseGame() {
    if (_pauseProvider) _pauseProvider->UnPauseGame();
}

bool SettingWindow::CanUseMicrophone() const {
    const IMicrophoneSetup* microphone = _microphoneLoudnessHandler.Get();
    // An empty handle counts as a microphone that cannot be used.
    return microphone && microphone->CanUseMicrophone();
}

}  // namespace hush
