/*
 * Keeps each source's playback clock and tells the AudioSystem when its voice must start or fall
 * silent; the sound itself is mixed elsewhere. Play rewinds the clock, asks for a restart and
 * lists the source with the system, whose Update then reads the fields, renders, and calls
 * Advance. Stop is reached by hand, by disabling, by a clip change or by the clip's end, and takes
 * the source off the list. The voice survives a Stop for the next Play and is given up in the
 * destructor.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioSystem.h"

namespace hush::engine {

void AudioSource::Register(ComponentType& type) {
    type.Field("Clip", &AudioSource::_clip);
    type.Field("Volume", &AudioSource::_volume).Range(0, 1);
    type.Field("Pitch", &AudioSource::_pitch).Range(0.01, 3);
    type.Field("Loop", &AudioSource::_loop);
    type.Field("PlayOnAwake", &AudioSource::_playOnAwake);
    type.Field("Spatial", &AudioSource::_spatial);
    type.Field("MinDistance", &AudioSource::_minDistance).Range(0.01, 1000);
    type.Field("MaxDistance", &AudioSource::_maxDistance).Range(0.01, 10000);
    type.Field("Output", &AudioSource::_output);
    type.Validate<AudioSource>([](const AudioSource& source) {
        if (source._maxDistance < source._minDistance) {
            throw FieldError("field 'MaxDistance' is " + std::to_string(source._maxDistance) +
                             ", below 'MinDistance' " + std::to_string(source._minDistance));
        }
    });
    // A button's click may play a sound from content (the UI's click).
    type.Method("Play", &AudioSource::Play);
    type.Method("Stop", &AudioSource::Stop);
    type.Observable<AudioSource>("playing", [](const AudioSource& source) { return source.IsPlaying(); });
}

AudioSource::~AudioSource() {
    if (_system) _system->Forget(*this);
}

void AudioSource::OnEnable() {
    if (_playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == _clip) return;
    Stop();
    _clip = std::move(clip);
}

// A NaN is tested first because std::clamp would let it through.
void AudioSource::SetVolume(float volume) { _volume = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f); }

void AudioSource::SetPitch(float pitch) { _pitch = std::isnan(pitch) ? 1.f : std::clamp(pitch, 0.01f, 3.f); }

void AudioSource::SetDistances(float minDistance, float maxDistance) {
    // The minimum is settled first, since the maximum is held against it: (5, 2) gives 5 and 5.
    _minDistance = std::isnan(minDistance) ? 1.f : std::max(minDistance, 0.01f);
    _maxDistance = std::isnan(maxDistance) ? _minDistance : std::max(maxDistance, _minDistance);
}

void AudioSource::Play() {
    if (!_clip) return;
    if (!IsActiveAndEnabled()) {
        GetEngine().Log().LogWarning("AudioSource on '" + Object().Path() +
                                     "': cannot play while the source is disabled or its object inactive");
        return;
    }
    _time = 0.0;
    _playing = true;
    // Without this a Play during playback would rewind the clock but not the voice.
    _restart = true;
    if (!_system) _system = &GetEngine().Audio();
    if (!_listed) {
        _listed = true;
        _system->Add(*this);
    }
}

void AudioSource::Stop() {
    _playing = false;
    _time = 0.0;
    _restart = false;
    if (_listed) {
        _listed = false;
        _system->Remove(*this);
    }
}

void AudioSource::Advance(float seconds) {
    const double length = _clip ? _clip->Length() : 0.0;
    if (seconds > 0.f) _time += static_cast<double>(seconds) * _pitch;
    if (_time < length) return;
    if (_loop && length > 0.0) {
        // The overshoot is kept: 2.05 s into a 2 s clip becomes 0.05 s. A clip of zero length goes
        // to Stop instead, as fmod by zero gives NaN.
        _time = std::fmod(_time, length);
    } else {
        Stop();
    }
}

}  // namespace hush::engine
