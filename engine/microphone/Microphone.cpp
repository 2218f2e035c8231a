#include "engine/microphone/Microphone.h"

#include <algorithm>

#include "engine/DebugLog.h"
#include "engine/microphone/EchoCanceller.h"

namespace hush::engine {

Microphone::Microphone(DebugLog& log) : _log(log), _backend(std::make_unique<NullMicrophoneBackend>()) {}

Microphone::~Microphone() { EndAll(); }

void Microphone::SetBackend(std::unique_ptr<IMicrophoneBackend> backend) {
    EndAll();
    _backend = backend ? std::move(backend) : std::make_unique<NullMicrophoneBackend>();
}

void Microphone::EndAll() { _recordings.clear(); }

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
    End(name);
    std::unique_ptr<ICaptureStream> stream = _backend->Open(name, frequency);
    auto clip = std::make_shared<CaptureClip>(lengthSeconds * frequency, frequency, loop);
    _recordings.push_back({name, clip, std::move(stream), nullptr});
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
    bool ended = false;
    for (Recording& recording : _recordings) {
        bool going = true;
        if (recording.Canceller) {
            _pulled.clear();
            _cancelled.clear();
            CaptureWriter staging(*recording.Clip, _pulled);
            going = recording.Stream->Pull(seconds, staging);
            recording.Canceller->Process(_pulled, _outputLive, _cancelled);
            CaptureWriter(*recording.Clip).Write(_cancelled);
        } else {
            CaptureWriter writer(*recording.Clip);
            going = recording.Stream->Pull(seconds, writer);
        }
        if (!going) {
            _log.LogWarning("Microphone: the recording device '" + recording.Device +
                            "' stopped (was it unplugged?); its recording has ended");
            recording.Stream.reset();
            ended = true;
        } else if (recording.Clip->IsFull()) {
            recording.Stream.reset();
            ended = true;
        }
    }
    if (ended) std::erase_if(_recordings, [](const Recording& recording) { return !recording.Stream; });
    _backend->Advance(seconds);
}

}  // namespace hush::engine
