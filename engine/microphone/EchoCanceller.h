#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace hush::engine {

// Takes the game's own sound out of one recording (speexdsp's adaptive echo canceller and its residual-echo
// suppressor): the reference is the mix the engine rendered, mono at the recording's frequency, pushed as each
// block is rendered. The recording goes through in frames of 256 samples (5.8 ms at 44.1 kHz), so a sample waits
// at most that long, and to the next physics step, for its frame to fill.
//
// Alignment: a rendered block is heard after the output latency (what the device has queued); the reference
// queue is kept no longer than that latency plus the samples about to be processed, so the reference of a
// frame is the sound that left the speaker while the frame was recorded, or just after (which the filter's
// 85 ms tail takes up). A device is fed ahead of what it plays, so a frame's reference is always there (what is
// missing was never the game's sound and counts as silence). A file is rendered after the physics steps, in game
// time: there a frame waits for its reference, at most 60 ms; then it goes through as it is.
class EchoCanceller {
public:
    explicit EchoCanceller(int frequency);
    ~EchoCanceller();
    EchoCanceller(const EchoCanceller&) = delete;
    EchoCanceller& operator=(const EchoCanceller&) = delete;

    [[nodiscard]] int FrameSamples() const { return _frame; }
    [[nodiscard]] int Frequency() const { return _frequency; }

    // The rendered mix at `frequency` (resampled to the recording's when they differ), and the output latency
    // in frames of the mix at that moment.
    void PushReference(std::span<const float> mono, int frequency, int latencyFrames);

    // Takes the recorded samples and appends what is ready, cancelled, to `out`. With `referenceLive` false
    // (nothing is rendered) the samples go through untouched and at once.
    void Process(std::span<const float> recorded, bool referenceLive, std::vector<float>& out);

    // Reference samples queued.
    [[nodiscard]] std::size_t QueuedReference() const { return _referenceCount; }

private:
    struct State;

    void ProcessFrame(const float* recorded, bool withReference, std::vector<float>& out);
    void DropReference(std::size_t count);
    // Silence in front of the queued reference.
    void PadReference(std::size_t count);
    void QueueReference(std::span<const float> mono);

    std::unique_ptr<State> _state;
    int _frequency;
    int _frame;
    int _latency = 0;
    // Recorded samples waiting for a whole frame or for their reference.
    std::vector<float> _pending;
    // A ring of reference samples.
    std::vector<float> _reference;
    std::size_t _referenceStart = 0;
    std::size_t _referenceCount = 0;
    std::vector<short> _recordedFrame;
    std::vector<short> _referenceFrame;
    std::vector<short> _cancelledFrame;
    std::vector<float> _resampled;
};

}  // namespace hush::engine
