/*
 * Presents one room backend as several named recording devices and lets faults be injected into
 * them. Each device is a shared record of flags: Inject changes the record, and a stream opened on
 * that device holds the same record and looks at it in its next Pull, so a fault reaches a running
 * recording without the backend tracking its streams. Plugging and unplugging also rebuild the
 * visible list and raise a flag that TakeDevicesChanged hands over once. Nothing here locks, so
 * injecting and pulling belong on one thread.
 */
#include "engine/microphone/SimulatedDevices.h"

#include <utility>

#include "engine/microphone/CaptureClip.h"

namespace hush::engine {

struct SimulatedMicrophoneDevices::Device {
    std::string Name;
    bool Plugged = true;
    bool Stalled = false;
    bool FailNext = false;
    // Raised at every unplugging: a recording opened before it stays gone after the device is plugged back.
    std::uint64_t Connection = 0;
};

namespace {

class SimulatedCaptureStream final : public ICaptureStream {
public:
    // The connection number is read through the _device member, because the parameter has been
    // moved from by then; this relies on _device being declared before _connection.
    SimulatedCaptureStream(std::shared_ptr<SimulatedMicrophoneDevices::Device> device,
                           std::unique_ptr<ICaptureStream> room, int frequency)
        : _device(std::move(device)),
          _room(std::move(room)),
          _connection(_device->Connection),
          _unheard(frequency, frequency, true) {}

    // Being gone is tested first, so a lost recording neither uses up a pending failure nor moves
    // the room on.
    bool Pull(float seconds, CaptureWriter& writer) override {
        if (IsGone()) return false;
        if (_device->FailNext) {
            // Cleared before the throw, so one injected failure costs exactly one pull. Recordings
            // of the same device share the flag, and the first to pull takes it.
            _device->FailNext = false;
            throw MicrophoneError("the device reported an error");
        }
        if (!_device->Stalled) return _room->Pull(seconds, writer);
        // The room goes on while the device is stuck: what it would have heard is dropped.
        CaptureWriter unheard(_unheard);
        return _room->Pull(seconds, unheard);
    }

    // Opened at connection 0, a recording is gone once unplugging makes it 1; plugging back
    // restores Plugged but leaves the 1, so it stays gone.
    [[nodiscard]] bool IsGone() const override { return !_device->Plugged || _device->Connection != _connection; }

private:
    std::shared_ptr<SimulatedMicrophoneDevices::Device> _device;
    std::unique_ptr<ICaptureStream> _room;
    std::uint64_t _connection;
    CaptureClip _unheard;
};

}  // namespace

std::optional<MicrophoneFault> ParseMicrophoneFault(std::string_view word) {
    if (word == "unplug") return MicrophoneFault::Unplug;
    if (word == "plug") return MicrophoneFault::Plug;
    if (word == "stall") return MicrophoneFault::Stall;
    if (word == "resume") return MicrophoneFault::Resume;
    if (word == "fail") return MicrophoneFault::Fail;
    return std::nullopt;
}

SimulatedMicrophoneDevices::SimulatedMicrophoneDevices(std::unique_ptr<IMicrophoneBackend> room,
                                                       std::vector<std::string> names)
    : _room(std::move(room)) {
    // Read from _room, since the parameter `room` is already empty here.
    if (names.empty()) names = _room->Devices();
    for (std::string& name : names) _devices.push_back(std::make_shared<Device>(Device{std::move(name)}));
    List();
}

SimulatedMicrophoneDevices::~SimulatedMicrophoneDevices() = default;

std::shared_ptr<SimulatedMicrophoneDevices::Device> SimulatedMicrophoneDevices::Find(std::string_view name) const {
    for (const auto& device : _devices) {
        if (device->Name == name) return device;
    }
    return nullptr;
}

// Rebuilt from _devices rather than edited, which keeps the order: with A, B, C, unplugging B
// leaves A, C, and plugging it back gives A, B, C again.
void SimulatedMicrophoneDevices::List() {
    _listed.clear();
    for (const auto& device : _devices) {
        if (device->Plugged) _listed.push_back(device->Name);
    }
}

std::unique_ptr<ICaptureStream> SimulatedMicrophoneDevices::Open(std::string_view name, int frequency) {
    std::shared_ptr<Device> device = Find(name);
    // The last condition also guards the front() below, which needs a room with at least one
    // device.
    if (!device || !device->Plugged || _room->Devices().empty()) {
        throw MicrophoneError("there is no recording device '" + std::string(name) + "'");
    }
    return std::make_unique<SimulatedCaptureStream>(device, _room->Open(_room->Devices().front(), frequency),
                                                    frequency);
}

// Reading clears the flag, so several changes between two calls are reported as one.
bool SimulatedMicrophoneDevices::TakeDevicesChanged() { return std::exchange(_changed, false); }

void SimulatedMicrophoneDevices::Inject(MicrophoneFault fault, std::string_view name) {
    const std::shared_ptr<Device> device = Find(name);
    const std::string quoted = "'" + std::string(name) + "'";
    // Plug is handled apart because it alone accepts an unknown or unplugged device; the other
    // faults need one that is plugged in.
    if (fault == MicrophoneFault::Plug) {
        if (device && device->Plugged)
            throw MicrophoneError("the recording device " + quoted + " is plugged in already");
        if (!device) {
            _devices.push_back(std::make_shared<Device>(Device{std::string(name)}));
        } else {
            device->Plugged = true;
            device->Stalled = false;
        }
        List();
        _changed = true;
        return;
    }
    if (!device || !device->Plugged) throw MicrophoneError("there is no recording device " + quoted + " plugged in");
    switch (fault) {
        case MicrophoneFault::Unplug:
            device->Plugged = false;
            ++device->Connection;
            List();
            _changed = true;
            break;
        case MicrophoneFault::Stall:
            device->Stalled = true;
            break;
        case MicrophoneFault::Resume:
            device->Stalled = false;
            break;
        case MicrophoneFault::Fail:
            device->FailNext = true;
            break;
        // Already returned above; the case only completes the list of enumerators.
        case MicrophoneFault::Plug:
            break;
    }
}

}  // namespace hush::engine
