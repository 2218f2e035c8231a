/*
 * Connects the sensitivity slider and the fix button to the loudness handler. Initialize loads the
 * stored sensitivity into the slider and label; from then on each slider change passes through
 * OnChangeValue, which updates the label and has the handler apply and save the value. The
 * subscriptions last only while the component is enabled.
 */
#include "audio_input/SensetiveMicro.h"

#include "engine/ComponentRegistry.h"

namespace hush {

void SensetiveMicro::Register(engine::ComponentType& type) {
    type.Field("_slider", &SensetiveMicro::_slider);
    type.Field("_buttonTryFix", &SensetiveMicro::_buttonTryFix);
    type.Field("_value", &SensetiveMicro::_value);
}

void SensetiveMicro::Initialize(MicrophoneLoudnessHandler& microphoneLoudnessHandler) {
    _microphoneLoudnessHandler = &microphoneLoudnessHandler;
    const float saved = _microphoneLoudnessHandler->GetSensitivity();
    if (engine::Slider* slider = _slider.Get()) {
        slider->MinValue = MinSensitivity;
        slider->MaxValue = MaxSensitivity;
        // Quietly: the panel applies the value itself right after, once.
        slider->SetValueWithoutNotify(saved);
    }
    // Also writes the value back, so a default or clamped sensitivity replaces whatever was
    // stored.
    OnChangeValue(saved);
}

void SensetiveMicro::OnChangeValue(float value) {
    if (engine::Text* label = _value.Get()) label->SetComposedText("{0:F2}%", value);
    // Before Initialize a slider change only updates the label.
    if (_microphoneLoudnessHandler) _microphoneLoudnessHandler->ChangeSensitivity(value);
}

void SensetiveMicro::OnTryFixButton() {
    if (_microphoneLoudnessHandler) _microphoneLoudnessHandler->StartMicrophone();
}

void SensetiveMicro::OnEnable() {
    if (engine::Slider* slider = _slider.Get()) {
        _sliderChanged = slider->OnValueChanged.Subscribe([this](float value) { OnChangeValue(value); });
    }
    if (engine::Button* button = _buttonTryFix.Get()) {
        _tryFixClicked = button->OnClick.Subscribe([this] { OnTryFixButton(); });
    }
}

void SensetiveMicro::OnDisable() {
    // Both callbacks capture this; OnEnable subscribes them anew.
    _sliderChanged.Reset();
    _tryFixClicked.Reset();
}

}  // namespace hush
