#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/microphone/CaptureClip.h"
#include "engine/microphone/IMicrophoneBackend.h"

namespace hush::engine {

class DebugLog;
class EchoCanceller;

// Why a recording ended by itself.
enum class RecordingLoss {
    // The device went away (unplugged).
    Removed,
    // The device delivered nothing for more than Microphone::StallSeconds.
    Stalled,
    // The device reported an error mid-stream.
    Failed,
};

// The engine's microphone: recording devices, recordings into capture clips, the capture position. The loop calls
// Advance at the start of every physics step, before the components' physics-step hooks: every recording is
// pulled there (the samples of the coming step from a backend paced by game time, everything that arrived from a
// real device), so clips and positions change only at that point and read the same all through a step.
// A device name of "" means the first device of Devices(). One recording per device. Main thread only.
//
// Echo cancellation (off at the start): every recording is cleaned of the game's own sound before it reaches its
// clip, against the mix the sound output rendered (PushOutputMix); it adds at most 10 ms to the recording.
//
// Devices come and go: a recording whose device is unplugged, errors, or delivers nothing for more than
// StallSeconds ends by itself, with a warning, and RecordingLost is raised once the recording is gone (its clip
// keeps what it recorded). A change of the device list (OnDevicesChanged, from the window's event loop or the
// backend's own notice at the start of a frame) reads the list again, ends the recordings of devices that went,
// then raises DevicesChanged. Nothing restarts a recording: whoever recorded decides.
class Microphone {
public:
    static constexpr int LongestRecordingSeconds = 3600;
    static constexpr int HighestFrequency = 192'000;
    // A recording that hears nothing from its device for longer than this (real time for a real device, game
    // time for a signal paced by the game) has lost it.
    static constexpr double StallSeconds = 1.0;

    // The device's name and why its recording ended; raised after it has ended, so a subscriber may start
    // another at once.
    Sink<std::string_view, RecordingLoss> RecordingLost{_recordingLost};
    // The device list changed (read again already).
    Sink<> DevicesChanged{_devicesChanged};

    // Starts without any recording device (the "none" backend) until SetBackend.
    explicit Microphone(DebugLog& log);
    ~Microphone();
    Microphone(const Microphone&) = delete;
    Microphone& operator=(const Microphone&) = delete;

    // Ends every recording, then uses `backend` (null: no device).
    void SetBackend(std::unique_ptr<IMicrophoneBackend> backend);
    [[nodiscard]] IMicrophoneBackend& Backend() const { return *_backend; }

    // The recording devices' names; the reference stays valid until SetBackend or RefreshDevices.
    [[nodiscard]] const std::vector<std::string>& Devices() const { return _backend->Devices(); }
    // Reads the device list again; for the app to call when SDL reports a recording device added or removed.
    void RefreshDevices() { _backend->RefreshDevices(); }
    // A recording device was added or removed (SDL's device events, in the window's event loop): reads the list
    // again, ends (RecordingLost) the recordings whose device is gone, then raises DevicesChanged.
    void OnDevicesChanged();
    // The loop, at the start of every frame: takes the backend's own notice of devices that came or went.
    void PollDevices();

    // Records `device` into a new clip of lengthSeconds × frequency mono samples (looping: the recording wraps
    // round to sample 0; otherwise it ends when the clip is full). A device that already records is stopped and
    // started again. Returns null, with a warning, for a device that is not listed or a length (1 … 3600 s) or
    // frequency (1 … 192,000 Hz) out of range. Throws MicrophoneError when the device refuses to open.
    [[nodiscard]] std::shared_ptr<CaptureClip> Start(std::string_view device, bool loop, int lengthSeconds,
                                                     int frequency);
    // Where the next sample of the device's recording will be written in its clip, wrapping with the loop; 0 when
    // the device is not recording (never started, ended, full, or lost), and until its first samples arrive.
    [[nodiscard]] int GetPosition(std::string_view device) const;
    [[nodiscard]] bool IsRecording(std::string_view device) const;
    // Stops the device's recording; its clip keeps the samples. Nothing happens when it is not recording.
    void End(std::string_view device);

    // The start of every physics step, with the step's duration. A recording whose device is gone, fails or
    // stalls ends with a warning (RecordingLost); a one-shot recording whose clip is full ends. Makes no
    // allocation while recordings go on.
    void Advance(float seconds);

    // The clock a stall of a real device is timed by, in seconds (the steady clock; tests set their own).
    void SetRealClock(std::function<double()> clock) { _realClock = std::move(clock); }

    // Takes the game's own sound out of every recording from the next step on (recordings started before
    // included); off lets the recordings through as they come.
    void SetEchoCancellation(bool on);
    [[nodiscard]] bool IsEchoCancellationOn() const { return _echoCancellation; }
    // A block of the mix as rendered, mono at `frequency`, and how many of its frames wait before the device
    // plays it. Handed to the cancellers as their reference and to the backend (a loopback hears it).
    void PushOutputMix(std::span<const float> mono, int frequency, int latencyFrames);
    // Whether the sound output renders at all; while it does not, there is no echo to wait for.
    void SetOutputLive(bool live) { _outputLive = live; }

private:
    struct Recording {
        std::string Device;
        std::shared_ptr<CaptureClip> Clip;
        std::unique_ptr<ICaptureStream> Stream;
        std::unique_ptr<EchoCanceller> Canceller;
        // How long the device has delivered nothing, and when it was last pulled (real clock).
        double QuietSeconds = 0.0;
        double LastPull = 0.0;
        bool Delivered = false;
    };

    [[nodiscard]] std::string_view Resolve(std::string_view device) const;
    [[nodiscard]] const Recording* Find(std::string_view device) const;
    void EndAll();
    // Pulls one recording; false when it has ended (lost, with its reason noted, or full).
    bool Pull(Recording& recording, float seconds, double now);
    void Lose(Recording& recording, RecordingLoss reason, const std::string& detail);
    // Drops the recordings that ended and raises RecordingLost for those that were lost.
    void EndFinished();

    Event<std::string_view, RecordingLoss> _recordingLost;
    Event<> _devicesChanged;
    DebugLog& _log;
    std::function<double()> _realClock;
    // The device whose stall was warned about last: a new recording on it that stalls again before it ever
    // delivered (someone trying it again and again) is not warned about again.
    std::string _stalledDevice;
    // Lost in the current pass, raised once the pass is over (a subscriber may start another recording).
    std::vector<std::pair<std::string, RecordingLoss>> _lost;
    bool _echoCancellation = false;
    bool _outputLive = false;
    // What a step pulled, before the canceller; and what came out of it.
    std::vector<float> _pulled;
    std::vector<float> _cancelled;
    std::unique_ptr<IMicrophoneBackend> _backend;
    // After the backend, so that recordings end before the backend that opened them goes.
    std::vector<Recording> _recordings;
};

}  // namespace hush::engine
