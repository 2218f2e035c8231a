#pragma once

#include "audio_input/MicrophoneLoudnessHandler.h"
#include "audio_input/UseMicrophonePopup.h"
#include "core/IGameHandler.h"
#include "core/IPauseProvider.h"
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
class SettingWindow final : public engine::Component {
public:
    static constexpr const char* SaveSettingKey = "save_setting";
    static void Register(engine::ComponentType& type);

    engine::Handle<UseMicrophonePopup> _useMicrophonePopup;
    engine::Handle<engine::SceneObject> _windowSetting;
    engine::Handle<engine::Button> _buttonComplete;
    engine::Handle<MicrophoneLoudnessHandler> _microphoneLoudnessHandler;

    engine::Event<> OnEnableSetting;
    engine::Event<> OnDisableSetting;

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
    [[nodiscard]] MicrophoneLoudnessInfo* Info() const;
    [[nodiscard]] bool CanUseMicrophone() const;

    IPauseProvider* _pauseProvider = nullptr;
    IGameHandler* _gameHandler = nullptr;
};

}  // namespace hush
