#pragma once

#include "audio_input/MicrophoneLoudnessInfo.h"
#include "core/Pause.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// Stands over the game while the capture is lost (its device unplugged, failing or silent for more than a second):
// "The microphone was disconnected", above the devices to pick another. It holds the game's pause from the moment
// the loss is known, so a lost microphone never counts as silence (no clock runs) nor as a cry; no unpausing
// lifts the hold. Once the capture delivers again it says so and offers Continue, which lifts the hold (a game
// paused for another reason, a settings window or a loss, stays paused).
class MicrophoneLostPopup final : public engine::Component {
public:
    static constexpr const char* LostText = "The microphone was disconnected";
    static constexpr const char* BackText = "The microphone is back";
    static void Register(engine::ComponentType& type);

    engine::Handle<engine::Text> _message;
    engine::Handle<engine::Button> _continueButton;

    void Initialize(MicrophoneLoudnessInfo& microphoneLoudnessInfo, Pause& pause);
    void OnMicrophoneLost();
    void OnMicrophoneBack();
    void Continue();

private:
    void ShowContinue(bool shown) const;

    Pause* _pause = nullptr;
    engine::Subscription _lost;
    engine::Subscription _back;
    engine::Subscription _continueClicked;
};

}  // namespace hush
