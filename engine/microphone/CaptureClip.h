#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace hush::engine {

// The clip a microphone records into: a fixed number of mono float samples (-1..1) at one frequency. A looping
// clip is a ring that the recording wraps round to sample 0; a one-shot clip fills once and the recording ends.
// The clip outlives its recording: after End its samples stay as they were. Main thread only.
class CaptureClip {
public:
    CaptureClip(int samples, int frequency, bool loop);
    CaptureClip(const CaptureClip&) = delete;
    CaptureClip& operator=(const CaptureClip&) = delete;

    // Sample count: length in seconds × frequency. Always at least 1.
    [[nodiscard]] int Samples() const { return static_cast<int>(_samples.size()); }
    // Samples per second.
    [[nodiscard]] int Frequency() const { return _frequency; }
    // Seconds.
    [[nodiscard]] float Length() const { return static_cast<float>(Samples()) / static_cast<float>(_frequency); }
    [[nodiscard]] bool Loop() const { return _loop; }

    // Copies out.size() samples starting at sample `offset`; a read that runs past the end wraps round to
    // sample 0 and carries on (as often as it needs to). An offset outside the clip is taken modulo its length,
    // so -1 is the last sample. Samples not recorded yet read 0. Makes no allocation.
    void GetData(std::span<float> out, int offset) const;
    // Every sample of the clip in place (the ring of a looping one: sample i of the recording is at
    // i % Samples()), for readers that cannot afford a copy.
    [[nodiscard]] std::span<const float> Data() const { return _samples; }

    // The index the next recorded sample goes to: 0 … Samples() − 1, back to 0 at each wrap of a looping clip;
    // Samples() once a one-shot clip is full.
    [[nodiscard]] int WritePosition() const { return _writePosition; }
    // Every sample recorded into the clip since its start, wraps included.
    [[nodiscard]] std::uint64_t RecordedCount() const { return _recorded; }
    // A one-shot clip that has no room left.
    [[nodiscard]] bool IsFull() const { return !_loop && _writePosition == Samples(); }

private:
    friend class CaptureWriter;

    std::vector<float> _samples;
    int _frequency;
    bool _loop;
    int _writePosition = 0;
    std::uint64_t _recorded = 0;
};

// The recording side of a clip, held by the microphone while it records: appends at the write position, or, for
// a recording that goes through the echo canceller first, to the end of a staging buffer.
class CaptureWriter {
public:
    explicit CaptureWriter(CaptureClip& clip) : _clip(clip) {}
    CaptureWriter(CaptureClip& clip, std::vector<float>& staging) : _clip(clip), _staging(&staging) {}

    // Appends the samples; a looping clip wraps round, a one-shot clip takes what fits. Returns the count taken.
    std::size_t Write(std::span<const float> samples);
    // Appends `count` zeros, under the same rules.
    std::size_t WriteSilence(std::size_t count);

    [[nodiscard]] bool IsFull() const { return _clip.IsFull(); }

private:
    template <class Copy>
    std::size_t Append(std::size_t count, Copy&& copy);

    CaptureClip& _clip;
    std::vector<float>* _staging = nullptr;
};

}  // namespace hush::engine
