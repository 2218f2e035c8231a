#pragma once

#include <array>
#include <memory>
#include <string>

#include "audio_input/SessionFlags.h"
#include "engine/Container.h"
#include "engine/DebugLog.h"
#include "engine/microphone/Microphone.h"
#include "platform/android/IAppSettings.h"
#include "platform/android/IPermissions.h"

namespace hush {

// The only code that talks to the microphone: the recording permission, the app's page in the system settings
// when it was refused, the capture into a looping clip and the raw loudness of its latest samples. One per game
// scene; what it must remember for the whole run lives in the app-wide MicrophoneSessionFlags.
class MicrophoneLoudnessInfo {
public:
    static constexpr int SampleWindow = 64;
    static constexpr int ClipSeconds = 5;
    static constexpr int SampleRate = 44100;

    using Inject = engine::Constructor<engine::Microphone&, platform::IPermissions&, platform::IAppSettings&,
                                       MicrophoneSessionFlags&, engine::DebugLog&>;
    MicrophoneLoudnessInfo(engine::Microphone& microphone, platform::IPermissions& permissions,
                           platform::IAppSettings& appSettings, MicrophoneSessionFlags& session,
                           engine::DebugLog& log);

    // Capture when the permission is granted; else the system's request the first time, the settings page after.
    void TryStartMicrophone();
    void MicrophoneToAudioClip();
    [[nodiscard]] float GetLoudnessFromMicrophone();
    // The mean absolute value of the window that ends just before `clipPos`; 0 while the window would wrap.
    [[nodiscard]] float GetLoudnessFromAudioClip(int clipPos, const engine::CaptureClip& clip);
    void ShowMicrophonePermission();
    // The system's page of this app; a failure of the system's call reaches the caller as PlatformError.
    void OpenDeviceSettings();
    // Stops the capture (called by the loudness handler when it goes; not an engine hook).
    void OnDestroy();

    // Asked of the platform on every read.
    [[nodiscard]] bool CanUseMicrophone() const;
    [[nodiscard]] bool IsMicrophoneActive() const { return _session.IsMicrophoneActive; }
    [[nodiscard]] bool IsCapturing() const { return _microphoneClip != nullptr; }

private:
    engine::Microphone& _microphone;
    platform::IPermissions& _permissions;
    platform::IAppSettings& _appSettings;
    MicrophoneSessionFlags& _session;
    engine::DebugLog& _log;
    const int _sampleWindow = SampleWindow;
    std::shared_ptr<engine::CaptureClip> _microphoneClip;
    // The device the capture was started on: the first listed at that moment.
    std::string _device;
    // Reused by every reading: a step's reading makes no allocation.
    std::array<float, SampleWindow> _window{};
};

}  // namespace hush
