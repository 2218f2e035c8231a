/*
 * Captures sound through SDL. The backend starts SDL's audio subsystem, lists the recording
 * devices and opens a stream for one of them. SDL calls OnAudio on its audio thread, which pushes
 * samples into the stream's ring; Pull empties the ring into the clip's writer on the caller's
 * thread. The ring and an atomic counter are the only state both threads change. Streams hold
 * references to the backend's counter and log, so they must end before the backend does.
 */
#include "engine/microphone/SdlMicrophone.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/DebugLog.h"
#include "engine/microphone/CaptureClip.h"
#include "engine/microphone/SampleRing.h"

namespace hush::engine {

namespace {

class SdlCaptureStream final : public ICaptureStream {
public:
    SdlCaptureStream(std::string_view device, bool openDefault, int frequency, const SdlMicrophoneOptions& options,
                     std::atomic<std::uint64_t>& delivered, DebugLog& log)
        : _ring(RingCapacity(frequency, options)), _delivered(delivered), _log(log), _name(device) {
        SDL_AudioSpec want{};
        want.freq = frequency;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        // The upper limit also keeps the value within Uint16.
        want.samples = static_cast<Uint16>(std::clamp(options.BufferSamples, 16, 8192));
        want.callback = &SdlCaptureStream::OnAudio;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No change allowed: SDL converts whatever the hardware gives to float mono at our frequency.
        _device = SDL_OpenAudioDevice(openDefault ? nullptr : _name.c_str(), 1, &want, &have, 0);
        // Throwing here skips the destructor, so no device with id 0 is ever closed.
        if (_device == 0) {
            throw MicrophoneError("the recording device '" + _name + "' cannot be opened: " + SDL_GetError());
        }
        // SDL opens a device paused; the callback starts only now, when every member it uses has
        // been set up.
        SDL_PauseAudioDevice(_device, 0);
    }

    // Closing waits for the audio thread to finish, so the ring outlives the last callback.
    ~SdlCaptureStream() override { SDL_CloseAudioDevice(_device); }

    bool Pull(float /*seconds*/, CaptureWriter& writer) override {
        // Read before the drain, so that samples queued when the device stopped still reach the
        // clip in the pull that reports the stop.
        const bool stopped = SDL_GetAudioDeviceStatus(_device) == SDL_AUDIO_STOPPED;
        _ring.Drain([&](std::span<const float> samples) { writer.Write(samples); });
        const std::uint64_t dropped = _ring.DroppedCount();
        // The ring's count only grows, so the flag limits this to one warning per stream, with the
        // number lost up to then.
        if (dropped > 0 && !_warnedDropped) {
            _warnedDropped = true;
            _log.LogWarning("Microphone: the game fell behind the recording device '" + _name + "' and " +
                            std::to_string(dropped) + " samples were lost");
        }
        return !stopped;
    }

    [[nodiscard]] bool IsGone() const override { return SDL_GetAudioDeviceStatus(_device) == SDL_AUDIO_STOPPED; }
    [[nodiscard]] bool DeliversInRealTime() const override { return true; }

private:
    // RingSeconds of 0 is raised to 0.05 s, which is 400 samples at 8,000 Hz; with BufferSamples
    // at 1,024 the four buffers win, giving 4,096. SampleRing then rounds up to a power of two.
    static std::size_t RingCapacity(int frequency, const SdlMicrophoneOptions& options) {
        const double seconds = std::clamp(static_cast<double>(options.RingSeconds), 0.05, 60.0);
        const auto samples = static_cast<std::size_t>(std::ceil(seconds * frequency));
        // At least four device buffers, whatever the seconds say.
        return std::max(samples, static_cast<std::size_t>(std::max(options.BufferSamples, 16)) * 4);
    }

    // The audio thread: only the ring and an atomic counter, no lock, no allocation.
    static void SDLCALL OnAudio(void* userdata, Uint8* stream, int length) {
        auto& self = *static_cast<SdlCaptureStream*>(userdata);
        // SDL gives the length in bytes: 4,096 bytes are 1,024 samples.
        const auto count = static_cast<std::size_t>(length) / sizeof(float);
        self._ring.Push(std::span<const float>(reinterpret_cast<const float*>(stream), count));
        // Samples that a full ring dropped are counted too. The release order comes after the
        // push, so a thread that reads the new count with acquire order also sees those samples
        // queued.
        self._delivered.fetch_add(count, std::memory_order_release);
    }

    SampleRing _ring;
    std::atomic<std::uint64_t>& _delivered;
    DebugLog& _log;
    std::string _name;
    SDL_AudioDeviceID _device = 0;
    bool _warnedDropped = false;
};

}  // namespace

SdlMicrophoneBackend::SdlMicrophoneBackend(DebugLog& log, SdlMicrophoneOptions options) : _log(log), _options(options) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        _log.LogWarning(std::string("Microphone: SDL audio cannot start, so there is no recording device: ") +
                        SDL_GetError());
        return;
    }
    // Must be set before RefreshDevices, which otherwise leaves the list empty.
    _available = true;
    RefreshDevices();
}

SdlMicrophoneBackend::~SdlMicrophoneBackend() {
    // The microphone ends every recording before it lets its backend go.
    if (_available) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMicrophoneBackend::RefreshDevices() {
    _devices.clear();
    if (!_available) return;
    const int count = SDL_GetNumAudioDevices(1);
    // -1: SDL cannot list the devices, but its default one can still be opened.
    if (count < 0) _devices.emplace_back(DefaultDeviceName);
    for (int i = 0; i < count; ++i) {
        // SDL owns the name, so the list keeps a copy; a device whose name cannot be read is left
        // out.
        if (const char* name = SDL_GetAudioDeviceName(i, 1)) _devices.emplace_back(name);
    }
}

std::unique_ptr<ICaptureStream> SdlMicrophoneBackend::Open(std::string_view device, int frequency) {
    if (!_available) throw MicrophoneError("SDL audio is not available");
    // DefaultDeviceName is the backend's own label for a list SDL could not give. The stream then
    // passes a null name, which SDL takes as its default recording device.
    const bool listedAsDefault =
        device == DefaultDeviceName && std::find(_devices.begin(), _devices.end(), DefaultDeviceName) != _devices.end();
    return std::make_unique<SdlCaptureStream>(device, listedAsDefault, frequency, _options, _delivered, _log);
}

}  // namespace hush::engine
