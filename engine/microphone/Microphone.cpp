/*
 * Keeps a list of running recordings, each tying an open capture stream to the clip it fills, and
 * moves samples from one to the other once per physics step. Advance pulls every stream, through
 * the echo canceller when there is one. A recording that ends during the pass only has its stream
 * reset; that null stream marks it for EndFinished, which erases it and then raises RecordingLost
 * if it was lost. OnDevicesChanged ends recordings by the same two steps. End, EndAll and a full
 * clip raise nothing.
 */
#include "engine/microphone/Microphone.h"

#include <algorithm>
#include <chrono>

#include "engine/DebugLog.h"
#include "engine/microphone/EchoCanceller.h"

namespace hush::engine {

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Microphone::Microphone(DebugLog& log)
    : _log(log), _realClock(&SteadySeconds), _backend(std::make_unique<NullMicrophoneBackend>()) {}

// Defined here because the header only declares EchoCanceller, and destroying a recording's
// canceller needs the complete type.
Microphone::~Microphone() { EndAll(); }

void Microphone::SetBackend(std::unique_ptr<IMicrophoneBackend> backend) {
    // The open streams came from the old backend, so they go before it is replaced.
    EndAll();
    _backend = backend ? std::move(backend) : std::make_unique<NullMicrophoneBackend>();
}

void Microphone::EndAll() { _recordings.clear(); }

// The result views either the argument or the backend's list, so it must not be kept across a
// refresh of that list. It is empty only when no name was given and no device, or a nameless one,
// comes first.
std::string_view Microphone::Resolve(std::string_view device) const {
    if (!device.empty()) return device;
    const std::vector<std::string>& devices = Devices();
    return devices.empty() ? std::string_view() : std::string_view(devices.front());
}

const Microphone::Recording* Microphone::Find(std::string_view device) const {
    const std::string_view name = Resolve(device);
    if (name.empty()) return nullptr;
    for (const Recording& recording : _recordings) {
        if (recording.Device == name) return &recording;
    }
    return nullptr;
}

std::shared_ptr<CaptureClip> Microphone::Start(std::string_view device, bool loop, int lengthSeconds, int frequency) {
    DebugLog& log = _log;
    const std::vector<std::string>& devices = Devices();
    const std::string name(Resolve(device));
    if (name.empty()) {
        log.LogWarning("Microphone: cannot record, there is no recording device");
        return nullptr;
    }
    if (std::find(devices.begin(), devices.end(), name) == devices.end()) {
        log.LogWarning("Microphone: cannot record, there is no recording device '" + name + "'");
        return nullptr;
    }
    if (lengthSeconds < 1 || lengthSeconds > LongestRecordingSeconds) {
        log.LogWarning("Microphone: cannot record " + std::to_string(lengthSeconds) + " s, the length must be 1 to " +
                       std::to_string(LongestRecordingSeconds) + " seconds");
        return nullptr;
    }
    if (frequency < 1 || frequency > HighestFrequency) {
        log.LogWarning("Microphone: cannot record at " + std::to_string(frequency) +
                       " Hz, the frequency must be 1 to " + std::to_string(HighestFrequency) + " Hz");
        return nullptr;
    }
    // Comes after all the checks, so a refused request leaves a running recording of the device
    // alone. If Open then throws, no new entry has been added, but the earlier recording has
    // already ended.
    End(name);
    std::unique_ptr<ICaptureStream> stream = _backend->Open(name, frequency);
    // At the limits, 3,600 s × 192,000 Hz makes 691,200,000 samples, which still fits an int.
    auto clip = std::make_shared<CaptureClip>(lengthSeconds * frequency, frequency, loop);
    _recordings.push_back({name, clip, std::move(stream), nullptr, 0.0, _realClock()});
    if (_echoCancellation) _recordings.back().Canceller = std::make_unique<EchoCanceller>(frequency);
    return clip;
}

int Microphone::GetPosition(std::string_view device) const {
    const Recording* recording = Find(device);
    return recording ? recording->Clip->WritePosition() : 0;
}

bool Microphone::IsRecording(std::string_view device) const { return Find(device) != nullptr; }

void Microphone::End(std::string_view device) {
    const std::string_view name = Resolve(device);
    std::erase_if(_recordings, [&](const Recording& recording) { return recording.Device == name; });
}

void Microphone::SetEchoCancellation(bool on) {
    _echoCancellation = on;
    for (Recording& recording : _recordings) {
        // An existing canceller is kept, so switching on twice does not replace it in the middle
        // of a recording.
        if (on && !recording.Canceller) {
            recording.Canceller = std::make_unique<EchoCanceller>(recording.Clip->Frequency());
        } else if (!on) {
            recording.Canceller.reset();
        }
    }
}

void Microphone::PushOutputMix(std::span<const float> mono, int frequency, int latencyFrames) {
    for (Recording& recording : _recordings) {
        if (recording.Canceller) recording.Canceller->PushReference(mono, frequency, latencyFrames);
    }
    _backend->HearOutput(mono, frequency);
}

void Microphone::Advance(float seconds) {
    const double now = _realClock();
    bool ended = false;
    // The |= always evaluates Pull, so recordings after one that ended are still pulled in this
    // step. Nothing is erased or raised inside the loop, because a subscriber may call Start,
    // which changes _recordings.
    for (Recording& recording : _recordings) ended |= !Pull(recording, seconds, now);
    if (ended) EndFinished();
    _backend->Advance(seconds);
}

bool Microphone::Pull(Recording& recording, float seconds, double now) {
    const std::uint64_t before = recording.Clip->RecordedCount();
    bool going = true;
    std::size_t delivered = 0;
    try {
        if (recording.Canceller) {
            _pulled.clear();
            _cancelled.clear();
            CaptureWriter staging(*recording.Clip, _pulled);
            going = recording.Stream->Pull(seconds, staging);
            // Counted before the canceller runs: a stall is judged by what the device gave, not by
            // what has come out of the canceller so far.
            delivered = _pulled.size();
            recording.Canceller->Process(_pulled, _outputLive, _cancelled);
            CaptureWriter(*recording.Clip).Write(_cancelled);
        } else {
            CaptureWriter writer(*recording.Clip);
            going = recording.Stream->Pull(seconds, writer);
            delivered = static_cast<std::size_t>(recording.Clip->RecordedCount() - before);
        }
    } catch (const std::exception& error) {
        Lose(recording, RecordingLoss::Failed, error.what());
        return false;
    }
    if (!going) {
        Lose(recording, RecordingLoss::Removed, {});
        return false;
    }
    // A full clip is a normal end, so nothing is added to _lost. A device that stops in the same
    // pull has already been reported as Removed above.
    if (recording.Clip->IsFull()) {
        recording.Stream.reset();
        return false;
    }
    // A real device is timed by the real clock: a game that steps faster than real time (a test) waits for it.
    const double elapsed = recording.Stream->DeliversInRealTime() ? now - recording.LastPull : seconds;
    recording.LastPull = now;
    // Any delivery sets the count back to zero. With game steps of 0.25 s, four quiet steps reach
    // 1.0 s, which is not yet over StallSeconds; the fifth makes 1.25 s and ends the recording. A
    // clock that steps back adds nothing.
    recording.QuietSeconds = delivered > 0 ? 0.0 : recording.QuietSeconds + std::max(elapsed, 0.0);
    if (delivered > 0 && !recording.Delivered) {
        recording.Delivered = true;
        if (recording.Device == _stalledDevice) _stalledDevice.clear();
    }
    if (recording.QuietSeconds > StallSeconds) {
        Lose(recording, RecordingLoss::Stalled, {});
        return false;
    }
    return true;
}

void Microphone::Lose(Recording& recording, RecordingLoss reason, const std::string& detail) {
    const std::string device = "Microphone: the recording device '" + recording.Device + "' ";
    switch (reason) {
        case RecordingLoss::Removed:
            _log.LogWarning(device + "stopped (was it unplugged?); its recording has ended");
            break;
        case RecordingLoss::Stalled:
            // The first stall warns and the name is remembered; a next recording on the same
            // device that stalls without delivering stays silent. RecordingLost is raised for
            // both.
            if (recording.Delivered || recording.Device != _stalledDevice) {
                _log.LogWarning(device + "delivered nothing for more than a second; its recording has ended");
            }
            _stalledDevice = recording.Device;
            break;
        case RecordingLoss::Failed:
            _log.LogWarning(device + "failed (" + detail + "); its recording has ended");
            break;
    }
    recording.Stream.reset();
    _lost.emplace_back(recording.Device, reason);
}

void Microphone::EndFinished() {
    // Erased before anything is raised, so IsRecording is already false for a lost device when its
    // subscribers run.
    std::erase_if(_recordings, [](const Recording& recording) { return !recording.Stream; });
    // Taken out first: a subscriber may start a recording that is lost again before this returns.
    std::vector<std::pair<std::string, RecordingLoss>> lost;
    lost.swap(_lost);
    for (const auto& [device, reason] : lost) _recordingLost.Raise(device, reason);
}

void Microphone::OnDevicesChanged() {
    _backend->RefreshDevices();
    const std::vector<std::string>& devices = Devices();
    bool ended = false;
    for (Recording& recording : _recordings) {
        const bool listed = std::find(devices.begin(), devices.end(), recording.Device) != devices.end();
        // A stream may know that its device is gone while the name is still listed, or the name
        // may vanish first; either one ends the recording.
        if (recording.Stream->IsGone() || !listed) {
            Lose(recording, RecordingLoss::Removed, {});
            ended = true;
        }
    }
    if (ended) EndFinished();
    _devicesChanged.Raise();
}

void Microphone::PollDevices() {
    if (_backend->TakeDevicesChanged()) OnDevicesChanged();
}

}  // namespace hush::engine
