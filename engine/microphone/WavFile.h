#pragma once

#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

namespace hush::engine {

// A WAV file that cannot be read; the message says why.
class WavError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WavSound {
    int Frequency = 0;
    // Channels of the file, before the mixdown.
    int Channels = 0;
    // One sample per frame, the average of the frame's channels, in -1..1 (NaN reads as 0).
    std::vector<float> Mono;
};

// Reads a RIFF/WAVE file of 16-bit integer PCM or 32-bit float samples (plain or WAVE_FORMAT_EXTENSIBLE), any
// channel count, mixed down to mono. Throws WavError for a missing, unreadable, damaged or unsupported file.
[[nodiscard]] WavSound ReadWavMono(const std::filesystem::path& path);

// Linear interpolation from one frequency to another; the duration is kept (to the nearest sample).
[[nodiscard]] std::vector<float> ResampleLinear(std::span<const float> samples, int fromFrequency, int toFrequency);

}  // namespace hush::engine
