/*
 * Keeps recorded samples in a clip of fixed length and reads them back with wrap-around. Recording
 * goes through a writer that borrows the clip: samples and silence share one append loop, which
 * moves the write position and the running count. A writer made with a staging buffer sends
 * everything there instead and leaves the clip untouched.
 */
#include "engine/microphone/CaptureClip.h"

#include <algorithm>

namespace hush::engine {

CaptureClip::CaptureClip(int samples, int frequency, bool loop)
    : _samples(static_cast<std::size_t>(std::max(samples, 1)), 0.f), _frequency(std::max(frequency, 1)), _loop(loop) {}

void CaptureClip::GetData(std::span<float> out, int offset) const {
    const std::size_t length = _samples.size();
    // In a clip of 4 samples, offset -1 leaves remainder -1, and adding 4 gives 3, the last
    // sample.
    const long long wrapped = offset % static_cast<long long>(length);
    std::size_t from = static_cast<std::size_t>(wrapped < 0 ? wrapped + static_cast<long long>(length) : wrapped);
    std::size_t done = 0;
    while (done < out.size()) {
        const std::size_t count = std::min(out.size() - done, length - from);
        std::copy_n(_samples.begin() + static_cast<std::ptrdiff_t>(from), count,
                    out.begin() + static_cast<std::ptrdiff_t>(done));
        done += count;
        from = 0;
    }
}

template <class Copy>
std::size_t CaptureWriter::Append(std::size_t count, Copy&& copy) {
    CaptureClip& clip = _clip;
    const std::size_t length = clip._samples.size();
    std::size_t done = 0;
    while (done < count) {
        // With length 4, position 3 and 3 samples for a looping clip, one goes to index 3, the
        // position wraps here to 0, and the other two leave it at 2. A full one-shot clip stops
        // here, so the returned count falls short.
        if (static_cast<std::size_t>(clip._writePosition) == length) {
            if (!clip._loop) break;
            clip._writePosition = 0;
        }
        const std::size_t at = static_cast<std::size_t>(clip._writePosition);
        const std::size_t chunk = std::min(count - done, length - at);
        copy(std::span<float>(clip._samples.data() + at, chunk), done);
        done += chunk;
        clip._writePosition += static_cast<int>(chunk);
    }
    // A looping clip never rests at its end: the position the next sample goes to is 0.
    if (clip._loop && static_cast<std::size_t>(clip._writePosition) == length) clip._writePosition = 0;
    clip._recorded += done;
    return done;
}

std::size_t CaptureWriter::Write(std::span<const float> samples) {
    // Staging has no limit: the whole count is taken even when the clip is full.
    if (_staging) {
        _staging->insert(_staging->end(), samples.begin(), samples.end());
        return samples.size();
    }
    return Append(samples.size(), [&](std::span<float> into, std::size_t from) {
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(from), into.size(), into.begin());
    });
}

std::size_t CaptureWriter::WriteSilence(std::size_t count) {
    if (_staging) {
        _staging->insert(_staging->end(), count, 0.f);
        return count;
    }
    return Append(count, [](std::span<float> into, std::size_t) { std::fill(into.begin(), into.end(), 0.f); });
}

}  // namespace hush::engine
