/*
 * Loads a WAV file into memory, finds its format and sample data, and averages the channels into
 * mono floats; a separate function changes the sample rate. The decoding loop reads raw pointers
 * without bounds checks, so it depends on the work done before it: the chunk walk proves that each
 * chunk lies inside the buffer, and ParseFormat proves that the frame layout is consistent. The
 * data pointer points into the loaded bytes, which therefore have to live until the mixdown is
 * done. Problems found in the file are thrown as WavError.
 */
#include "engine/microphone/WavFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace hush::engine {

namespace {

constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatFloat = 3;
constexpr std::uint16_t FormatExtensible = 0xFFFE;
// The GUID of an extensible format after its first two bytes (the plain format tag).
constexpr unsigned char ExtensibleGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Far beyond any sound the microphone is fed with; a guard against reading a wrong file into memory.
constexpr std::uintmax_t LargestFile = std::uintmax_t{1} << 30;

// Assembles the value from single bytes, so neither the host's byte order nor the alignment of
// `at` matters. The caller makes sure the bytes exist.
std::uint16_t Read16(const unsigned char* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }
std::uint32_t Read32(const unsigned char* at) {
    // Widened before shifting: a byte of 0x80 or more moved up by 24 would not fit a signed int.
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

std::vector<unsigned char> ReadWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) throw WavError("the file does not exist");
    if (std::filesystem::is_directory(status)) throw WavError("it is a folder, not a file");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw WavError("the file cannot be read (" + error.message() + ")");
    // Checked before the buffer is allocated, since the size comes straight from the file system.
    if (size > LargestFile) throw WavError("the file is larger than 1 GiB");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw WavError("the file cannot be opened for reading");
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a file that became shorter after its size was taken.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) throw WavError("the file cannot be read whole");
    return bytes;
}

struct Format {
    std::uint16_t Tag = 0;
    int Channels = 0;
    int Frequency = 0;
    int BlockAlign = 0;
    int Bits = 0;
};

// Expects `size` readable bytes at `at`. A format that is returned has at least one channel,
// 16-bit PCM or 32-bit float samples, and a BlockAlign above zero.
Format ParseFormat(const unsigned char* at, std::uint32_t size) {
    if (size < 16) throw WavError("the 'fmt ' chunk is too short");
    Format format;
    format.Tag = Read16(at);
    format.Channels = Read16(at + 2);
    const std::uint32_t frequency = Read32(at + 4);
    format.BlockAlign = Read16(at + 12);
    format.Bits = Read16(at + 14);
    // Here the real tag is the first two bytes of a 16-byte GUID at offset 24, hence the 40 bytes
    // needed. Once it replaces the tag, the checks below treat the file like a plain one.
    if (format.Tag == FormatExtensible) {
        if (size < 40) throw WavError("the extensible 'fmt ' chunk is too short");
        const unsigned char* guid = at + 24;
        if (std::memcmp(guid + 2, ExtensibleGuidTail, sizeof ExtensibleGuidTail) != 0) {
            throw WavError("the extensible sub-format is not PCM or float");
        }
        format.Tag = Read16(guid);
    }
    if (format.Channels < 1) throw WavError("the file has no channel");
    // Tested while still unsigned; a rate such as 4,000,000,000 would not fit the int it is stored
    // in.
    if (frequency < 1 || frequency > 1'000'000)
        throw WavError("the sample rate " + std::to_string(frequency) + " Hz is out of range");
    format.Frequency = static_cast<int>(frequency);
    const bool pcm16 = format.Tag == FormatPcm && format.Bits == 16;
    const bool float32 = format.Tag == FormatFloat && format.Bits == 32;
    if (!pcm16 && !float32) {
        const std::string kind = format.Tag == FormatPcm     ? std::to_string(format.Bits) + "-bit PCM"
                                 : format.Tag == FormatFloat ? std::to_string(format.Bits) + "-bit float"
                                                             : "format tag " + std::to_string(format.Tag);
        throw WavError("its samples are " + kind + "; 16-bit PCM and 32-bit float are read");
    }
    // For 16-bit stereo this must be 2 × 16 / 8 = 4. It keeps each channel's sample inside its
    // frame and the later division by BlockAlign away from zero.
    if (format.BlockAlign != format.Channels * format.Bits / 8)
        throw WavError("the frame size does not match the channels");
    return format;
}

float Clean(float sample) {
    // NaN has to be caught first, because clamp would hand it back unchanged; infinities do end up
    // at -1 or 1.
    if (std::isnan(sample)) return 0.f;
    return std::clamp(sample, -1.f, 1.f);
}

