#pragma once

#include "audio_input/MicrophoneLoudnessInfo.h"
#include "core/IMicrophoneSetup.h"
#include "engine/Component.h"
#include "engine/Event.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// The scene's loudness sampler: reads the raw loudness on every physics step, paused or not, scales it by the
// player's sensitivity, gates small values and publishes the result in meter units.
class MicrophoneLoudnessHandler final : public engine::Component, public IMicrophoneSetup {
public:
    static constexpr const char* SensetivityMicroKey = "sensetivity_micro";
    static constexpr float DefaultSensitivity = 10.f;
    // What the sensitivity panel lets a player choose, so every value the game saves lies within.
    static constexpr float MinSensitivity = 0.1f;
    static constexpr float MaxSensitivity = 100.f;
    static void Register(engine::ComponentType& type);

    // Full scale of the meter; stored with the scene, not shown in its editor.
    float MaxValueView = 10.f;
    // Where the limit marker stands; the red warning starts 1.5 below it.
    float LoseValue = 7.5f;

    engine::Sink<float> OnChangeLoudness{_onChangeLoudness};

    void Initialize(MicrophoneLoudnessInfo& microphoneLoudnessInfo);

    void StartMicrophone() override;
    [[nodiscard]] bool CanUseMicrophone() const override;
    [[nodiscard]] bool IsMicrophoneActive() const override;
    [[nodiscard]] float GetSensitivity() const;
    void ChangeSensitivity(float value);
    void SaveSensitivity(float value);
    [[nodiscard]] float GetSaveSensitivity() const;

    [[nodiscard]] MicrophoneLoudnessInfo* Info() const { return _microphoneLoudnessInfo; }
    // The raw loudness of the latest step, published or not; the sensitivity it is scaled by now.
    [[nodiscard]] float LastRawLoudness() const { return _lastRaw; }
    [[nodiscard]] float Sensitivity() const { return _sensitivity; }
    // The latest published value, meter units.
    [[nodiscard]] float LastValue() const { return _lastValue; }

    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    engine::Event<float> _onChangeLoudness;
    MicrophoneLoudnessInfo* _microphoneLoudnessInfo = nullptr;
    float _sensitivity = DefaultSensitivity;
    float _delay = 0.f;
    float _fixedTime = 0.f;
    float _minLoudness = 0.25f;
    float _lastValue = 0.f;
    float _lastRaw = 0.f;
};

}  // namespace hush
