#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"

namespace hush::engine {

class AudioSystem;
class ComponentType;

// Plays a clip on its object. Playback advances in game time (the frame's scaled delta) through the
// AudioSystem, so a time scale of 0 holds every sound where it is. A source that is disabled, or whose object
// is deactivated or destroyed, stops; a source that plays on awake starts each time it becomes enabled.
class AudioSource final : public Component {
public:
    static void Register(ComponentType& type);

    AudioSource() = default;
    ~AudioSource() override;

    void OnEnable() override;
    void OnDisable() override;

    [[nodiscard]] const std::shared_ptr<AudioClip>& Clip() const { return _clip; }
    // Stops what was playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    // Linear gain, 0..1.
    [[nodiscard]] float Volume() const { return _volume; }
    // Clamped to 0..1 (a NaN reads as 0).
    void SetVolume(float volume);
    [[nodiscard]] bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    [[nodiscard]] bool PlayOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) { _playOnAwake = playOnAwake; }

    // Plays the clip from its start, also when it is already playing. Without a clip it does nothing; on a
    // disabled source or an inactive object it logs a warning and does nothing.
    void Play();
    // Stops and rewinds: the next Play starts from 0.
    void Stop();
    [[nodiscard]] bool IsPlaying() const { return _playing; }
    // Seconds into the clip; 0 while stopped.
    [[nodiscard]] float Time() const { return static_cast<float>(_time); }

private:
    friend class AudioSystem;

    // Called by the AudioSystem once per frame with the frame's scaled delta while playing.
    void Advance(float seconds);

    std::shared_ptr<AudioClip> _clip;
    float _volume = 1.f;
    bool _loop = false;
    bool _playOnAwake = true;

    bool _playing = false;
    double _time = 0.0;
    AudioSystem* _system = nullptr;
};

}  // namespace hush::engine
