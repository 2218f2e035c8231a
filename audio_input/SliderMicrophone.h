#pragma once

#include <limits>

#include "core/IGameHandler.h"
#include "core/IPauseProvider.h"
#include "audio_input/MicrophoneLoudnessHandler.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// The on-screen loudness meter: shows each published value, turns red near the limit, and loses the game on a
// value above the noise limit while the game is not paused.
class SliderMicrophone final : public engine::Component {
public:
    // The noise limit, meter units: a value above it loses the game.
    static constexpr float ValueLose = 5.f;
    static void Register(engine::ComponentType& type);

    engine::Handle<engine::Image> _imageSlider;
    engine::Handle<engine::Slider> _secondSlider;

    void Initialize(MicrophoneLoudnessHandler& microphoneLoudnessHandler, IGameHandler& gameHandler,
                    IPauseProvider& pauseProvider);
    void SetSecondSlider();
    void OnChangeLoudness(float value);
    [[nodiscard]] bool IsPause() const { return _pauseProvider && _pauseProvider->IsPause(); }
    void RedState();
    void DefaultState();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void StartColorTween(engine::Color target, float seconds);

    engine::Slider* _slider = nullptr;
    MicrophoneLoudnessHandler* _microphoneLoudnessHandler = nullptr;
    float _valueLose = ValueLose;
    engine::Subscription _loudnessChanged;
    IGameHandler* _gameHandler = nullptr;
    IPauseProvider* _pauseProvider = nullptr;
    engine::TweenHandle _tween;
    // Where the latest tween of the bar's value ends; NaN before the first.
    float _valueTweenEnd = std::numeric_limits<float>::quiet_NaN();
};

}  // namespace hush
