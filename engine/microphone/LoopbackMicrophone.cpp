/*
 * Simulates a microphone in the same room as the speakers: what it records is the game's own
 * rendered mix, delayed, scaled and with two reflections, plus an optional scripted voice. The
 * backend stores the mix in a ring as it is rendered, and each open stream reads that ring through
 * a shared pointer. A stream counts the samples that game time owes it, but holds them back until
 * the mix they echo has been rendered or the wait limit is reached. The voice is queued alongside
 * so that both stay in step.
 */
#include "engine/microphone/LoopbackMicrophone.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/microphone/CaptureClip.h"
#include "engine/microphone/SamplePacer.h"

namespace hush::engine {

namespace {

// Both reflections are timed from the main echo, 336 and 912 samples after it at 48 kHz. The
// negative gain inverts the second one.
constexpr double FirstReflectionSeconds = 0.007;
constexpr float FirstReflectionGain = 0.35f;
constexpr double SecondReflectionSeconds = 0.019;
constexpr float SecondReflectionGain = -0.2f;
// Seconds of the mix the room remembers: the longest delay plus its reflections, and then some.
constexpr double HistorySeconds = 2.0;
// A recording may wait this long for the sound it echoes; past it, the room was silent.
constexpr double LongestWaitSeconds = 0.1;

[[noreturn]] void Fail(std::string_view text, const std::string& what) {
    throw MicrophoneError("microphone 'loopback:" + std::string(text) + "': " + what +
                          " (expected DELAY_MS,GAIN[+AMP@T,...] with 0 <= DELAY_MS <= 1000 and 0 <= GAIN <= 10)");
}

bool ParseNumber(std::string_view text, double& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    // The number must fill the whole text, so "12ms" is refused. from_chars also accepts "inf" and
    // "nan", which the finite test turns away.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

}  // namespace

// Reads "120,0.5" as a delay of 120 ms and a gain of 0.5 with no voice; whatever follows the first
// '+' goes to the synth script parser. A bad delay or gain throws MicrophoneError quoting the
// whole text.
LoopbackPath ParseLoopbackPath(std::string_view text) {
    LoopbackPath path;
    const std::size_t plus = text.find('+');
    const std::string_view echo = text.substr(0, plus);
    const std::size_t comma = echo.find(',');
    if (comma == std::string_view::npos) Fail(text, "'" + std::string(echo) + "' is not DELAY_MS,GAIN");
    if (!ParseNumber(echo.substr(0, comma), path.DelayMilliseconds) || path.DelayMilliseconds < 0.0 ||
        path.DelayMilliseconds > 1000.0) {
        Fail(text, "the delay is not a number of milliseconds from 0 to 1000");
    }
    double gain = 0.0;
    if (!ParseNumber(echo.substr(comma + 1), gain) || gain < 0.0 || gain > 10.0) {
        Fail(text, "the gain is not a number from 0 to 10");
    }
    path.Gain = static_cast<float>(gain);
    if (plus != std::string_view::npos) path.Voice = ParseSynthScript(text.substr(plus + 1));
    return path;
}

// The mix as heard, at the rate it was rendered, indexed from the backend's start.
struct LoopbackMicrophoneBackend::Room {
    LoopbackPath Path;
    int Frequency = 0;
    std::vector<float> History;
    // Total of samples ever heard, and so the index of the next one. It does not wrap with the
    // ring, which lets At tell a forgotten sample from a kept one.
    std::uint64_t Heard = 0;

    // Sample `index` of the mix (0 before the start, or once forgotten).
    [[nodiscard]] float At(std::int64_t index) const {
        // The negative test comes first because the casts to unsigned would turn such an index
        // into a huge one. With a ring of 96000 and 100000 samples heard, index 4000 is the oldest
        // still readable.
        if (index < 0 || History.empty() || static_cast<std::uint64_t>(index) >= Heard ||
            Heard - static_cast<std::uint64_t>(index) > History.size()) {
            return 0.f;
        }
        return History[static_cast<std::size_t>(index) % History.size()];
    }
};

namespace {

class LoopbackCaptureStream final : public ICaptureStream {
public:
    LoopbackCaptureStream(std::shared_ptr<const LoopbackMicrophoneBackend::Room> room,
                          std::unique_ptr<ICaptureStream> voice, int frequency)
        : _room(std::move(room)),
          _voice(std::move(voice)),
          _voiceClip(1, frequency, true),
          _frequency(frequency),
          _pacer(frequency),
          _start(static_cast<std::int64_t>(_room->Heard)) {
        _voiceSamples.reserve(static_cast<std::size_t>(frequency));
        _chunk.reserve(static_cast<std::size_t>(frequency));
    }

