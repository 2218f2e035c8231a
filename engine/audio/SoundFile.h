#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace hush::engine {

// A sound file that cannot be used; the message says why (missing, not audio, too long, damaged).
class SoundFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A decoded sound: interleaved float samples in -1..1 (NaN read as 0).
struct DecodedSound {
    int Frequency = 0;
    int Channels = 0;
    std::vector<float> Samples;
    // Set when the file claimed more than it holds (a WAV cut short): what is there was read.
    std::string Warning;

    [[nodiscard]] std::size_t Frames() const { return Channels > 0 ? Samples.size() / Channels : 0; }
};

// The longest sound a file may decode to: 10 minutes of 48 kHz, in frames, and no more than that much stereo in
// samples. A longer file is refused before anything of that size is allocated.
inline constexpr std::size_t LongestSoundFrames = 600 * 48'000;
inline constexpr std::size_t LargestSoundSamples = LongestSoundFrames * 2;

// Reads a WAV (any PCM width, float), FLAC or Ogg Vorbis file through libsndfile, as it is (rate, channels).
// Throws SoundFileError for a missing or unreadable file, one that is not audio, or one too long to decode.
[[nodiscard]] DecodedSound ReadSoundFile(const std::filesystem::path& path);

// Each frame's channels averaged.
[[nodiscard]] std::vector<float> MixDownToMono(std::span<const float> interleaved, int channels);

// Band-limited resampling (speexdsp) of interleaved samples from one rate to another; the duration is kept to the
// nearest frame and the signal is aligned (the filter's delay is taken out). The same rate returns a copy.
[[nodiscard]] std::vector<float> Resample(std::span<const float> interleaved, int channels, int fromFrequency,
                                          int toFrequency);

// Writes interleaved float samples (held to -1..1) as a sound file whose kind follows the extension: ".wav" 16-bit
// PCM, ".flac" 16-bit FLAC, ".ogg" Ogg Vorbis. Blocks are written as they come, so a long run never holds its mix
// in memory; the file is complete once the writer is closed or destroyed.
class SoundFileWriter {
public:
    // Throws SoundFileError when the file cannot be made (an unknown extension, a folder that does not exist).
    SoundFileWriter(const std::filesystem::path& path, int channels, int frequency);
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    // Whole frames only; false once a write failed (the disk is full).
    bool Write(std::span<const float> interleaved);
    void Close();
    [[nodiscard]] std::size_t FramesWritten() const { return _frames; }

private:
    struct File;
    std::unique_ptr<File> _file;
    int _channels;
    std::size_t _frames = 0;
};

// The whole sound at once through a SoundFileWriter.
void WriteSoundFile(const std::filesystem::path& path, std::span<const float> interleaved, int channels, int frequency);

}  // namespace hush::engine
