#pragma once

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hush::engine {

class CaptureWriter;

// A microphone set-up that cannot be used (a bad --mic value, a file that is not a WAV we read) or a recording
// device that refuses to open. The message says what is wrong and what is accepted.
class MicrophoneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One recording in progress on one device. The microphone pulls it once per physics step, on the main thread.
class ICaptureStream {
public:
    virtual ~ICaptureStream() = default;

    // Writes the samples that belong to the coming `seconds` of game time (a signal paced by the game), or
    // everything the device delivered since the previous pull (a real device). Returns false once the device
    // is gone; throws MicrophoneError when the device reports an error. Either way the microphone then ends the
    // recording.
    virtual bool Pull(float seconds, CaptureWriter& writer) = 0;

    // Whether the device has gone (unplugged), asked between pulls when the device list changes.
    [[nodiscard]] virtual bool IsGone() const { return false; }
    // A real device delivers on its own clock, so a recording that hears nothing from it is timed in real time;
    // a signal paced by game time is timed in game time.
    [[nodiscard]] virtual bool DeliversInRealTime() const { return false; }
};

class MicrophoneFaults;

// Where recordings come from: the recording devices and how one opens.
class IMicrophoneBackend {
public:
    virtual ~IMicrophoneBackend() = default;

    // The recording devices, by name; the first is the default. Stable between calls: the list changes only in
    // RefreshDevices, never while a caller walks it.
    [[nodiscard]] virtual const std::vector<std::string>& Devices() const = 0;

    // Opens a recording on one of Devices() at `frequency` samples per second, mono. Throws MicrophoneError
    // when the device cannot be opened.
    [[nodiscard]] virtual std::unique_ptr<ICaptureStream> Open(std::string_view device, int frequency) = 0;

    // Once per physics step, after the recordings were pulled: a backend with its own clock moves it on.
    virtual void Advance(float /*seconds*/) {}

    // Reads the device list again (a device was plugged in or out).
    virtual void RefreshDevices() {}
    // Whether the backend itself saw devices come or go since the last call; the microphone asks at the start of
    // every frame. Real devices are reported by the window's event loop instead (Microphone::OnDevicesChanged).
    [[nodiscard]] virtual bool TakeDevicesChanged() { return false; }
    // The simulated devices' faults (a device unplugged, stalled, failing), or null for real devices.
    [[nodiscard]] virtual MicrophoneFaults* Faults() { return nullptr; }

    // A block of the game's sound as it was rendered for the speakers, mono at `frequency`: a backend that
    // stands for a room (the loopback) hears it.
    virtual void HearOutput(std::span<const float> /*mono*/, int /*frequency*/) {}
};

// No recording device at all.
class NullMicrophoneBackend final : public IMicrophoneBackend {
public:
    [[nodiscard]] const std::vector<std::string>& Devices() const override { return _devices; }
    [[nodiscard]] std::unique_ptr<ICaptureStream> Open(std::string_view device, int) override {
        throw MicrophoneError("there is no recording device '" + std::string(device) + "'");
    }

private:
    std::vector<std::string> _devices;
};

}  // namespace hush::engine
