#pragma once

namespace hush::platform {

// The echo-cancelling recorder plugin on the app's phone side: it records the microphone through the phone's own
// echo canceller and answers its loudness on a scale of its own. Main thread only; a call the plugin refuses throws
// PlatformError.
class IEchoCancelerPlugin {
public:
    virtual ~IEchoCancelerPlugin() = default;

    // Starts recording, or starts again with these values while recording. The sample rate in Hz; the buffer size
    // in the plugin's own units.
    virtual void StartRecording(int sampleRate, int bufferSize) = 0;
    [[nodiscard]] virtual float GetLoudness() = 0;
    // Nothing when not recording.
    virtual void StopRecording() = 0;
};

}  // namespace hush::platform
