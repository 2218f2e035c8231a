#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"

namespace hush::engine {

class AudioSystem;
class ComponentType;

// Plays a clip on its object through the engine's sound output (a voice of the mix). Playback advances in game
// time (the frame's scaled delta, times the pitch) through the AudioSystem, so a time scale of 0 holds every
// sound where it is. A source that is disabled, or whose object is deactivated or destroyed, stops; a source
// that plays on awake starts each time it becomes enabled.
//
// A 2D source (Spatial false) plays at its volume wherever it is; a 3D one is placed at its object's position
// and fades with the distance to the AudioListener: full volume within MinDistance, then MinDistance / distance,
// no quieter than at MaxDistance. Its gain is Volume times the gain of its mixer group (Output) and every group
// above it.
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
    // Playback speed and pitch together: 2 is an octave up and twice as fast.
    [[nodiscard]] float Pitch() const { return _pitch; }
    // Clamped to 0.01..3 (a NaN reads as 1).
    void SetPitch(float pitch);
    [[nodiscard]] bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    [[nodiscard]] bool PlayOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) { _playOnAwake = playOnAwake; }
    [[nodiscard]] bool Spatial() const { return _spatial; }
    void SetSpatial(bool spatial) { _spatial = spatial; }
    // Metres.
    [[nodiscard]] float MinDistance() const { return _minDistance; }
    [[nodiscard]] float MaxDistance() const { return _maxDistance; }
    // Each held to 0.01 and up, the maximum to at least the minimum.
    void SetDistances(float minDistance, float maxDistance);
    // The mixer group the source plays through, by name; an unknown name plays through "Master" (warned once).
    [[nodiscard]] const std::string& Output() const { return _output; }
    void SetOutput(std::string group) { _output = std::move(group); }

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
    float _pitch = 1.f;
    bool _loop = false;
    bool _playOnAwake = true;
    bool _spatial = false;
    float _minDistance = 1.f;
    float _maxDistance = 500.f;
    std::string _output = "Master";

    bool _playing = false;
    double _time = 0.0;
    // The engine's audio system, from the first Play on; _listed while it walks this source.
    AudioSystem* _system = nullptr;
    bool _listed = false;
    // The mix's voice for this source (0: none yet) and whether it must start again from _time.
    unsigned _voice = 0;
    bool _restart = false;
};

}  // namespace hush::engine
