#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/microphone/IMicrophoneBackend.h"

namespace hush::engine {

// From StartSeconds of game time on (until the next segment), the signal alternates +Amplitude and −Amplitude
// sample by sample, so its mean absolute value is Amplitude.
struct SynthSegment {
    float Amplitude = 0.f;
    double StartSeconds = 0.0;
    friend bool operator==(const SynthSegment&, const SynthSegment&) = default;
};

// Reads "AMP@T,AMP@T,...": 0 ≤ AMP ≤ 1, T ≥ 0 seconds, T never decreasing (two segments at one T: the later
// wins). Throws MicrophoneError naming the faulty item.
[[nodiscard]] std::vector<SynthSegment> ParseSynthScript(std::string_view script);

// A scripted microphone, "Synthetic microphone": a room whose sound follows the script in game time. Its clock
// counts the game time of every physics step since the backend was installed, whether or not it records; a
// recording samples the signal from the moment it starts. Silence before the first segment.
class SynthMicrophoneBackend final : public IMicrophoneBackend {
public:
    static constexpr std::string_view DeviceName = "Synthetic microphone";

    explicit SynthMicrophoneBackend(std::vector<SynthSegment> script);

    [[nodiscard]] const std::vector<std::string>& Devices() const override { return _devices; }
    [[nodiscard]] std::unique_ptr<ICaptureStream> Open(std::string_view device, int frequency) override;
    void Advance(float seconds) override;

    // Game time of the clock, in nanoseconds.
    [[nodiscard]] std::int64_t ClockNanoseconds() const { return _clock; }

private:
    std::vector<std::string> _devices;
    std::vector<SynthSegment> _script;
    std::int64_t _clock = 0;
};

}  // namespace hush::engine
