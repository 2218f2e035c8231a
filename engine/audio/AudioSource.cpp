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
    type.Field("Loop", &AudioSource::_loop);
    type.Field("PlayOnAwake", &AudioSource::_playOnAwake);
    // A button's click may play a sound from content.
    type.Method("Play", &AudioSource::Play);
    type.Observable<AudioSource>("playing", [](const AudioSource& source) { return source.IsPlaying(); });
}

AudioSource::~AudioSource() {
    if (_system) _system->Remove(*this);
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

void AudioSource::SetVolume(float volume) { _volume = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f); }

void AudioSource::Play() {
    if (!_clip) return;
    if (!IsActiveAndEnabled()) {
        GetEngine().Log().LogWarning("AudioSource on '" + Object().Path() +
                                     "': cannot play while the source is disabled or its object inactive");
        return;
    }
    _time = 0.0;
    _playing = true;
    if (!_system) {
        _system = &GetEngine().Audio();
        _system->Add(*this);
    }
}

void AudioSource::Stop() {
    _playing = false;
    _time = 0.0;
    if (_system) {
        _system->Remove(*this);
        _system = nullptr;
    }
}

void AudioSource::Advance(float seconds) {
    const double length = _clip ? _clip->Length() : 0.0;
    if (seconds > 0.f) _time += seconds;
    if (_time < length) return;
    if (_loop && length > 0.0) {
        _time = std::fmod(_time, length);
    } else {
        Stop();
    }
}

}  // namespace hush::engine
