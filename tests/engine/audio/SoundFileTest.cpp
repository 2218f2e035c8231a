/*
 * Checks that sound files decode to the samples they were made from, and that AudioClip assets
 * load such files or fail with a message naming the asset. The first tests build WAV bytes by hand
 * or write a tone with WriteSoundFile, then read the path back with ReadSoundFile and compare the
 * DecodedSound. The ClipContent tests go one layer up: they put a sound and a JSON asset into a
 * content folder and load the asset through an Engine. A cut-off file then shows up as a log line,
 * and an unusable one as a ContentError.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include "engine/ContentLoader.h"
#include "engine/DebugLog.h"
#include "engine/audio/AudioComponents.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/engine/microphone/MicrophoneTestSupport.h"

namespace hush::engine {
namespace {

using testing::Hertz;
using testing::Rms;

// A WAV of PCM samples `bits` wide (8-bit unsigned, wider signed) or float, from values in -1..1.
std::vector<unsigned char> PcmData(const std::vector<double>& values, int bits, bool floating) {
    std::vector<unsigned char> data;
    for (const double value : values) {
        if (floating && bits == 64) {
            // WAV data is little-endian, so the shifts emit the low byte first whatever the byte
            // order of the machine running the test.
            const auto word = std::bit_cast<std::uint64_t>(value);
            for (int b = 0; b < 8; ++b) data.push_back(static_cast<unsigned char>(word >> (8 * b)));
        } else if (floating) {
            testing::Put32(data, std::bit_cast<std::uint32_t>(static_cast<float>(value)));
        } else if (bits == 8) {
            // 8-bit WAV is unsigned with silence at 128. Scaling by 127 keeps 1.0 at 255 instead
            // of overflowing to 256; 0.75 becomes 95 + 128 = 223, and 95/128 = 0.742 is why this
            // width needs the loosest tolerance.
            data.push_back(static_cast<unsigned char>(std::lround(value * 127.0) + 128));
        } else {
            // Full scale is 2^(bits-1): 0.5 at 16 bits is 16384, or 0x4000, written as 00 then 40.
            // The 64-bit integer leaves room for the 32-bit case.
            const auto scaled = static_cast<std::int64_t>(std::llround(value * std::ldexp(1.0, bits - 1)));
            for (int b = 0; b < bits / 8; ++b) data.push_back(static_cast<unsigned char>(scaled >> (8 * b)));
        }
    }
    return data;
}

struct Width {
    int Bits;
    bool Floating;
    // Largest accepted difference per sample. It has to exceed one quantization step, which is
    // about 3e-5 for 16 bits and 1.2e-7 for 24 bits.
    double Tolerance;
};

class SoundFileWidths : public ::testing::TestWithParam<Width> {};

TEST_P(SoundFileWidths, EveryPcmWidthAndFloatReadsAsTheSameSound) {
    const Width width = GetParam();
    // Interleaved for two channels, so these six values are three stereo frames, and Samples
    // counts values rather than frames.
    const std::vector<double> values = {0.0, 0.5, -0.5, 0.25, -0.99, 0.75};
    const auto path = testing::AudioTestFolder() / "width.wav";
    // In the WAV format tag, 1 means integer PCM and 3 means IEEE float; with the wrong tag the
    // same 32 bits would be read as another kind of number.
    testing::WriteBytes(path, testing::WavBytes({.FormatTag = static_cast<std::uint16_t>(width.Floating ? 3 : 1),
                                                 .Channels = 2,
                                                 .Frequency = 22050,
                                                 .Bits = width.Bits},
                                                PcmData(values, width.Bits, width.Floating)));
    const DecodedSound sound = ReadSoundFile(path);
    EXPECT_EQ(sound.Channels, 2);
    EXPECT_EQ(sound.Frequency, 22050);
    ASSERT_EQ(sound.Samples.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(sound.Samples[i], values[i], width.Tolerance) << i;
    EXPECT_TRUE(sound.Warning.empty());
}

INSTANTIATE_TEST_SUITE_P(Wav, SoundFileWidths,
                         ::testing::Values(Width{8, false, 0.01}, Width{16, false, 1e-4}, Width{24, false, 1e-6},
                                           Width{32, false, 1e-6}, Width{32, true, 1e-7}, Width{64, true, 1e-7}));

TEST(SoundFile, FlacAndOggKeepTheTone) {
    const auto folder = testing::AudioTestFolder();
    std::vector<float> tone;
    for (int i = 0; i < 44100; ++i) tone.push_back(0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / 44100)));
    for (const char* name : {"tone.flac", "tone.ogg", "tone.wav"}) {
        SCOPED_TRACE(name);
        WriteSoundFile(folder / name, tone, 1, 44100);
        const DecodedSound sound = ReadSoundFile(folder / name);
        ASSERT_EQ(sound.Channels, 1);
        // The length gets 2048 frames of slack, about 46 ms, and the pitch and level are measured
        // from 0.1 to 0.9 s, away from both ends.
        EXPECT_NEAR(static_cast<double>(sound.Frames()), 44100.0, 2048.0);
        EXPECT_NEAR(Hertz(sound, 0.1, 0.9), 440.0, 3.0);
        // The RMS of a sine is its amplitude over the square root of two, here about 0.354.
        EXPECT_NEAR(Rms(sound, 0.1, 0.9), 0.5 / std::sqrt(2.0), 0.01);
    }
}

TEST(SoundFile, AWavThatClaimsMoreThanItHoldsPlaysWhatIsThereWithAWarning) {
    const auto path = testing::AudioTestFolder() / "cut.wav";
    std::vector<unsigned char> bytes = testing::WavBytes({}, testing::Pcm16Data({1000, 2000, 3000, 4000}));
    bytes.resize(bytes.size() - 2);  // the last sample is missing
    testing::WriteBytes(path, bytes);
    const DecodedSound sound = ReadSoundFile(path);
    // The header still claims 8 bytes while 6 remain, which makes three whole 16-bit samples.
    ASSERT_EQ(sound.Samples.size(), 3u);
    EXPECT_FLOAT_EQ(sound.Samples[2], 3000.f / 32768.f);
    EXPECT_THAT(sound.Warning, ::testing::HasSubstr("its data chunk claims more than the file holds"));
}

TEST(SoundFile, AFileLongerThanTenMinutesAtFortyEightKilohertzIsRefusedBeforeItIsRead) {
    const auto path = testing::AudioTestFolder() / "long.wav";
    // A header and then a hole: 60 MB of 16-bit mono is 31 million frames, and the disk holds almost none of it.
    std::vector<unsigned char> header = testing::WavBytes({}, {});
    // At 2 bytes a frame this is 30,000,000 frames, past the 28,800,000 that ten minutes at 48 kHz
    // hold.
    constexpr std::uint32_t dataBytes = 60'000'000;
    for (int b = 0; b < 4; ++b) {
        // Offset 4 holds the RIFF size, which counts what follows its own 8 bytes: the other 36
        // bytes of the 44-byte header plus the data. Offset 40 holds the data chunk's size.
        header[4 + b] = static_cast<unsigned char>((dataBytes + 36) >> (8 * b));
        header[40 + b] = static_cast<unsigned char>(dataBytes >> (8 * b));
    }
    testing::WriteBytes(path, header);
    // The file really grows to the claimed length, so the refusal comes from the length and not
    // from missing data.
    std::filesystem::resize_file(path, header.size() + dataBytes);
    try {
        (void)ReadSoundFile(path);
        ADD_FAILURE() << "accepted";
    } catch (const SoundFileError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("more than 10 minutes of 48 kHz audio"));
    }
}

// A content folder with an AudioClip asset naming a file.
struct ClipContent : ::testing::Test {
    std::filesystem::path root = testing::AudioTestFolder() / "content";
    MemoryLogSink log;

    // An ofstream does not create folders, so both must exist before a test writes into them.
    ClipContent() {
        std::filesystem::create_directories(root / "assets");
        std::filesystem::create_directories(root / "sounds");
    }
    void Asset(const std::string& name, const std::string& json) {
        std::ofstream(root / "assets" / (name + ".json")) << json;
    }
    // Makes a new engine per call, so an asset rewritten under the same name is read afresh. The
    // clip is returned after that engine is destroyed, and the tests read its samples then. A
    // result that is not an AudioClip comes back as null.
    std::shared_ptr<AudioClip> Load(const std::string& name) {
        EngineOptions options;
        options.ContentRoot = root;
        Engine engine(options);
        engine.Log().AddSink(log);
        auto clip = std::dynamic_pointer_cast<AudioClip>(engine.Content().LoadAsset(name));
        engine.Log().RemoveSink(log);
        return clip;
    }
};

TEST_F(ClipContent, AClipReadsItsFileUnderTheContentFolder) {
    // 4410 interleaved stereo frames, which is 0.1 s at 44.1 kHz.
    std::vector<float> stereo(2 * 4410, 0.25f);
    WriteSoundFile(root / "sounds" / "hum.flac", stereo, 2, 44100);
    Asset("Hum", R"({"type": "AudioClip", "File": "sounds/hum.flac"})");
    const auto clip = Load("Hum");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), 44100);
    EXPECT_NEAR(clip->Length(), 0.1f, 1e-4f);
    EXPECT_NEAR(clip->Samples()[100], 0.25f, 1e-3f);
}

TEST_F(ClipContent, AMissingBadOrOutsideFileFailsTheLoadNamingIt) {
    // The extension says WAV but the content does not, so this gets past the existence check and
    // fails in decoding.
    testing::WriteBytes(root / "sounds" / "text.wav", {'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd'});
    const struct {
        const char* File;
        const char* Reason;
    } cases[] = {
        {"sounds/missing.wav", "field 'File' 'sounds/missing.wav': the file does not exist"},
        {"sounds/text.wav", "field 'File' 'sounds/text.wav': it is not a sound file libsndfile reads"},
        {"../outside.wav", "field 'File' is '../outside.wav': a path inside the content folder is expected"},
        {"/etc/hostname", "field 'File' is '/etc/hostname': a path inside the content folder is expected"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.File);
        Asset("Bad", std::string(R"({"type": "AudioClip", "File": ")") + each.File + "\"}");
        try {
            (void)Load("Bad");
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& error) {
            EXPECT_THAT(error.what(), ::testing::StartsWith("content/assets/Bad.json: asset 'Bad': "));
            EXPECT_THAT(error.what(), ::testing::HasSubstr(each.Reason));
        }
    }
}

TEST_F(ClipContent, AClipCutShortLoadsWithAWarningNamingTheFile) {
    // 100 samples are 200 bytes; cutting 50 leaves 150, which is 75 samples. The warning that
    // ReadSoundFile returns in its result must here arrive as exactly one log line.
    std::vector<unsigned char> bytes = testing::WavBytes({}, testing::Pcm16Data(std::vector<std::int16_t>(100, 500)));
    bytes.resize(bytes.size() - 50);
    testing::WriteBytes(root / "sounds" / "cut.wav", bytes);
    Asset("Cut", R"({"type": "AudioClip", "File": "sounds/cut.wav"})");
    const auto clip = Load("Cut");
    EXPECT_EQ(clip->Samples().size(), 75u);
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0].Level, LogLevel::Warning);
    EXPECT_THAT(log.Lines[0].Text, ::testing::StartsWith("Sound file 'sounds/cut.wav': its data chunk claims more"));
}

}  // namespace
}  // namespace hush::engine
