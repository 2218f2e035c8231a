/*
 * Plays the mix's stereo floats through an SDL audio device, with a sample ring between two
 * threads. The main thread opens, closes and fills the ring through Queue; SDL's thread empties it
 * in OnAudio and counts the frames taken. The ring holds single floats while the interface speaks
 * of frames, so counts are halved on the way out. Open begins with Close, so each opening starts
 * with an empty ring.
 */
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>

#include "engine/audio/AudioOutput.h"
#include "engine/microphone/SampleRing.h"

namespace hush::engine {

namespace {

// Stereo frames for more than the mix ever keeps queued (a frame of 0.1 s, the largest device buffer, a block).
constexpr std::size_t RingSamples = 2 * 16'384;

class SdlOutputDevice final : public IAudioOutputDevice {
public:
    SdlOutputDevice() : _ring(RingSamples) { _sdl = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }
    ~SdlOutputDevice() override {
        Close();
        // Quit only if the constructor's start succeeded, as SDL counts the users of a subsystem.
        if (_sdl) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(int frequency, int bufferFrames, std::string& reason) override {
        Close();
        if (!_sdl) {
            reason = std::string("SDL audio cannot start: ") + SDL_GetError();
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = frequency;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(std::clamp(bufferFrames, 16, 8192));
        want.callback = &SdlOutputDevice::OnAudio;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No change allowed: SDL converts our float stereo to whatever the hardware takes.
        _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (_device == 0) {
            reason = SDL_GetError();
            return false;
        }
        _bufferFrames = have.samples;
        // SDL opens a device paused, so no callback can add to the counter before it is reset; the
        // next line lets them begin.
        _taken.store(0, std::memory_order_relaxed);
        SDL_PauseAudioDevice(_device, 0);
        return true;
    }

    void Close() override {
        if (_device == 0) return;
        // Closing waits for the device thread, so the ring outlives the last callback.
        SDL_CloseAudioDevice(_device);
        _device = 0;
        // What is left would otherwise be heard at the next opening. Popping on this thread is
        // allowed only because the device thread, the usual reader, has ended.
        std::array<float, 512> discard{};
        while (_ring.Pop(discard) > 0) {
        }
    }

    [[nodiscard]] bool IsOpen() const override { return _device != 0; }
    [[nodiscard]] bool IsLost() const override {
        return _device != 0 && SDL_GetAudioDeviceStatus(_device) == SDL_AUDIO_STOPPED;
    }
    [[nodiscard]] std::size_t QueuedFrames() const override { return _ring.QueuedCount() / 2; }
    void Queue(std::span<const float> stereo) override {
        // An odd trailing float is cut off, 883 becoming 882, since it would swap left and right
        // for what follows.
        if (_device != 0) (void)_ring.Push(stereo.first(stereo.size() / 2 * 2));
    }
    [[nodiscard]] int BufferFrames() const override { return _bufferFrames; }
    [[nodiscard]] std::uint64_t TakenFrames() const override { return _taken.load(std::memory_order_acquire); }

private:
    // The device thread: only the ring and an atomic counter.
    static void SDLCALL OnAudio(void* userdata, Uint8* stream, int length) {
        auto& self = *static_cast<SdlOutputDevice*>(userdata);
        const std::span<float> out(reinterpret_cast<float*>(stream), static_cast<std::size_t>(length) / sizeof(float));
        const std::size_t got = self._ring.Pop(out);
        // SDL expects the whole buffer to be written: if 512 floats are asked for and 300 come,
        // the other 212 are zeroed and 150 frames are counted.
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), 0.f);
        self._taken.fetch_add(got / 2, std::memory_order_release);
    }

    SampleRing _ring;
    bool _sdl = false;
    SDL_AudioDeviceID _device = 0;
    int _bufferFrames = 0;
    std::atomic<std::uint64_t> _taken{0};
};

}  // namespace

std::unique_ptr<IAudioOutputDevice> MakeSdlOutputDevice() { return std::make_unique<SdlOutputDevice>(); }

}  // namespace hush::engine
