#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/microphone/IMicrophoneBackend.h"

namespace hush::engine {

// What can happen to a simulated recording device.
enum class MicrophoneFault {
    // It leaves the list; its recordings are gone (as SDL reports an unplugged device).
    Unplug,
    // It joins the list (back where it was listed at the start, or after the others when it is new).
    Plug,
    // Its recordings deliver nothing from now on, while the room goes on.
    Stall,
    // A stalled device delivers again (a recording it lost meanwhile stays lost).
    Resume,
    // The next pull of its recording reports an error.
    Fail,
};

// "unplug", "plug", "stall", "resume", "fail".
[[nodiscard]] std::optional<MicrophoneFault> ParseMicrophoneFault(std::string_view word);

// The fault injection of a simulated microphone: the headless stand-in for a player who unplugs a headset.
class MicrophoneFaults {
public:
    virtual ~MicrophoneFaults() = default;
    // Throws MicrophoneError when the fault does not fit the device (unplugging one that is not plugged in,
    // plugging one that is, stalling, resuming or failing one that is not listed); the message names it.
    virtual void Inject(MicrophoneFault fault, std::string_view device) = 0;
};

// Recording devices that all hear one room: a backend paced by game time (a file, a synthetic signal, the
// loopback), listed under the given names, each of which can be unplugged, plugged back, stalled or made to fail.
// Plugging and unplugging are noticed by the microphone at the start of the next frame (TakeDevicesChanged), as a
// window's event loop notices SDL's device events. Main thread only.
class SimulatedMicrophoneDevices final : public IMicrophoneBackend, public MicrophoneFaults {
public:
    // `names` empty: the room's own device names. The room opens its first device for every recording.
    SimulatedMicrophoneDevices(std::unique_ptr<IMicrophoneBackend> room, std::vector<std::string> names);
    ~SimulatedMicrophoneDevices() override;

    [[nodiscard]] const std::vector<std::string>& Devices() const override { return _listed; }
    [[nodiscard]] std::unique_ptr<ICaptureStream> Open(std::string_view device, int frequency) override;
    void Advance(float seconds) override { _room->Advance(seconds); }
    void HearOutput(std::span<const float> mono, int frequency) override { _room->HearOutput(mono, frequency); }
    [[nodiscard]] bool TakeDevicesChanged() override;
    [[nodiscard]] MicrophoneFaults* Faults() override { return this; }

    void Inject(MicrophoneFault fault, std::string_view device) override;

    [[nodiscard]] IMicrophoneBackend& Room() const { return *_room; }

    struct Device;

private:
    [[nodiscard]] std::shared_ptr<Device> Find(std::string_view name) const;
    void List();

    std::unique_ptr<IMicrophoneBackend> _room;
    // Every device ever listed, in the order of the list; unplugged ones stay here, unlisted.
    std::vector<std::shared_ptr<Device>> _devices;
    std::vector<std::string> _listed;
    bool _changed = false;
};

}  // namespace hush::engine
