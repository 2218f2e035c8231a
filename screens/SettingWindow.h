#pragma once

#include "core/IGameHandler.h"
#include "core/IMicrophoneSetup.h"
#include "core/IPauseProvider.h"
#include "core/IPopup.h"
#include "core/ISettingWindow.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"

namespace hush::engine {
class ComponentType;
class SceneObject;
}  // namespace hush::engine

namespace hush {

// The settings window in front of every game: it pauses the game at every start of the scene, opens itself at the
// first start and whenever the microphone permission is missing, and its complete button starts play once the
// microphone is usable.
class SettingWindow final : public engine::Component, public ISettingWindow {
public:
    static constexpr const char* SaveSettingKey = "save_setting";
    static void Register(engine::ComponentType& type);

    engine::Handle<IPopup> _useMicrophonePopup;
    engine::Handle<engine::SceneObject> _windowSetting;
    // Shown and hidden with the window: the full-screen dimming under it that keeps the HUD and the scene from
    // reading through, and takes the presses meant for them. Optional.
    engine::Handle<engine::SceneObject> _windowBackdrop;
    engine::Handle<engine::Button> _buttonComplete;
    engine::Handle<IMicrophoneSetup> _microphoneLoudnessHandler;

    [[nodiscard]] engine::Sink<> OnEnableSetting() override { return engine::Sink(_onEnableSetting); }
    [[nodiscard]] engine::Sink<> OnDisableSetting() override { return engine::Sink(_onDisableSetting); }

    void Initialize(IPauseProvider& pauseProvider, IGameHandler& gameHandler);
    void EnableView();
    void DisableView();
    void OnCompleteButton();
    [[nodiscard]] bool IsAlreadyOpen() const;
    void SaveShowWindow();
    void ClearSaves();
    void PauseGame();
    void UnPauseGame();

    void Start() override;
    void OnDestroy() override;

private:
    engine::Event<> _onEnableSetting;
    engine::Event<> _onDisableSetting;
    engine::Subscription _completeClicked;
    engine::Subscription _restartWithSetting;
    [[nodiscard]] bool CanUseMicrophone() const;
    void SetShown(bool shown);

    IPauseProvider* _pauseProvider = nullptr;
    IGameHandler* _gameHandler = nullptr;
};

}  // namespace hush
