#pragma once

namespace hush {

// What the settings window needs of the scene's microphone: whether it may record, whether it does, and a way
// to start it.
class IMicrophoneSetup {
public:
    virtual ~IMicrophoneSetup() = default;
    // The recording permission is granted.
    [[nodiscard]] virtual bool CanUseMicrophone() const = 0;
    // A capture is running.
    [[nodiscard]] virtual bool IsMicrophoneActive() const = 0;
    virtual void StartMicrophone() = 0;
};

}  // namespace hush
