/*
 * Builds WAV files byte by byte and reads recorded clips back for the microphone tests. The small
 * Put functions append to a byte vector, WavBytes uses them to wrap sample data in chunks, and
 * WriteBytes puts the result on disk for a backend to open. Layout values are written as given
 * without a check, which lets tests make malformed files as well. The two clip readers copy
 * samples out and leave the clip unchanged.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/microphone/CaptureClip.h"
#include "tests/support/TestFolder.h"

namespace hush::engine::testing {

// A fresh folder for the running test; tests of several processes run at once.
inline std::filesystem::path MicrophoneTestFolder() { return FreshTestFolder("hush-mic-"); }

// Binary mode keeps the bytes unaltered, and the stream closes on return, so a backend can open
// the file straight afterwards.
inline void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Low byte first, as WAV requires: 0x1234 is stored as 34 12. Bits above the lowest 16 are
// dropped.
inline void Put16(std::vector<unsigned char>& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}
inline void Put32(std::vector<unsigned char>& bytes, std::uint32_t value) {
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}
inline void PutTag(std::vector<unsigned char>& bytes, std::string_view tag) {
    bytes.insert(bytes.end(), tag.begin(), tag.end());
}

struct WavLayout {
    std::uint16_t FormatTag = 1;  // 1 PCM, 3 float
    int Channels = 1;
    int Frequency = 44100;
    int Bits = 16;
    bool Extensible = false;
};

// A WAV file's bytes: RIFF header, "fmt " (plain or extensible), optionally an odd-sized chunk before the data
// to exercise padding, then "data".
inline std::vector<unsigned char> WavBytes(const WavLayout& layout, const std::vector<unsigned char>& data,
                                           bool oddChunkBeforeData = false) {
    std::vector<unsigned char> body;
    PutTag(body, "WAVE");
    PutTag(body, "fmt ");
    // The extensible form adds 24 bytes to the basic 16: a 2-byte size field and the 22 bytes it
    // announces.
    Put32(body, layout.Extensible ? 40 : 16);
    // 0xFFFE marks the extensible form; the real format tag then follows further down.
    Put16(body, layout.Extensible ? 0xFFFE : layout.FormatTag);
    Put16(body, static_cast<std::uint32_t>(layout.Channels));
    Put32(body, static_cast<std::uint32_t>(layout.Frequency));
    // Bytes in one frame: 2 channels of 16 bits make 4, so 1000 Hz is 4000 bytes a second.
    const int blockAlign = layout.Channels * layout.Bits / 8;
    Put32(body, static_cast<std::uint32_t>(layout.Frequency * blockAlign));
    Put16(body, static_cast<std::uint32_t>(blockAlign));
    Put16(body, static_cast<std::uint32_t>(layout.Bits));
    if (layout.Extensible) {
        // The 22 bytes are 2 for the valid bits, 4 for the speaker mask, 2 for the format tag and
        // 14 for the tail.
        Put16(body, 22);
        Put16(body, static_cast<std::uint32_t>(layout.Bits));
        // Speaker mask: front left and front right for stereo, otherwise front centre.
        Put32(body, layout.Channels == 2 ? 3 : 4);
        Put16(body, layout.FormatTag);
        const unsigned char tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        body.insert(body.end(), std::begin(tail), std::end(tail));
    }
    if (oddChunkBeforeData) {
        PutTag(body, "LIST");
        // The size says 3 though 4 bytes follow, because the padding byte is not counted. A reader
        // that skips only 3 would look for the data chunk one byte early.
        Put32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0});
    }
    PutTag(body, "data");
    Put32(body, static_cast<std::uint32_t>(data.size()));
    body.insert(body.end(), data.begin(), data.end());
    std::vector<unsigned char> bytes;
    PutTag(bytes, "RIFF");
    // Counts everything after this field, 'WAVE' included, which is why the body is put together
    // first.
    Put32(bytes, static_cast<std::uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

inline std::vector<unsigned char> Pcm16Data(const std::vector<std::int16_t>& interleaved) {
    std::vector<unsigned char> data;
    // The cast keeps the bit pattern of negative samples: -1 becomes FF FF.
    for (const std::int16_t sample : interleaved) Put16(data, static_cast<std::uint16_t>(sample));
    return data;
}

inline std::vector<unsigned char> Float32Data(const std::vector<float>& interleaved) {
    std::vector<unsigned char> data;
    // Copies the bits rather than the value, so NaN and numbers beyond -1..1 reach the file
    // unchanged.
    for (const float sample : interleaved) Put32(data, std::bit_cast<std::uint32_t>(sample));
    return data;
}

// Every sample of a clip, from sample 0.
inline std::vector<float> ClipSamples(const CaptureClip& clip) {
    // Sized by the clip's whole length, not by what has been recorded: one second at 1000 Hz gives
    // 1000 values even after a single step.
    std::vector<float> samples(static_cast<std::size_t>(clip.Samples()));
    clip.GetData(samples, 0);
    return samples;
}

// The mean absolute value of the `count` samples that end just before `position`, as the game's loudness reads.
inline float MeanAbsoluteBefore(const CaptureClip& clip, int position, int count) {
    std::vector<float> window(static_cast<std::size_t>(count));
    // Callers pass a position of at least `count`, so that the window does not start before sample
    // 0.
    clip.GetData(window, position - count);
    float sum = 0.f;
    for (const float sample : window) sum += sample < 0.f ? -sample : sample;
    return sum / static_cast<float>(count);
}

}  // namespace hush::engine::testing
