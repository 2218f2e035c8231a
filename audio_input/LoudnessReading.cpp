#include "audio_input/LoudnessReading.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/microphone/CaptureClip.h"

namespace hush {

float PeakWindowMean(const engine::CaptureClip& clip, std::uint64_t from, std::uint64_t to, int window) {
    const std::span<const float> data = clip.Data();
    const auto length = static_cast<std::uint64_t>(data.size());
    const auto size = static_cast<std::uint64_t>(std::max(window, 1));
    if (size > length) return 0.f;
    // The first window ends one sample after `from`, holds `size` samples, and starts no earlier than the oldest
    // sample the clip still holds.
    std::uint64_t end = std::max({from + 1, size, to > length ? to - length + size : size});
    if (end > to) return 0.f;
    std::size_t head = static_cast<std::size_t>((end - size) % length);
    double sum = 0.0;
    for (std::uint64_t i = 0; i < size; ++i) {
        sum += std::fabs(data[head]);
        if (++head == data.size()) head = 0;
    }
    // `head` is now where the window's next sample comes in; `tail` the oldest one it lets go.
    std::size_t tail = static_cast<std::size_t>((end - size) % length);
    double loudest = sum;
    for (; end < to; ++end) {
        sum += std::fabs(data[head]) - std::fabs(data[tail]);
        loudest = std::max(loudest, sum);
        if (++head == data.size()) head = 0;
        if (++tail == data.size()) tail = 0;
    }
    // The running sum can drift a hair below zero over silence.
    return static_cast<float>(std::max(loudest, 0.0) / static_cast<double>(size));
}

}  // namespace hush
