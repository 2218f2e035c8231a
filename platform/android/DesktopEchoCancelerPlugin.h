#pragma once

#include "engine/Container.h"
#include "platform/android/IEchoCancelerPlugin.h"

namespace hush::platform {

// A desktop build has no echo-cancelling recorder: nothing records and the loudness is 0, so the game's
// EchoCanceler does nothing off a phone. The desktop's own capture (engine/microphone) is what the meter reads.
class DesktopEchoCancelerPlugin final : public IEchoCancelerPlugin {
public:
    using Interfaces = engine::Implements<IEchoCancelerPlugin>;

    void StartRecording(int /*sampleRate*/, int /*bufferSize*/) override {}
    [[nodiscard]] float GetLoudness() override { return 0.f; }
    void StopRecording() override {}
};

}  // namespace hush::platform
