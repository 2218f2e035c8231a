#include "audio_input/SliderMicrophone.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace hush {

void SliderMicrophone::Register(engine::ComponentType& type) {
    type.Field("_imageSlider", &SliderMicrophone::_imageSlider);
    type.Field("_secondSlider", &SliderMicrophone::_secondSlider);
    type.Observable<SliderMicrophone>("Red", [](const SliderMicrophone& meter) {
        const engine::Image* image = meter._imageSlider.Get();
        return image && image->Color.g < 0.5f;
    });
}

void SliderMicrophone::Initialize(MicrophoneLoudnessHandler& microphoneLoudnessHandler, IGameHandler& gameHandler,
                                  IPauseProvider& pauseProvider) {
    _microphoneLoudnessHandler = &microphoneLoudnessHandler;
    _gameHandler = &gameHandler;
    _pauseProvider = &pauseProvider;
    _slider = Object().GetComponent<engine::Slider>();
    if (_slider) _slider->MaxValue = _microphoneLoudnessHandler->MaxValueView;
    SetSecondSlider();
}

void SliderMicrophone::SetSecondSlider() {
    engine::Slider* marker = _secondSlider.Get();
    if (!marker || !_microphoneLoudnessHandler) return;
    marker->MaxValue = _microphoneLoudnessHandler->MaxValueView;
    marker->SetValue(_microphoneLoudnessHandler->LoseValue);
}

void SliderMicrophone::OnEnable() {
    if (!_microphoneLoudnessHandler) return;
    _loudnessChanged = _microphoneLoudnessHandler->OnChangeLoudness.Subscribe(this, &SliderMicrophone::OnChangeLoudness);
}

void SliderMicrophone::Start() {
    // Makes up the subscription when the handler arrived only after the enable step.
    if (!_loudnessChanged.IsConnected() && _microphoneLoudnessHandler) {
        _loudnessChanged = _microphoneLoudnessHandler->OnChangeLoudness.Subscribe(this, &SliderMicrophone::OnChangeLoudness);
    }
}

void SliderMicrophone::OnDisable() {
    _loudnessChanged.Reset();
}

void SliderMicrophone::OnChangeLoudness(float value) {
    if (value > _valueLose && !IsPause()) _gameHandler->LoseGame();
    if (value > _microphoneLoudnessHandler->LoseValue - 1.5f) {
        RedState();
    } else {
        DefaultState();
    }
    if (!_slider) return;
    engine::Slider* slider = _slider;
    // A steady room publishes the same value step after step: once the bar shows it and the latest tween heads
    // there too, one more tween from the value to itself would change nothing (every tween lasts as long as the
    // next, so the latest ends last and leaves the bar at its end).
    if (value == _valueTweenEnd && slider->GetValue() == value) return;
    // Earlier value tweens are left to run out: they overlap briefly.
    GetEngine().Tweens().To(
        slider->Watch(), [slider] { return slider->GetValue(); }, [slider](float next) { slider->SetValue(next); },
        value, 0.1f);
    _valueTweenEnd = value;
}

void SliderMicrophone::RedState() { StartColorTween(engine::Color::Red(), 0.3f); }

void SliderMicrophone::DefaultState() { StartColorTween(engine::Color::White(), 1.f); }

void SliderMicrophone::StartColorTween(engine::Color target, float seconds) {
    _tween.Kill();
    engine::Image* image = _imageSlider.Get();
    // Already there (the meter's colour is only ever this tween's): a tween to where it stands would only write
    // the same colour back on every frame.
    if (!image || image->Color == target) return;
    _tween = GetEngine().Tweens().To(
        image->Watch(), [image] { return image->Color; }, [image](engine::Color next) { image->Color = next; }, target,
        seconds);
}

}  // namespace hush
