#include "engine/microphone/EchoCanceller.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>
#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>

namespace hush::engine {

namespace {

// Frames are a power of two of samples (speexdsp's transforms are quickest so), the largest within 6.4 ms: 256 at
// 44.1 and 48 kHz.
constexpr double LongestFrameSeconds = 0.0064;
// The longest echo path the filter learns: speaker to microphone, room reflections included.
constexpr double TailSeconds = 0.085;
// How far the residual echo is pushed down, alone and under the player's voice (speexdsp's defaults: -40, -15).
constexpr int EchoSuppressDecibels = -40;
constexpr int EchoSuppressActiveDecibels = -15;
// Longest wait of a recorded frame for its reference.
constexpr double LongestWaitSeconds = 0.06;
// The reference queue may run this far past its target before it is trimmed (the frame and the step do not
// beat in time).
constexpr double ReferenceSlackSeconds = 0.03;
// The reference ring holds this much; more than any latency the output keeps.
constexpr double ReferenceSeconds = 1.0;

int FrameFor(int frequency) {
    int frame = 1;
    while (frame * 2 <= static_cast<int>(frequency * LongestFrameSeconds)) frame *= 2;
    return frame;
}

// speexdsp works on 16-bit samples and resets itself, muting the frame, when a frame's energy nears full scale
// (a loud cry at 0.8 does): the canceller sees everything 12 dB down and its output is brought back up.
constexpr float Headroom = 0.25f;

short ToShort(float sample) {
    return static_cast<short>(std::lround(std::clamp(sample, -1.f, 1.f) * Headroom * 32767.f));
}

float FromShort(short sample) { return std::clamp(static_cast<float>(sample) / (Headroom * 32767.f), -1.f, 1.f); }

}  // namespace

struct EchoCanceller::State {
    SpeexEchoState* Echo = nullptr;
    // Takes out what the linear filter leaves of the echo (nothing else: no denoising, no gain control).
    SpeexPreprocessState* Residual = nullptr;
    // From the mix's frequency to the recording's, made when the two differ.
    SpeexResamplerState* Resampler = nullptr;
    int ResamplerFrom = 0;
    ~State() {
        if (Residual) speex_preprocess_state_destroy(Residual);
        if (Echo) speex_echo_state_destroy(Echo);
        if (Resampler) speex_resampler_destroy(Resampler);
    }
};

EchoCanceller::EchoCanceller(int frequency)
    : _state(std::make_unique<State>()),
      _frequency(std::max(frequency, 1)),
      _frame(FrameFor(_frequency)),
      _reference(static_cast<std::size_t>(std::ceil(_frequency * ReferenceSeconds))),
      _recordedFrame(static_cast<std::size_t>(_frame)),
      _referenceFrame(static_cast<std::size_t>(_frame)),
      _cancelledFrame(static_cast<std::size_t>(_frame)) {
    const int tail = static_cast<int>(std::lround(_frequency * TailSeconds));
    _state->Echo = speex_echo_state_init(_frame, tail);
    int rate = _frequency;
    speex_echo_ctl(_state->Echo, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
    _state->Residual = speex_preprocess_state_init(_frame, _frequency);
    int off = 0;
    int on = 1;
    // The residual echo is taken out by the same spectral gain as noise; noise itself is left alone (0 dB).
    int noise = 0;
    speex_preprocess_ctl(_state->Residual, SPEEX_PREPROCESS_SET_DENOISE, &on);
    speex_preprocess_ctl(_state->Residual, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &noise);
    speex_preprocess_ctl(_state->Residual, SPEEX_PREPROCESS_SET_AGC, &off);
    speex_preprocess_ctl(_state->Residual, SPEEX_PREPROCESS_SET_DEREVERB, &off);
    speex_preprocess_ctl(_state->Residual, SPEEX_PREPROCESS_SET_ECHO_STATE, _state->Echo);
    int suppress = EchoSuppressDecibels;
    int suppressActive = EchoSuppressActiveDecibels;
    speex_preprocess_ctl(_state->Residual, SPEEX_PREPROCESS_SET_ECHO_SUPPRESS, &suppress);
    speex_preprocess_ctl(_state->Residual, SPEEX_PREPROCESS_SET_ECHO_SUPPRESS_ACTIVE, &suppressActive);
    _pending.reserve(static_cast<std::size_t>(_frequency));
}

EchoCanceller::~EchoCanceller() = default;

void EchoCanceller::DropReference(std::size_t count) {
    count = std::min(count, _referenceCount);
    _referenceStart = (_referenceStart + count) % _reference.size();
    _referenceCount -= count;
}

void EchoCanceller::PadReference(std::size_t count) {
    const std::size_t capacity = _reference.size();
    count = std::min(count, capacity - _referenceCount);
    _referenceStart = (_referenceStart + capacity - count) % capacity;
    for (std::size_t i = 0; i < count; ++i) _reference[(_referenceStart + i) % capacity] = 0.f;
    _referenceCount += count;
}

void EchoCanceller::PushReference(std::span<const float> mono, int frequency, int latencyFrames) {
    frequency = std::max(frequency, 1);
    _latency = static_cast<int>(static_cast<long long>(std::max(latencyFrames, 0)) * _frequency / frequency);
    if (frequency == _frequency) {
        QueueReference(mono);
        return;
    }
    if (!_state->Resampler || _state->ResamplerFrom != frequency) {
        if (_state->Resampler) speex_resampler_destroy(_state->Resampler);
        int error = 0;
        _state->Resampler = speex_resampler_init(1, static_cast<spx_uint32_t>(frequency),
                                                 static_cast<spx_uint32_t>(_frequency), 4, &error);
        _state->ResamplerFrom = frequency;
        if (!_state->Resampler) return;
    }
    _resampled.resize(mono.size() * static_cast<std::size_t>(_frequency) / static_cast<std::size_t>(frequency) + 16);
    auto in = static_cast<spx_uint32_t>(mono.size());
    auto made = static_cast<spx_uint32_t>(_resampled.size());
    speex_resampler_process_float(_state->Resampler, 0, mono.data(), &in, _resampled.data(), &made);
    QueueReference(std::span<const float>(_resampled.data(), made));
}

void EchoCanceller::QueueReference(std::span<const float> mono) {
    const std::size_t capacity = _reference.size();
    // A full ring drops its oldest: that sound was heard long ago.
    if (mono.size() > capacity) mono = mono.last(capacity);
    if (_referenceCount + mono.size() > capacity) DropReference(_referenceCount + mono.size() - capacity);
    for (const float sample : mono) {
        _reference[(_referenceStart + _referenceCount) % capacity] = sample;
        ++_referenceCount;
    }
}

void EchoCanceller::ProcessFrame(const float* recorded, bool withReference, std::vector<float>& out) {
    const auto frame = static_cast<std::size_t>(_frame);
    for (std::size_t i = 0; i < frame; ++i) _recordedFrame[i] = ToShort(recorded[i]);
    const std::size_t available = withReference ? std::min(frame, _referenceCount) : 0;
    for (std::size_t i = 0; i < frame; ++i) {
        _referenceFrame[i] = i < available ? ToShort(_reference[(_referenceStart + i) % _reference.size()]) : 0;
    }
    DropReference(available);
    speex_echo_cancellation(_state->Echo, _recordedFrame.data(), _referenceFrame.data(), _cancelledFrame.data());
    speex_preprocess_run(_state->Residual, _cancelledFrame.data());
    for (std::size_t i = 0; i < frame; ++i) out.push_back(FromShort(_cancelledFrame[i]));
}

void EchoCanceller::Process(std::span<const float> recorded, bool referenceLive, std::vector<float>& out) {
    if (!referenceLive) {
        // Nothing plays: what waited goes first, then the rest, untouched.
        out.insert(out.end(), _pending.begin(), _pending.end());
        _pending.clear();
        out.insert(out.end(), recorded.begin(), recorded.end());
        DropReference(_referenceCount);
        return;
    }
    _pending.insert(_pending.end(), recorded.begin(), recorded.end());
    const auto frame = static_cast<std::size_t>(_frame);
    // Keep the reference from running ahead of what the speaker is playing now (see the class comment).
    const auto slack = static_cast<std::size_t>(_frequency * ReferenceSlackSeconds);
    const std::size_t target = static_cast<std::size_t>(_latency) + _pending.size();
    if (_referenceCount > target + slack) DropReference(_referenceCount - target);
    // A device is fed ahead of what it plays, so the reference of every recorded sample was rendered already;
    // what is missing (sound from before this recording's canceller, a block lost) was not the game's: silence.
    if (_latency > 0 && _referenceCount < _pending.size()) PadReference(_pending.size() - _referenceCount);

    const auto longestWait = static_cast<std::size_t>(_frequency * LongestWaitSeconds);
    std::size_t done = 0;
    while (_pending.size() - done >= frame) {
        const bool referenceThere = _referenceCount >= frame;
        if (!referenceThere && _pending.size() - done < longestWait) break;
        ProcessFrame(_pending.data() + done, true, out);
        done += frame;
    }
    _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(done));
}

}  // namespace hush::engine
