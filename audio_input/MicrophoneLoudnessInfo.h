#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio_input/SessionFlags.h"
#include "core/ILoudnessReading.h"
#include "core/LaunchOptions.h"
#include "engine/Container.h"
#include "engine/DebugLog.h"
#include "engine/Event.h"
#include "engine/Preferences.h"
#include "engine/microphone/Microphone.h"
#include "platform/android/IAppSettings.h"
#include "platform/android/IPermissions.h"

namespace hush {

// The only code that talks to the microphone: the recording permission, the app's page in the system settings
// when it was refused, the capture into a looping clip and the raw loudness of its latest samples. One per game
// scene; what it must remember for the whole run lives in the app-wide MicrophoneSessionFlags.
//
// The device: the one the player picked (saved under "microphone_device"), else the command line's, else the
// first listed; a chosen device that is not connected falls back to the first with a warning.
//
// A capture whose device is unplugged, fails or stalls is lost (OnMicrophoneLost): the loudness reads 0 and the
// game is held paused by the popup that listens. The same device is started again as soon as it is listed again
// (a device change) and every RetrySeconds while it is listed, or on the device the player picks; the capture is
// back (OnMicrophoneBack) once samples arrive again.
class MicrophoneLoudnessInfo final : public ILoudnessReading {
public:
    static constexpr int SampleWindow = 64;
    static constexpr int ClipSeconds = 5;
    static constexpr int SampleRate = 44100;
    static constexpr const char* MicrophoneDeviceKey = "microphone_device";
    static constexpr const char* PeakReadingKey = "microphone_peak_reading";
    static constexpr float RetrySeconds = 2.f;

    using Interfaces = engine::Implements<ILoudnessReading>;
    using Inject =
        engine::Constructor<engine::Microphone&, platform::IPermissions&, platform::IAppSettings&,
                            MicrophoneSessionFlags&, engine::DebugLog&, engine::Preferences&, LaunchOptions&>;
    MicrophoneLoudnessInfo(engine::Microphone& microphone, platform::IPermissions& permissions,
                           platform::IAppSettings& appSettings, MicrophoneSessionFlags& session, engine::DebugLog& log,
                           engine::Preferences& preferences, LaunchOptions& launch);

    engine::Sink<> OnMicrophoneLost{_onMicrophoneLost};
    engine::Sink<> OnMicrophoneBack{_onMicrophoneBack};
    // The recording devices changed, or the one in use did (a capture started, a pick, a loss, a return).
    engine::Sink<> OnDevicesChanged{_onDevicesChanged};

    // Capture when the permission is granted; else the system's request the first time, the settings page after.
    void TryStartMicrophone();
    void MicrophoneToAudioClip();
    // The raw loudness of this step: the newest window's mean, or with the peak reading the loudest window since
    // the previous call. 0 without a capture, and while it is lost.
    [[nodiscard]] float GetLoudnessFromMicrophone();
    // The mean absolute value of the window that ends just before `clipPos`; 0 while the window would wrap.
    [[nodiscard]] float GetLoudnessFromAudioClip(int clipPos, const engine::CaptureClip& clip);
    void ShowMicrophonePermission();
    // The system's page of this app; a failure of the system's call reaches the caller as PlatformError.
    void OpenDeviceSettings();
    // Stops the capture (called by the loudness handler when it goes; not an engine hook).
    void OnDestroy();

    // Every physics step, before the reading: a lost capture is tried again, and found back.
    void KeepCapturing(float seconds);

    // The recording devices, as the platform lists them now.
    [[nodiscard]] const std::vector<std::string>& Devices() const { return _microphone.Devices(); }
    // The device the capture runs on; empty with no capture or while it is lost.
    [[nodiscard]] std::string_view DeviceInUse() const;
    // Saves the player's choice and, when a capture runs or was lost, moves it there at once.
    void ChooseDevice(std::string_view device);
    [[nodiscard]] bool IsLost() const { return _lost; }

    [[nodiscard]] bool IsPeakReading() const override { return _peakReading; }
    // Saved; the next reading covers only what comes after the switch.
    void SetPeakReading(bool on) override;

    // Asked of the platform on every read.
    [[nodiscard]] bool CanUseMicrophone() const;
    [[nodiscard]] bool IsMicrophoneActive() const { return _session.IsMicrophoneActive; }
    [[nodiscard]] bool IsCapturing() const { return _microphoneClip != nullptr; }

private:
    // The device a new capture goes to, `devices` not empty.
    [[nodiscard]] std::string StartDevice(const std::vector<std::string>& devices);
    [[nodiscard]] bool IsListed(std::string_view device) const;
    // Stops the running capture and starts one on `device`; false, with the clip cleared, when it will not start.
    // `quiet`: a retry of a lost capture, which is expected to fail while the device is stuck.
    bool StartCapture(const std::string& device, bool quiet);
    void OnRecordingLost(std::string_view device);
    void OnMicrophoneDevicesChanged();

    engine::Event<> _onMicrophoneLost;
    engine::Event<> _onMicrophoneBack;
    engine::Event<> _onDevicesChanged;
    engine::Microphone& _microphone;
    platform::IPermissions& _permissions;
    platform::IAppSettings& _appSettings;
    MicrophoneSessionFlags& _session;
    engine::DebugLog& _log;
    engine::Preferences& _preferences;
    LaunchOptions& _launch;
    const int _sampleWindow = SampleWindow;
    std::shared_ptr<engine::CaptureClip> _microphoneClip;
    // The device the capture was started on.
    std::string _device;
    bool _lost = false;
    float _retryIn = 0.f;
    bool _peakReading = false;
    // Samples recorded when the peak reading last read.
    std::uint64_t _lastRead = 0;
    // Reused by every reading: a step's reading makes no allocation.
    std::array<float, SampleWindow> _window{};
    engine::Subscription _recordingLost;
    engine::Subscription _devicesChanged;
};

}  // namespace hush
