#pragma once

#include <cstdint>

namespace hush::engine {
class CaptureClip;
}

namespace hush {

// The highest mean absolute value of `window` consecutive samples among the windows that end on a sample recorded
// after the first `from` samples, up to the first `to` (counts of samples recorded since the clip's start, wraps of
// its loop included): every window that holds a sample captured since the previous reading, those reaching back
// across it included, so that a short sound anywhere between two readings is heard. Windows wrap round the loop and
// never reach back past what the clip still holds. 0 when no window ends there (nothing new, or fewer than
// `window` samples recorded in all). One pass, no allocation.
[[nodiscard]] float PeakWindowMean(const engine::CaptureClip& clip, std::uint64_t from, std::uint64_t to, int window);

}  // namespace hush
