/*
 * Takes the microphone from permission through device choice and capture to one loudness number
 * per step. Starts, retries and device changes all go through StartCapture, which replaces the
 * clip. Two fields hold the capture's state: _microphoneClip, null when nothing is captured, and
 * _lost, which stays set after a loss until a new clip has received samples. KeepCapturing has to
 * run each step for a lost capture to be retried and declared back; readings are 0 until then.
 */
#include "audio_input/MicrophoneLoudnessInfo.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio_input/LoudnessReading.h"
#include "engine/DebugLog.h"
#include "engine/microphone/CaptureClip.h"
#include "engine/microphone/Microphone.h"
#include "platform/PlatformError.h"
#include "platform/android/IAppSettings.h"
#include "platform/android/IPermissions.h"

namespace hush {

MicrophoneLoudnessInfo::MicrophoneLoudnessInfo(engine::Microphone& microphone, platform::IPermissions& permissions,
                                               platform::IAppSettings& appSettings, MicrophoneSessionFlags& session,
                                               engine::DebugLog& log, engine::Preferences& preferences,
                                               LaunchOptions& launch)
    : _microphone(microphone),
      _permissions(permissions),
      _appSettings(appSettings),
      _session(session),
      _log(log),
      _preferences(preferences),
      _launch(launch),
      _peakReading(preferences.GetInt(PeakReadingKey, 0) == 1) {
    // The callbacks capture this, so the subscriptions are members; declared last, they are
    // destroyed before the state the callbacks use.
    _recordingLost = _microphone.RecordingLost.Subscribe(
        [this](std::string_view device, engine::RecordingLoss) { OnRecordingLost(device); });
    _devicesChanged = _microphone.DevicesChanged.Subscribe([this] { OnMicrophoneDevicesChanged(); });
}

bool MicrophoneLoudnessInfo::CanUseMicrophone() const {
    return _permissions.HasUserAuthorizedPermission(platform::RecordAudioPermission);
}

void MicrophoneLoudnessInfo::TryStartMicrophone() {
    // With the permission refused, the first press shows the system's request and sets the flag,
    // and the next press opens the settings page instead.
    if (CanUseMicrophone()) {
        MicrophoneToAudioClip();
    } else if (_session.IsMicrophonePopupsShowing) {
        // A button press leads here: a failing system call is written to the log rather than taking the game down
        // (the platform holds nothing of it by then).
        try {
            OpenDeviceSettings();
        } catch (const platform::PlatformError& error) {
            _log.LogError(std::string("Opening the app's settings page failed: ") + error.what());
        }
    } else {
        ShowMicrophonePermission();
    }
}

void MicrophoneLoudnessInfo::ShowMicrophonePermission() {
    _permissions.RequestUserPermission(platform::RecordAudioPermission);
    // Set after the call, so a request that throws leaves the flag clear and the next press asks
    // again.
    _session.IsMicrophonePopupsShowing = true;
}

void MicrophoneLoudnessInfo::OpenDeviceSettings() { _appSettings.OpenApplicationDetails(); }

bool MicrophoneLoudnessInfo::IsListed(std::string_view device) const {
    const auto& devices = Devices();
    return std::find(devices.begin(), devices.end(), device) != devices.end();
}

std::string MicrophoneLoudnessInfo::StartDevice(const std::vector<std::string>& devices) {
    const std::string saved = _preferences.GetString(MicrophoneDeviceKey);
    // The player's pick of this run, the command line's, the saved one: the first of them that is given.
    const std::string& chosen = !_session.PickedDevice.empty()      ? _session.PickedDevice
                                : !_launch.MicrophoneDevice.empty() ? _launch.MicrophoneDevice
                                                                    : saved;
    // An empty choice means no preference and takes the first listed device without a warning.
    if (chosen.empty() || IsListed(chosen)) return chosen.empty() ? devices.front() : chosen;
    // Only the latest missing name is remembered: repeated starts with the same one stay quiet,
    // while a different missing device warns again.
    if (_session.WarnedMissingDevice != chosen) {
        _session.WarnedMissingDevice = chosen;
        _log.LogWarning("Microphone: the chosen recording device '" + chosen +
                        "' is not connected; recording from the default device '" + devices.front() + "'");
    }
    return devices.front();
}

bool MicrophoneLoudnessInfo::StartCapture(const std::string& device, bool quiet) {
    // One capture at a time: the one running, on whatever device, stops first.
    if (_microphoneClip && _microphone.IsRecording(_device)) _microphone.End(_device);
    // After a loss the clip is already cleared and the check above is skipped, so this one ends a
    // recording still running on the target device.
    if (_microphone.IsRecording(device)) _microphone.End(device);
    // Set before the attempt, so that if the player picks another device during a loss and it
    // fails to start, later retries go to that device.
    _device = device;
    // The new clip counts its samples from zero, so the old clip's count must not carry over.
    _lastRead = 0;
    try {
        _microphoneClip = _microphone.Start(device, true, ClipSeconds, SampleRate);
    } catch (const std::exception& error) {
        // The assignment never happened, so the pointer may still hold the ended capture's clip.
        // It is cleared before listeners are told, and they are told before the rethrow.
        _microphoneClip.reset();
        _onDevicesChanged.Raise();
        if (!quiet) throw;
        return false;
    }
    if (!_microphoneClip && !quiet) _log.LogWarning("Failed to start microphone!");
    _onDevicesChanged.Raise();
    return _microphoneClip != nullptr;
}

void MicrophoneLoudnessInfo::MicrophoneToAudioClip() {
    const auto& devices = _microphone.Devices();
    if (devices.empty()) {
        _log.LogWarning("Microphone not found. Please check Editor permissions.");
        return;
    }
    try {
        StartCapture(StartDevice(devices), false);
        if (CanUseMicrophone()) _session.IsMicrophoneActive = true;
    } catch (const std::exception& error) {
        _log.LogError(std::string("Microphone start failed: ") + error.what());
        return;
    }
    // Not reached when no device is listed or the start throws. Once set, a later press without
    // the permission leads to the settings page.
    _session.IsMicrophonePopupsShowing = true;
}

void MicrophoneLoudnessInfo::ChooseDevice(std::string_view device) {
    _session.PickedDevice = std::string(device);
    _preferences.SetString(MicrophoneDeviceKey, device);
    // A lost capture may have no clip, so IsCapturing alone would miss it. With neither, the pick
    // is only stored for the next start.
    if (IsCapturing() || _lost) {
        try {
            StartCapture(_session.PickedDevice, false);
        } catch (const std::exception& error) {
            _log.LogError(std::string("Microphone start failed: ") + error.what());
        }
    }
    _onDevicesChanged.Raise();
}

std::string_view MicrophoneLoudnessInfo::DeviceInUse() const {
    return _microphoneClip && !_lost ? std::string_view(_device) : std::string_view();
}

void MicrophoneLoudnessInfo::OnRecordingLost(std::string_view device) {
    // Reports about other devices, or arriving once the clip is gone, do not concern this capture.
    if (!_microphoneClip || device != _device) return;
    // Cleared for a failed retry as well, so that KeepCapturing counts down to another attempt
    // instead of waiting for samples from a dead clip.
    _microphoneClip.reset();
    _retryIn = RetrySeconds;
    if (_lost) return;  // a retry that did not take
    _lost = true;
    _log.Log("Microphone: the capture on '" + _device + "' is lost; the game waits for it");
    _onMicrophoneLost.Raise();
    _onDevicesChanged.Raise();
}

void MicrophoneLoudnessInfo::OnMicrophoneDevicesChanged() {
    // Retries at once rather than waiting out the timer; the clip test leaves a retry already
    // under way alone.
    if (_lost && !_microphoneClip && IsListed(_device)) StartCapture(_device, true);
    _onDevicesChanged.Raise();
}

void MicrophoneLoudnessInfo::KeepCapturing(float seconds) {
    if (!_lost) return;
    if (_microphoneClip) {
        // A started clip alone does not prove the device works, so the capture stays lost until
        // the first sample arrives.
        if (_microphoneClip->RecordedCount() == 0) return;
        _lost = false;
        _log.Log("Microphone: recording again from '" + _device + "'");
        _onMicrophoneBack.Raise();
        _onDevicesChanged.Raise();
        return;
    }
    // At a step of 0.02 s, the 2 s wait takes about 100 steps.
    _retryIn -= seconds;
    if (_retryIn > 0.f) return;
    // Rearmed before the listing check, so an absent device is looked for again after the same
    // wait.
    _retryIn = RetrySeconds;
    if (IsListed(_device)) StartCapture(_device, true);
}

void MicrophoneLoudnessInfo::SetPeakReading(bool on) {
    _peakReading = on;
    _preferences.SetInt(PeakReadingKey, on ? 1 : 0);
    // Without this, the first peak reading after the switch would also cover samples recorded
    // before it.
    _lastRead = _microphoneClip ? _microphoneClip->RecordedCount() : 0;
}

float MicrophoneLoudnessInfo::GetLoudnessFromMicrophone() {
    if (!_microphoneClip || _lost) return 0.f;
    if (_peakReading) {
        // Read once and used both as the end of this reading and the start of the next, so samples
        // arriving in between are neither skipped nor counted twice. Each call uses up its range,
        // so a second caller would take samples from the first.
        const std::uint64_t recorded = _microphoneClip->RecordedCount();
        const float loudest = PeakWindowMean(*_microphoneClip, _lastRead, recorded, _sampleWindow);
        _lastRead = recorded;
        return loudest;
    }
    // The device this capture opened; once it has gone its position reads 0, and so does the loudness.
    return GetLoudnessFromAudioClip(_microphone.GetPosition(_device), *_microphoneClip);
}

float MicrophoneLoudnessInfo::GetLoudnessFromAudioClip(int clipPos, const engine::CaptureClip& clip) {
    // Position 64 gives start 0 and reads samples 0 to 63; position 63 gives -1 and returns 0, as
    // it does shortly after each wrap of the looping clip.
    const int start = clipPos - _sampleWindow;
    if (start < 0) return 0.f;
    clip.GetData(_window, start);
    float sum = 0.f;
    // Absolute values keep the two halves of a wave from cancelling: 0.5 and -0.5 average 0.5, not
    // 0.
    for (const float sample : _window) sum += std::fabs(sample);
    return sum / static_cast<float>(_sampleWindow);
}

void MicrophoneLoudnessInfo::OnDestroy() {
    // Nothing to end without a clip, which also makes a second call harmless.
    if (!_microphoneClip) return;
    _microphone.End(_device);
    _microphoneClip.reset();
}

}  // namespace hush