float ReadSample(const unsigned char* at, const Format& format) {
    // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1, so PCM needs no
    // clamping. The tag alone decides, as ParseFormat lets only one sample width through for each.
    if (format.Tag == FormatPcm) return static_cast<float>(static_cast<std::int16_t>(Read16(at))) / 32768.f;
    return Clean(std::bit_cast<float>(Read32(at)));
}

}  // namespace

WavSound ReadWavMono(const std::filesystem::path& path) {
    const std::vector<unsigned char> bytes = ReadWholeFile(path);
    // The size field at offset 4 is not consulted; the walk is bounded by the bytes really loaded.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        throw WavError("it is not a WAV file (no RIFF/WAVE header)");
    }
    std::optional<Format> format;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t at = 12;
    // `at` never exceeds bytes.size() here, or this unsigned subtraction would wrap to a huge
    // number. The 8 bytes are the chunk's name and size, and having them also keeps the
    // subtraction in the size check below from wrapping.
    while (bytes.size() - at >= 8) {
        const unsigned char* chunk = bytes.data() + at;
        const std::uint32_t size = Read32(chunk + 4);
        if (size > bytes.size() - at - 8) {
            // Damage after the two chunks we need leaves the sound whole.
            if (format && data) break;
            throw WavError("the '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' chunk is cut short");
        }
        // The first chunk of each kind counts and later ones are skipped. The two may come in
        // either order, because decoding waits until the walk is over.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !format) format = ParseFormat(chunk + 8, size);
        if (std::memcmp(chunk, "data", 4) == 0 && !data) {
            data = chunk + 8;
            dataSize = size;
        }
        // Chunks are padded to an even size.
        at += 8 + static_cast<std::size_t>(size) + (size & 1u);
        // An odd last chunk may lack its padding byte: in a 47-byte file, a chunk at 36 holding 3
        // bytes moves `at` to 48.
        if (at > bytes.size()) break;
    }
    if (!format) throw WavError("it has no 'fmt ' chunk");
    if (!data) throw WavError("it has no 'data' chunk");

    WavSound sound;
    sound.Frequency = format->Frequency;
    sound.Channels = format->Channels;
    // An incomplete last frame is dropped: 10 bytes in frames of 4 give 2 frames. An empty data
    // chunk gives an empty sound, not an error.
    const std::size_t frames = dataSize / static_cast<std::size_t>(format->BlockAlign);
    const std::size_t bytesPerSample = static_cast<std::size_t>(format->Bits / 8);
    sound.Mono.resize(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const unsigned char* first = data + frame * static_cast<std::size_t>(format->BlockAlign);
        float sum = 0.f;
        for (int channel = 0; channel < format->Channels; ++channel) {
            sum += ReadSample(first + static_cast<std::size_t>(channel) * bytesPerSample, *format);
        }
        sound.Mono[frame] = sum / static_cast<float>(format->Channels);
    }
    return sound;
}

std::vector<float> ResampleLinear(std::span<const float> samples, int fromFrequency, int toFrequency) {
    // Nothing to convert, or a frequency below 1: the samples come back as they are.
    if (samples.empty() || fromFrequency == toFrequency || fromFrequency < 1 || toFrequency < 1) {
        return {samples.begin(), samples.end()};
    }
    const auto from = static_cast<std::uint64_t>(fromFrequency);
    const auto to = static_cast<std::uint64_t>(toFrequency);
    // Adding half the divisor rounds to the nearest count: 441 samples from 44100 to 48000 Hz give
    // 480. A very short sound can round to nothing, as one sample from 48000 to 8000 Hz does.
    const std::uint64_t count = (samples.size() * to + from / 2) / from;
    const std::size_t last = samples.size() - 1;
    std::vector<float> out(static_cast<std::size_t>(count));
    for (std::uint64_t j = 0; j < count; ++j) {
        // The source position of output sample j is j × from / to, kept as a whole part and an exact fraction.
        const std::uint64_t position = j * from;
        const std::size_t index = std::min(static_cast<std::size_t>(position / to), last);
        const float fraction = static_cast<float>(position % to) / static_cast<float>(to);
        const float a = samples[index];
        // Past the last sample both neighbours are the same one, so its value is held. Doubling
        // the rate of two samples reads positions 0, 0.5, 1 and 1.5, and the last of these repeats
        // sample 1.
        const float b = samples[std::min(index + 1, last)];
        out[static_cast<std::size_t>(j)] = a + (b - a) * fraction;
    }
    return out;
}

}  // namespace hush::engine
