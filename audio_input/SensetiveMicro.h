#pragma once

#include "audio_input/MicrophoneLoudnessHandler.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// The sensitivity panel: a slider of the microphone's sensitivity, its label, and a try-fix button that retries
// the microphone start.
class SensetiveMicro final : public engine::Component {
public:
    // The slider's range: the sensitivities a player can choose.
    static constexpr float MinSensitivity = MicrophoneLoudnessHandler::MinSensitivity;
    static constexpr float MaxSensitivity = MicrophoneLoudnessHandler::MaxSensitivity;
    static void Register(engine::ComponentType& type);

    engine::Handle<engine::Slider> _slider;
    engine::Handle<engine::Button> _buttonTryFix;
    engine::Handle<engine::Text> _value;

    void Initialize(MicrophoneLoudnessHandler& microphoneLoudnessHandler);
    void OnChangeValue(float value);
    void OnTryFixButton();

    void OnEnable() override;
    void OnDisable() override;

private:
    MicrophoneLoudnessHandler* _microphoneLoudnessHandler = nullptr;
    engine::Subscription _sliderChanged;
    engine::Subscription _tryFixClicked;
};

}  // namespace hush