    bool Pull(float seconds, CaptureWriter& writer) override {
        const std::int64_t wanted = _pacer.Take(seconds);
        // The writer needs a clip to refer to, but with staging given it appends only to
        // `_voiceSamples`; the one-sample clip is never written.
        CaptureWriter voice(_voiceClip, _voiceSamples);
        if (_voice) {
            _voice->Pull(seconds, voice);
        } else {
            voice.WriteSilence(static_cast<std::size_t>(wanted));
        }
        _owed += wanted;
        // In the mix's own rate; the recording's samples map onto it by time.
        const double scale = _room->Frequency > 0 ? static_cast<double>(_room->Frequency) / _frequency : 1.0;
        const auto delay = static_cast<std::int64_t>(std::llround(_room->Path.DelayMilliseconds / 1000.0 * _frequency));
        const auto first = static_cast<std::int64_t>(std::llround(FirstReflectionSeconds * _frequency));
        const auto second = static_cast<std::int64_t>(std::llround(SecondReflectionSeconds * _frequency));
        const auto longestWait = static_cast<std::int64_t>(LongestWaitSeconds * _frequency);
        // How far into the recording the rendered mix reaches, through the delay.
        const auto heard = static_cast<std::int64_t>(static_cast<double>(_room->Heard) / scale) -
                           static_cast<std::int64_t>(static_cast<double>(_start) / scale) + delay;
        std::int64_t count = std::min(_owed, std::max<std::int64_t>(heard - _next, 0));
        // At 48 kHz the limit is 4800 samples. If 5600 are owed and none is ready, 800 go out now,
        // and any echo not yet rendered reads as 0.
        if (_owed - count > longestWait) count = _owed - longestWait;
        _chunk.clear();
        const float gain = _room->Path.Gain;
        for (std::int64_t i = 0; i < count; ++i) {
            // Negative during the first `delay` samples, which maps to before `_start`: a new
            // recording still picks up the echo of sound rendered before it opened.
            const std::int64_t at = _next + i - delay;
            const auto mixIndex = [&](std::int64_t k) {
                return _start + static_cast<std::int64_t>(std::llround(static_cast<double>(k) * scale));
            };
            const float echo = _room->At(mixIndex(at)) + FirstReflectionGain * _room->At(mixIndex(at - first)) +
                               SecondReflectionGain * _room->At(mixIndex(at - second));
            const std::size_t voiceAt = static_cast<std::size_t>(i);
            const float spoken = voiceAt < _voiceSamples.size() ? _voiceSamples[voiceAt] : 0.f;
            _chunk.push_back(std::clamp(gain * echo + spoken, -1.f, 1.f));
        }
        // Voice samples leave with the echo they were mixed with, so the front of the queue always
        // matches `_next`.
        _voiceSamples.erase(
            _voiceSamples.begin(),
            _voiceSamples.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(_voiceSamples.size(), count)));
        writer.Write(_chunk);
        _next += count;
        _owed -= count;
        return true;
    }

private:
    std::shared_ptr<const LoopbackMicrophoneBackend::Room> _room;
    std::unique_ptr<ICaptureStream> _voice;
    CaptureClip _voiceClip;
    std::vector<float> _voiceSamples;
    std::vector<float> _chunk;
    int _frequency;
    SamplePacer _pacer;
    // The mix sample heard when the recording started, the recording's next sample, and samples owed.
    std::int64_t _start;
    std::int64_t _next = 0;
    std::int64_t _owed = 0;
};

}  // namespace

LoopbackMicrophoneBackend::LoopbackMicrophoneBackend(LoopbackPath path)
    : _devices{std::string(DeviceName)}, _room(std::make_shared<Room>()), _voice(path.Voice) {
    // The voice script was read by the initializer above, before this move empties `path`.
    _room->Path = std::move(path);
}

LoopbackMicrophoneBackend::~LoopbackMicrophoneBackend() = default;

std::unique_ptr<ICaptureStream> LoopbackMicrophoneBackend::Open(std::string_view device, int frequency) {
    if (device != DeviceName) throw MicrophoneError("there is no recording device '" + std::string(device) + "'");
    std::unique_ptr<ICaptureStream> voice;
    // Without a script the stream gets a null voice and queues silence in its place.
    if (!_room->Path.Voice.empty()) voice = _voice.Open(SynthMicrophoneBackend::DeviceName, frequency);
    return std::make_unique<LoopbackCaptureStream>(_room, std::move(voice), frequency);
}

// Only the voice follows game time here; the room moves on as blocks reach HearOutput.
void LoopbackMicrophoneBackend::Advance(float seconds) { _voice.Advance(seconds); }

void LoopbackMicrophoneBackend::HearOutput(std::span<const float> mono, int frequency) {
    Room& room = *_room;
    // The first block sets the mix rate and the ring's size, 96000 samples at 48 kHz. Until then
    // streams use a scale of 1 and the room reads as silent.
    if (room.History.empty()) {
        room.Frequency = frequency;
        room.History.assign(static_cast<std::size_t>(HistorySeconds * frequency), 0.f);
    }
    for (const float sample : mono) room.History[room.Heard++ % room.History.size()] = sample;
}

}  // namespace hush::engine
