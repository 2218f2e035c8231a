#include "screens/SettingWindow.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/SceneObject.h"

namespace hush {

void SettingWindow::Register(engine::ComponentType& type) {
    type.Field("_useMicrophonePopup", &SettingWindow::_useMicrophonePopup);
    type.Field("_windowSetting", &SettingWindow::_windowSetting);
    type.Field("_buttonComplete", &SettingWindow::_buttonComplete);
    type.Field("_microphoneLoudnessHandler", &SettingWindow::_microphoneLoudnessHandler);
    type.Method("EnableView", &SettingWindow::EnableView);
    type.Observable<SettingWindow>("IsOpen", [](const SettingWindow& window) {
        const engine::SceneObject* panel = window._windowSetting.Get();
        return panel && panel->ActiveSelf();
    });
}

void SettingWindow::Initialize(IPauseProvider& pauseProvider, IGameHandler& gameHandler) {
    _pauseProvider = &pauseProvider;
    _gameHandler = &gameHandler;
}

void SettingWindow::Start() {
    if (!IsAlreadyOpen() || !CanUseMicrophone()) EnableView();
    if (engine::Button* button = _buttonComplete.Get()) button->OnClick.Add(this, &SettingWindow::OnCompleteButton);
    if (_gameHandler) _gameHandler->OnRestarGameWithSetting().Add(this, &SettingWindow::ClearSaves);
    // Every start of the scene is paused, whether or not the window opened: play begins with the complete button.
    PauseGame();
}

void SettingWindow::OnDestroy() {
    if (_gameHandler) _gameHandler->OnRestarGameWithSetting().Remove(this, &SettingWindow::ClearSaves);
    if (engine::Button* button = _buttonComplete.Get()) button->OnClick.Remove(this, &SettingWindow::OnCompleteButton);
}

void SettingWindow::EnableView() {
    PauseGame();
    if (OnEnableSetting.SubscriberCount() > 0) OnEnableSetting.Raise();
    if (engine::SceneObject* panel = _windowSetting.Get()) panel->SetActive(true);
}

void SettingWindow::DisableView() {
    UnPauseGame();
    if (OnDisableSetting.SubscriberCount() > 0) OnDisableSetting.Raise();
    if (engine::SceneObject* panel = _windowSetting.Get()) panel->SetActive(false);
}

void SettingWindow::OnCompleteButton() {
    if (!CanUseMicrophone()) {
        if (UseMicrophonePopup* popup = _useMicrophonePopup.Get()) popup->Show();
        return;
    }
    MicrophoneLoudnessInfo* info = Info();
    if (!info || !info->IsMicrophoneActive()) {
        if (MicrophoneLoudnessHandler* handler = _microphoneLoudnessHandler.Get()) handler->StartMicrophone();
    }
    SaveShowWindow();
    DisableView();
}

bool SettingWindow::IsAlreadyOpen() const { return GetEngine().Prefs().GetInt(SaveSettingKey, 0) == 1; }

void SettingWindow::SaveShowWindow() { GetEngine().Prefs().SetInt(SaveSettingKey, 1); }

void SettingWindow::ClearSaves() { GetEngine().Prefs().DeleteKey(SaveSettingKey); }

void SettingWindow::PauseGame() {
    if (_pauseProvider) _pauseProvider->PauseGame();
}

void SettingWindow::UnPauseGame() {
    if (_pauseProvider) _pauseProvider->UnPauseGame();
}

MicrophoneLoudnessInfo* SettingWindow::Info() const {
    const MicrophoneLoudnessHandler* handler = _microphoneLoudnessHandler.Get();
    return handler ? handler->Info() : nullptr;
}

bool SettingWindow::CanUseMicrophone() const {
    const MicrophoneLoudnessInfo* info = Info();
    return info && info->CanUseMicrophone();
}

}  // namespace hush
