#include "audio_input/MicrophoneLoudnessInfo.h"

#include <cmath>
#include <string>

#include "engine/DebugLog.h"
#include "engine/microphone/CaptureClip.h"
#include "engine/microphone/Microphone.h"
#include "platform/PlatformError.h"
#include "platform/android/IAppSettings.h"
#include "platform/android/IPermissions.h"

namespace hush {

MicrophoneLoudnessInfo::MicrophoneLoudnessInfo(engine::Microphone& microphone, platform::IPermissions& permissions,
                                               platform::IAppSettings& appSettings, MicrophoneSessionFlags& session,
                                               engine::DebugLog& log)
    : _microphone(microphone), _permissions(permissions), _appSettings(appSettings), _session(session), _log(log) {}

bool MicrophoneLoudnessInfo::CanUseMicrophone() const {
    return _permissions.HasUserAuthorizedPermission(platform::RecordAudioPermission);
}

void MicrophoneLoudnessInfo::TryStartMicrophone() {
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
    _session.IsMicrophonePopupsShowing = true;
}

void MicrophoneLoudnessInfo::OpenDeviceSettings() { _appSettings.OpenApplicationDetails(); }

void MicrophoneLoudnessInfo::MicrophoneToAudioClip() {
    const auto& devices = _microphone.Devices();
    if (devices.empty()) {
        _log.LogWarning("Microphone not found. Please check Editor permissions.");
        return;
    }
    const std::string device = devices.front();
    try {
        if (_microphone.IsRecording(device)) _microphone.End(device);
        _microphoneClip = _microphone.Start(device, true, ClipSeconds, SampleRate);
        _device = device;
        if (!_microphoneClip) _log.LogWarning("Failed to start microphone!");
        if (CanUseMicrophone()) _session.IsMicrophoneActive = true;
    } catch (const std::exception& error) {
        _log.LogError(std::string("Microphone start failed: ") + error.what());
        _microphoneClip.reset();
        return;
    }
    _session.IsMicrophonePopupsShowing = true;
}

float MicrophoneLoudnessInfo::GetLoudnessFromMicrophone() {
    if (!_microphoneClip) return 0.f;
    // The device this capture opened; once it has gone its position reads 0, and so does the loudness.
    return GetLoudnessFromAudioClip(_microphone.GetPosition(_device), *_microphoneClip);
}

float MicrophoneLoudnessInfo::GetLoudnessFromAudioClip(int clipPos, const engine::CaptureClip& clip) {
    const int start = clipPos - _sampleWindow;
    if (start < 0) return 0.f;
    clip.GetData(_window, start);
    float sum = 0.f;
    for (const float sample : _window) sum += std::fabs(sample);
    return sum / static_cast<float>(_sampleWindow);
}

void MicrophoneLoudnessInfo::OnDestroy() {
    if (!_microphoneClip) return;
    _microphone.End(_device);
    _microphoneClip.reset();
}

}  // namespace hush
