#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/microphone/IMicrophoneBackend.h"
#include "engine/microphone/SynthMicrophone.h"

namespace hush::engine {

// How the game's sound comes back into a loopback microphone.
struct LoopbackPath {
    // Speaker to microphone, milliseconds.
    double DelayMilliseconds = 40.0;
    // Of the direct sound; the room's two reflections follow at 7 ms (0.35 of it) and 19 ms (-0.2 of it).
    float Gain = 1.f;
    // A voice on top (what --mic synth: gives), empty for none.
    std::vector<SynthSegment> Voice;
};

// Reads "DELAY_MS,GAIN[+AMP@T,AMP@T,...]": 0 <= DELAY_MS <= 1000, 0 <= GAIN <= 10. Throws MicrophoneError naming
// the faulty part.
[[nodiscard]] LoopbackPath ParseLoopbackPath(std::string_view text);

// A room in a test, "Loopback microphone": the mix the sound output renders comes back through the path's delay,
// gain and reflections, plus the scripted voice, in game time. A sample is delivered once the sound it echoes has
// been rendered, so nothing is lost when the mix is rendered after the physics steps; when nothing is rendered at
// all, the room is silent apart from the voice.
class LoopbackMicrophoneBackend final : public IMicrophoneBackend {
public:
    static constexpr std::string_view DeviceName = "Loopback microphone";

    explicit LoopbackMicrophoneBackend(LoopbackPath path);
    ~LoopbackMicrophoneBackend() override;

    [[nodiscard]] const std::vector<std::string>& Devices() const override { return _devices; }
    [[nodiscard]] std::unique_ptr<ICaptureStream> Open(std::string_view device, int frequency) override;
    void Advance(float seconds) override;
    void HearOutput(std::span<const float> mono, int frequency) override;

    struct Room;

private:
    std::vector<std::string> _devices;
    std::shared_ptr<Room> _room;
    SynthMicrophoneBackend _voice;
};

}  // namespace hush::engine
