#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "engine/ComponentList.h"
#include "engine/Event.h"

namespace hush::engine {

class AudioListener;
class AudioMixer;
class AudioSource;
class DebugLog;
class IAudioOutputDevice;

// The sound output: every playing AudioSource is a voice of an OpenAL Soft mix (3D placement, distance fade,
// HRTF when asked) rendered by the engine itself in blocks of 10 ms, through OpenAL's loopback device, and
// handed to where the output goes:
//   nothing    (the start): no mix is made at all, only the sources' playback positions move;
//   a file     (--audio-out): the mix of each frame's game time, written as it is rendered;
//   a device   (the sound card, SDL2): as much as keeps the device a frame and a buffer ahead, and no more.
// Each rendered block is also raised as MixRendered (mixed down to mono), which the echo canceller takes as
// its reference. Once per frame, after the tweens and before the late hooks. Main thread only.
class AudioSystem {
public:
    static constexpr int Frequency = 44'100;
    static constexpr int BlockFrames = Frequency / 100;
    static constexpr int DefaultDeviceBufferFrames = 256;

    AudioSystem(DebugLog& log, const AudioMixer& mixer);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // `seconds` is the frame's scaled delta, `realSeconds` its unscaled one. The sources' state is handed to the
    // mix, the frame's sound is rendered, then the playback positions move on. A source started during the walk
    // sounds from this frame.
    void Update(float seconds, float realSeconds);

    [[nodiscard]] std::size_t PlayingCount() const { return _sources.Size(); }

    // Stops rendering; the mix is let go.
    void OutputToNothing();
    // Renders the mix in game time into a sound file (16-bit stereo WAV at Frequency, or FLAC/Ogg by extension).
    // Throws SoundFileError when the file cannot be made.
    void OutputToFile(const std::filesystem::path& path);
    // Renders for an output device. One that cannot open logs why, once, and the game goes on silent while the
    // device is tried again every 2 s of real time; one that stops (unplugged) logs it and is reopened the same
    // way, so the default device is picked up again when one comes back.
    void OutputToDevice(std::unique_ptr<IAudioOutputDevice> device, int bufferFrames = DefaultDeviceBufferFrames);
    // For the window's event loop: SDL reported an output device removed.
    void OnOutputDeviceRemoved();
    [[nodiscard]] bool IsRendering() const;
    // The device as opened; null without one.
    [[nodiscard]] const IAudioOutputDevice* Device() const { return _device.get(); }

    // Head-related transfer functions for headphones: 3D sources placed around the listener's head.
    void SetHrtf(bool on);
    // Whether the mix renders with HRTF now (false while nothing is rendered).
    [[nodiscard]] bool IsHrtfOn() const;
    [[nodiscard]] bool HrtfRequested() const { return _hrtfRequested; }

    // Frames rendered since the output started.
    [[nodiscard]] std::uint64_t RenderedFrames() const { return _renderedFrames; }
    // How long a rendered frame waits before the device plays it, in frames: what is queued plus a device
    // buffer; 0 for a file.
    [[nodiscard]] int OutputLatencyFrames() const { return _latencyFrames; }

    // Each rendered block, mono at Frequency, and the output latency in frames at that moment.
    Event<std::span<const float>, int> MixRendered;

private:
    friend class AudioSource;
    friend class AudioListener;
    struct Mix;

    void Add(AudioSource& source) { _sources.Add(source); }
    // The source stopped: its voice falls silent at once.
    void Remove(AudioSource& source);
    // The source is going away: its voice too.
    void Forget(AudioSource& source);
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);

    bool StartMix();
    void SyncVoices();
    void RenderBlock(bool silent);
    void RenderForFile(float seconds);
    void RenderForDevice(float seconds, float realSeconds);

    DebugLog& _log;
    const AudioMixer& _mixer;
    ComponentList<AudioSource> _sources;
    std::vector<AudioListener*> _listeners;
    // Sources that hold a voice of the mix, playing or not.
    std::vector<AudioSource*> _voiced;
    std::unique_ptr<Mix> _mix;
    bool _hrtfRequested = false;

    struct FileOutput;
    std::unique_ptr<FileOutput> _file;
    std::unique_ptr<IAudioOutputDevice> _device;
    int _deviceBufferFrames = DefaultDeviceBufferFrames;
    bool _deviceFailureLogged = false;
    double _reopenIn = 0.0;

    std::uint64_t _renderedFrames = 0;
    int _latencyFrames = 0;
    std::vector<float> _stereo;
    std::vector<float> _mono;
};

}  // namespace hush::engine
