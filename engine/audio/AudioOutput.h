#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace hush::engine {

// A sound card's output as the mix sees it: stereo float frames queued by the main thread, taken by the device
// at its own pace. Main thread only, except what the implementation's device thread does behind it.
class IAudioOutputDevice {
public:
    virtual ~IAudioOutputDevice() = default;

    // Opens the default output device for interleaved stereo float at `frequency` with `bufferFrames` per device
    // buffer. False, with the reason, when it cannot.
    virtual bool Open(int frequency, int bufferFrames, std::string& reason) = 0;
    virtual void Close() = 0;
    [[nodiscard]] virtual bool IsOpen() const = 0;
    // The device stopped on its own since it opened (it was unplugged).
    [[nodiscard]] virtual bool IsLost() const = 0;
    // Frames queued and not yet taken.
    [[nodiscard]] virtual std::size_t QueuedFrames() const = 0;
    // Queues whole frames; what does not fit is dropped.
    virtual void Queue(std::span<const float> stereo) = 0;
    // Frames per device buffer, as opened.
    [[nodiscard]] virtual int BufferFrames() const = 0;
    // Frames the device has taken from the queue since it opened (any thread; for measurements).
    [[nodiscard]] virtual std::uint64_t TakenFrames() const = 0;
};

// The default output device through SDL2 audio. The device's thread only reads a lock-free ring that the main
// thread fills (no lock, no allocation there); it plays silence when the ring runs dry.
[[nodiscard]] std::unique_ptr<IAudioOutputDevice> MakeSdlOutputDevice();

}  // namespace hush::engine
