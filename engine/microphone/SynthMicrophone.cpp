/*
 * Turns a script of amplitudes and start times into a square wave paced by game time.
 * ParseSynthScript checks the text and yields segments in time order; the backend keeps them
 * beside a nanosecond clock that Advance moves. Open converts each start time into a sample index
 * counted from the clock's present value, and from then on the stream works in whole samples and
 * no longer consults the clock. Pull relies on the order of the segments, since it walks through
 * them once and never goes back.
 */
#include "engine/microphone/SynthMicrophone.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/microphone/CaptureClip.h"
#include "engine/microphone/SamplePacer.h"

namespace hush::engine {

namespace {

constexpr std::int64_t NanosecondsPerSecond = 1'000'000'000;
// Script times are held to a century, far beyond any run, so that sample indices stay well inside 64 bits.
constexpr double LatestStartSeconds = 3.2e9;

// Rounds to the nearest nanosecond. The latest script time, 3.2e9 seconds, becomes 3.2e18, which
// still fits a signed 64-bit integer (about 9.2e18).
std::int64_t ToNanoseconds(double seconds) { return std::llround(seconds * static_cast<double>(NanosecondsPerSecond)); }

// The whole text must be one number: "0.5x" fails because parsing stops before the end, and
// from_chars skips no leading space or plus sign. It does read "nan" and "inf", hence the isfinite
// test; a NaN would slip through the callers' range comparisons, which are all false for it.
bool ParseNumber(std::string_view text, double& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

[[noreturn]] void Fail(std::string_view script, const std::string& what) {
    throw MicrophoneError("microphone 'synth:" + std::string(script) + "': " + what +
                          " (expected AMP@T,AMP@T,... with 0 <= AMP <= 1 and times T >= 0 in seconds, not decreasing)");
}

// The first sample of a recording that starts at `startNanoseconds` whose time is at or after `atNanoseconds`.
std::int64_t FirstSampleAt(std::int64_t atNanoseconds, std::int64_t startNanoseconds, std::int64_t frequency) {
    const std::int64_t delta = atNanoseconds - startNanoseconds;
    // A segment that began before the recording applies from its first sample.
    if (delta <= 0) return 0;
    // Whole seconds and remainder are scaled apart, since a long delta times the frequency would
    // overflow 64 bits. The remainder is rounded up: at 44100 Hz, 1.001 s gives 44100 + 45, as
    // 44.1 samples becomes 45.
    const std::int64_t whole = delta / NanosecondsPerSecond;
    const std::int64_t rest = delta % NanosecondsPerSecond;
    return whole * frequency + (rest * frequency + NanosecondsPerSecond - 1) / NanosecondsPerSecond;
}

// Writes the square wave a block at a time, copied from one period pattern kept for the current amplitude: a
// physics step's 882 samples cost two copies, not a loop over every sample.
class SynthCaptureStream final : public ICaptureStream {
public:
    struct Change {
        std::int64_t FirstSample;
        float Amplitude;
    };

    SynthCaptureStream(std::vector<Change> changes, int frequency) : _changes(std::move(changes)), _pacer(frequency) {}

    bool Pull(float seconds, CaptureWriter& writer) override {
        std::int64_t remaining = _pacer.Take(seconds);
        while (remaining > 0 && !writer.IsFull()) {
            // Takes every change that is due, so the last one wins. With "0.2@0,0.5@3" opened at 4
            // s, both changes sit at sample 0 and the recording starts at 0.5.
            while (_next < _changes.size() && _changes[_next].FirstSample <= _sample) {
                SetAmplitude(_changes[_next++].Amplitude);
            }
            // Up to a block, and never past the next change of amplitude.
            std::int64_t count = std::min<std::int64_t>(remaining, Block);
            // The loop above left the next change ahead of _sample, so count is at least 1 and the
            // outer loop always moves on. With 882 samples due at sample 400 and a last change at
            // 500, the writes are 100, 512 and 270.
            if (_next < _changes.size()) count = std::min(count, _changes[_next].FirstSample - _sample);
            // Even samples are +amplitude: an odd one starts one into the pattern.
            const std::size_t phase = static_cast<std::size_t>(_sample % 2);
            // An odd phase with a full block reads up to element 512, which is why the pattern
            // holds one more than Block.
            writer.Write(std::span<const float>(_pattern.data() + phase, static_cast<std::size_t>(count)));
            _sample += count;
            remaining -= count;
        }
        return true;
    }

private:
    static constexpr std::int64_t Block = 512;

    void SetAmplitude(float amplitude) {
        // The pattern starts as zeros to match _amplitude, so silence before the first change
        // needs no fill.
        if (amplitude == _amplitude) return;
        _amplitude = amplitude;
        for (std::size_t i = 0; i < _pattern.size(); ++i) _pattern[i] = i % 2 == 0 ? amplitude : -amplitude;
    }

    std::vector<Change> _changes;
    std::size_t _next = 0;
    float _amplitude = 0.f;
    std::int64_t _sample = 0;
    SamplePacer _pacer;
    // +A, -A, +A ...: a block from either phase.
    std::array<float, Block + 1> _pattern{};
};

}  // namespace

std::vector<SynthSegment> ParseSynthScript(std::string_view script) {
    if (script.empty()) Fail(script, "no segment given");
    std::vector<SynthSegment> segments;
    std::size_t from = 0;
    // The bound includes size() so that a trailing comma yields an empty last item, which is
    // refused for lacking '@'. Without one, comma equals size() and the next `from` lies past it,
    // ending the loop.
    while (from <= script.size()) {
        const std::size_t comma = std::min(script.find(',', from), script.size());
        const std::string_view item = script.substr(from, comma - from);
        const std::string quoted = "'" + std::string(item) + "'";
        const std::size_t at = item.find('@');
        if (at == std::string_view::npos) Fail(script, "segment " + quoted + " is not AMP@T");
        double amplitude = 0.0;
        double start = 0.0;
        if (!ParseNumber(item.substr(0, at), amplitude) || amplitude < 0.0 || amplitude > 1.0) {
            Fail(script, "segment " + quoted + ": the amplitude is not a number from 0 to 1");
        }
        if (!ParseNumber(item.substr(at + 1), start) || start < 0.0 || start > LatestStartSeconds) {
            Fail(script, "segment " + quoted + ": the time is not a number of seconds from 0 on");
        }
        // Equal times pass; only going backwards is refused.
        if (!segments.empty() && start < segments.back().StartSeconds) {
            Fail(script, "segment " + quoted + " starts before the segment ahead of it");
        }
        segments.push_back({static_cast<float>(amplitude), start});
        from = comma + 1;
    }
    return segments;
}

SynthMicrophoneBackend::SynthMicrophoneBackend(std::vector<SynthSegment> script)
    : _devices{std::string(DeviceName)}, _script(std::move(script)) {}

std::unique_ptr<ICaptureStream> SynthMicrophoneBackend::Open(std::string_view device, int frequency) {
    if (device != DeviceName) throw MicrophoneError("there is no recording device '" + std::string(device) + "'");
    std::vector<SynthCaptureStream::Change> changes;
    changes.reserve(_script.size());
    for (const SynthSegment& segment : _script) {
        changes.push_back({FirstSampleAt(ToNanoseconds(segment.StartSeconds), _clock, frequency), segment.Amplitude});
    }
    return std::make_unique<SynthCaptureStream>(std::move(changes), frequency);
}

void SynthMicrophoneBackend::Advance(float seconds) {
    // Zero, negative and NaN steps leave the clock alone, so it never runs backwards. A step of
    // 0.02f rounds to 20,000,000 ns.
    if (seconds > 0.f) _clock += ToNanoseconds(static_cast<double>(seconds));
}

}  // namespace hush::engine
