#pragma once

#include "engine/Container.h"
#include "platform/android/IEchoCancelerPlugin.h"

namespace hush {

// The bridge to the echo-cancelling recorder plugin on the app's Android side. It acts only on a phone: the
// desktop's plugin is a silent one, so there Start and Stop do nothing and GetLoudness answers 0. Nothing in the
// game calls it; the meter's loudness always comes from the capture. One app-wide instance.
class EchoCanceler {
public:
    using Inject = engine::Constructor<platform::IEchoCancelerPlugin&>;
    explicit EchoCanceler(platform::IEchoCancelerPlugin& plugin) : _plugin(plugin) {}

    [[nodiscard]] platform::IEchoCancelerPlugin& Plugin() const { return _plugin; }
    // The plugin's "startRecording", sample rate first.
    void Start(int sampleRate, int bufferSize) { _plugin.StartRecording(sampleRate, bufferSize); }
    // The plugin's "getLoudness", unchanged.
    [[nodiscard]] float GetLoudness() { return _plugin.GetLoudness(); }
    void Stop() { _plugin.StopRecording(); }

private:
    platform::IEchoCancelerPlugin& _plugin;
};

}  // namespace hush
