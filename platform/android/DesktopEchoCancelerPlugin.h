#pragma once

#include <memory>

namespace hush::platform {

class DesktopJavaVm;

// The echo-cancelling recorder plugin's class on a desktop machine, so the bridge to it can be exercised off a
// phone (the game itself calls it only on Android). Static methods:
//   void startRecording(int sampleRate, int bufferSize)  both above 0, else java.lang.IllegalArgumentException;
//                                                         while recording it starts again with the new values
//   float getLoudness()                                   SetLoudness's value while recording, 0 otherwise
//   void stopRecording()                                  nothing when not recording
// The stand-in records no sound.
class DesktopEchoCancelerPlugin {
public:
    // Defines the class on `vm`; the definition stays usable if this object goes first.
    explicit DesktopEchoCancelerPlugin(DesktopJavaVm& vm);

    [[nodiscard]] bool IsRecording() const { return _state->Recording; }
    [[nodiscard]] int SampleRate() const { return _state->SampleRate; }
    [[nodiscard]] int BufferSize() const { return _state->BufferSize; }
    // What getLoudness answers while recording, on the plugin's own scale.
    void SetLoudness(float loudness) { _state->Loudness = loudness; }

private:
    struct State {
        bool Recording = false;
        int SampleRate = 0;
        int BufferSize = 0;
        float Loudness = 0.f;
    };

    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace hush::platform
