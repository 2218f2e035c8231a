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
    static constexpr float MinSensitivity = 0.1f;
    static constexpr float MaxSensitivity = 100.f;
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
