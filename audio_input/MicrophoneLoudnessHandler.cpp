/*
 * Turns raw microphone loudness into the meter value that listeners receive. Initialize must come
 * first: it supplies the MicrophoneLoudnessInfo used by the microphone calls and loads the stored
 * sensitivity. Each FixedUpdate then lets the info service a lost capture, reads the raw value,
 * scales and gates it, and raises the event. The sensitivity lives both in a field, used for
 * scaling, and in the preferences, which GetSensitivity reads afresh.
 */
#include "audio_input/MicrophoneLoudnessHandler.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Format.h"
#include "engine/Preferences.h"

namespace hush {

void MicrophoneLoudnessHandler::Register(engine::ComponentType& type) {
    type.Field("MaxValueView", &MicrophoneLoudnessHandler::MaxValueView);
    // The upper bound equals the default MaxValueView, so with that default the limit marker stays
    // on the scale.
    type.Field("LoseValue", &MicrophoneLoudnessHandler::LoseValue).Range(3.0, 10.0);
    type.Observable<MicrophoneLoudnessHandler>("Sensitivity", [](const MicrophoneLoudnessHandler& handler) {
        return handler._sensitivity;
    });
    type.Observable<MicrophoneLoudnessHandler>("Loudness", [](const MicrophoneLoudnessHandler& handler) {
        return handler._lastValue;
    });
}

void MicrophoneLoudnessHandler::Initialize(MicrophoneLoudnessInfo& microphoneLoudnessInfo) {
    _microphoneLoudnessInfo = &microphoneLoudnessInfo;
    _sensitivity = GetSaveSensitivity();
}

void MicrophoneLoudnessHandler::Start() {
    // Without the permission nothing is requested here; the capture then waits for
    // StartMicrophone, which may ask for it.
    if (_microphoneLoudnessInfo && _microphoneLoudnessInfo->CanUseMicrophone()) {
        _microphoneLoudnessInfo->MicrophoneToAudioClip();
    }
}

void MicrophoneLoudnessHandler::FixedUpdate() {
    if (!_microphoneLoudnessInfo) return;
    const float step = GetEngine().GetTime().DeltaTime();
    // Runs before the delay check, so that retries of a lost capture count every step's time.
    _microphoneLoudnessInfo->KeepCapturing(step);
    _fixedTime += step;
    if (_fixedTime < _delay) return;
    _fixedTime = 0.f;
    const float raw = _microphoneLoudnessInfo->GetLoudnessFromMicrophone();
    _lastRaw = raw;
    // With no subscribers _lastRaw still follows the microphone, while _lastValue keeps the last
    // published value.
    if (_onChangeLoudness.SubscriberCount() == 0) return;
    float value = raw * _sensitivity;
    // The gate applies after scaling, so a higher sensitivity lets quieter sounds through: raw
    // 0.02 at sensitivity 10 gives 0.2 and becomes 0, while at 20 it gives 0.4 and is published.
    if (value < _minLoudness) value = 0.f;
    _lastValue = value;
    _onChangeLoudness.Raise(value);
}

void MicrophoneLoudnessHandler::OnDestroy() {
    if (_microphoneLoudnessInfo) _microphoneLoudnessInfo->OnDestroy();
}

bool MicrophoneLoudnessHandler::CanUseMicrophone() const {
    return _microphoneLoudnessInfo && _microphoneLoudnessInfo->CanUseMicrophone();
}

bool MicrophoneLoudnessHandler::IsMicrophoneActive() const {
    return _microphoneLoudnessInfo && _microphoneLoudnessInfo->IsMicrophoneActive();
}

void MicrophoneLoudnessHandler::StartMicrophone() {
    if (_microphoneLoudnessInfo) _microphoneLoudnessInfo->TryStartMicrophone();
}

float MicrophoneLoudnessHandler::GetSensitivity() const { return GetSaveSensitivity(); }

void MicrophoneLoudnessHandler::ChangeSensitivity(float value) {
    // Stored without clamping, so the caller keeps the value within MinSensitivity and
    // MaxSensitivity; the field changes too, so the next step already scales by it.
    _sensitivity = value;
    SaveSensitivity(value);
}

void MicrophoneLoudnessHandler::SaveSensitivity(float value) {
    GetEngine().Prefs().SetFloat(SensetivityMicroKey, value);
}

float MicrophoneLoudnessHandler::GetSaveSensitivity() const {
    engine::Preferences& prefs = GetEngine().Prefs();
    if (!prefs.HasKey(SensetivityMicroKey)) return DefaultSensitivity;
    const float saved = prefs.GetFloat(SensetivityMicroKey, DefaultSensitivity);
    // A stored value that is not a number would freeze or flood the meter: treat it as never saved.
    if (!std::isfinite(saved)) {
        // Tested ahead of the range: NaN compares false with both bounds and would pass below as a
        // valid value.
        GetEngine().Log().LogWarning(std::string("The saved microphone sensitivity is not a finite number; using ") +
                                     "the default");
        return DefaultSensitivity;
    }
    // Only an edited or damaged store holds one outside the panel's range, and it would make the game unlosable
    // (-5, 1e-45) or lost at the first breath (3e38).
    if (saved < MinSensitivity || saved > MaxSensitivity) {
        // For example -5 becomes 0.1 and 3e38 becomes 100. The store is not rewritten here, so
        // each read warns until a new value is saved.
        const float clamped = std::clamp(saved, MinSensitivity, MaxSensitivity);
        GetEngine().Log().LogWarning("The saved microphone sensitivity " + engine::Format::ToString(saved) +
                                     " is outside " + engine::Format::ToString(MinSensitivity) + " to " +
                                     engine::Format::ToString(MaxSensitivity) + "; using " +
                                     engine::Format::ToString(clamped));
        return clamped;
    }
    return saved;
}

}  // namespace hush
