#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/microphone/IMicrophoneBackend.h"

namespace hush::engine {

class DebugLog;

struct SdlMicrophoneOptions {
    // Samples per device buffer, which is how often the audio thread hands samples over: 256 at 44.1 kHz is
    // 5.8 ms, the latency a buffer adds.
    int BufferSamples = 256;
    // Seconds of audio the ring between the audio thread and the game holds; the game drains it every physics
    // step, so this only matters when a frame stalls.
    float RingSeconds = 1.5f;
};

// The real recording devices through SDL2 capture: float mono at the recording's frequency. SDL's audio
// subsystem is initialised when the backend is made and shut down with it; if it cannot start, the backend
// lists no device (with a warning) and the game goes on without a microphone.
// The device's audio thread only pushes into a lock-free ring (no lock, no allocation); the main thread drains
// it into the clip when the microphone is pulled at the start of each physics step, so the clip and its
// position change only there and every reading within a step sees the same samples. A device that stops (it
// was unplugged: SDL reports it stopped) ends its recording; the window's event loop hands SDL's device-added and
// device-removed events to Microphone::OnDevicesChanged, so an unplugged device is noticed in that frame.
class SdlMicrophoneBackend final : public IMicrophoneBackend {
public:
    // Listed when SDL cannot enumerate the devices; opens SDL's default recording device.
    static constexpr std::string_view DefaultDeviceName = "Default recording device";

    explicit SdlMicrophoneBackend(DebugLog& log, SdlMicrophoneOptions options = {});
    ~SdlMicrophoneBackend() override;
    SdlMicrophoneBackend(const SdlMicrophoneBackend&) = delete;
    SdlMicrophoneBackend& operator=(const SdlMicrophoneBackend&) = delete;

    [[nodiscard]] const std::vector<std::string>& Devices() const override { return _devices; }
    [[nodiscard]] std::unique_ptr<ICaptureStream> Open(std::string_view device, int frequency) override;
    void RefreshDevices() override;

    // SDL's audio subsystem started.
    [[nodiscard]] bool IsAvailable() const { return _available; }
    [[nodiscard]] const SdlMicrophoneOptions& Options() const { return _options; }
    // Samples the audio threads of this backend's recordings have delivered so far (any thread; for
    // measurements).
    [[nodiscard]] std::uint64_t DeliveredSampleCount() const { return _delivered.load(std::memory_order_acquire); }

private:
    DebugLog& _log;
    SdlMicrophoneOptions _options;
    bool _available = false;
    std::vector<std::string> _devices;
    std::atomic<std::uint64_t> _delivered{0};
};

}  // namespace hush::engine
