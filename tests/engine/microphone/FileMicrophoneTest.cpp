/*
 * Plays WAV files, built in memory and written to a test folder, through the engine's Microphone
 * and compares the recorded clip with samples worked out here. Each test installs a file backend,
 * starts a recording and then advances game time by hand, in that order, since samples arrive in a
 * clip only while time is stepped. Between them the tests cover the mix of stereo to mono, the
 * change of sample rate, the reading of unusual files and the return to the file's start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/microphone/FileMicrophone.h"
#include "engine/microphone/Microphone.h"
#include "tests/engine/microphone/MicrophoneTestSupport.h"

namespace hush::engine {
namespace {

using testing::ClipSamples;
using testing::WavLayout;

constexpr std::string_view File = FileMicrophoneBackend::DeviceName;

struct FileMicrophoneFixture : ::testing::Test {
    Engine engine;
    DebugLog log;
    // Bound to the microphone inside `engine`, so `engine` has to stay declared above it: members
    // are initialised in order of declaration.
    Microphone& microphone = engine.GetMicrophone();
    std::filesystem::path folder = testing::MicrophoneTestFolder();

    // Overwrites voice.wav and replaces the backend, so a recording must be started after this
    // call, not before it.
    void UseFile(const WavLayout& layout, const std::vector<unsigned char>& data, bool oddChunk = false) {
        const auto path = folder / "voice.wav";
        testing::WriteBytes(path, testing::WavBytes(layout, data, oddChunk));
        microphone.SetBackend(FileMicrophoneBackend::FromFile(path, log));
    }
    void Steps(int count) {
        for (int i = 0; i < count; ++i) microphone.Advance(0.02f);
    }
};

TEST_F(FileMicrophoneFixture, AStereoPcmFileIsMixedDownAndPlayedInGameTimeThenSilence) {
    std::vector<std::int16_t> frames;
    std::vector<float> mono;
    for (int i = 0; i < 3000; ++i) {
        // Left runs from 0 to 19900 and right from -1 to -5941, so a mixdown that kept just one
        // channel would not match.
        const auto left = static_cast<std::int16_t>((i % 200) * 100);
        const auto right = static_cast<std::int16_t>(-(i % 100) * 60 - 1);
        frames.push_back(left);
        frames.push_back(right);
        // Each channel is scaled first and then averaged: frame 1 has 100 and -61, which gives 39
        // / 65536.
        mono.push_back((static_cast<float>(left) / 32768.f + static_cast<float>(right) / 32768.f) / 2.f);
    }
    UseFile({.FormatTag = 1, .Channels = 2, .Frequency = 1000, .Bits = 16}, testing::Pcm16Data(frames));
    ASSERT_EQ(microphone.Devices(), std::vector<std::string>{std::string(File)});
    // The clip holds 5000 samples and the test steps through 4000, so the loop does not wrap and
    // clip index i is file frame i.
    const auto clip = microphone.Start("", /*loop=*/true, 5, 1000);
    ASSERT_TRUE(clip);

    Steps(100);
    EXPECT_EQ(microphone.GetPosition(""), 2000) << "two seconds of steps take two seconds of the file";
    std::vector<float> samples = ClipSamples(*clip);
    for (int i = 0; i < 2000; ++i) ASSERT_FLOAT_EQ(samples[i], mono[i]) << "sample " << i;
    // The file's own value here is -1 / 65536, not 0, because of the -1 in the right channel; a
    // sample recorded too early would show.
    EXPECT_EQ(samples[2000], 0.f) << "not recorded yet";

    Steps(100);
    samples = ClipSamples(*clip);
    for (int i = 2000; i < 3000; ++i) ASSERT_FLOAT_EQ(samples[i], mono[i]) << "sample " << i;
    for (int i = 3000; i < 4000; ++i) ASSERT_EQ(samples[i], 0.f) << "silence after the file's end, sample " << i;
    EXPECT_TRUE(microphone.IsRecording(""));
}

// A tone survives a change of rate: its duration, its phase (the resampler's delay is taken out) and its level.
struct RateChange {
    int FileFrequency;
    int RecordingFrequency;
    double ToneHz;
};

class FileMicrophoneRates : public FileMicrophoneFixture, public ::testing::WithParamInterface<RateChange> {};

TEST_P(FileMicrophoneRates, AToneAtAnotherRateKeepsItsDurationPhaseAndLevel) {
    const RateChange change = GetParam();
    const double pi = std::acos(-1.0);
    const int fileSamples = change.FileFrequency / 5;  // 0.2 s
    std::vector<float> tone;
    for (int k = 0; k < fileSamples; ++k) {
        tone.push_back(0.5f * static_cast<float>(std::sin(2 * pi * change.ToneHz * k / change.FileFrequency)));
    }
    // Float data carries the tone without rounding to 16 bits, so the error measured below comes
    // from the change of rate.
    UseFile({.FormatTag = 3, .Channels = 1, .Frequency = change.FileFrequency, .Bits = 32}, testing::Float32Data(tone));
    const auto clip = microphone.Start(File, /*loop=*/true, 1, change.RecordingFrequency);
    Steps(15);  // 0.3 s: the file and then silence
    const std::vector<float> samples = ClipSamples(*clip);
    const int recorded = change.RecordingFrequency / 5;
    // Away from the edges, where the band-limited filter rings, every sample is the tone at its own time.
    for (int j = recorded / 10; j < recorded - recorded / 10; ++j) {
        // Index j over the recording rate is the same moment as k over the file's rate. One sample
        // of leftover delay would fail: for 1000 Hz at 44100 Hz it shifts the value by up to about
        // 0.07, well over the 0.01 allowed.
        const double expected = 0.5 * std::sin(2 * pi * change.ToneHz * j / change.RecordingFrequency);
        ASSERT_NEAR(samples[j], expected, 0.01) << "j " << j;
    }
    // The first 64 samples are left to the filter's tail. The last index checked is still inside
    // the 0.3 s stepped: 3711 of 4800 at 16000 Hz.
    for (int j = recorded + 64; j < recorded + 512; ++j) ASSERT_EQ(samples[j], 0.f) << "the file has ended, j " << j;
}

// An exact doubling, an exact division by three and the uneven ratio 160:147.
INSTANTIATE_TEST_SUITE_P(UpAndDown, FileMicrophoneRates,
                         ::testing::Values(RateChange{22050, 44100, 440.0}, RateChange{48000, 16000, 500.0},
                                           RateChange{48000, 44100, 1000.0}));

TEST_F(FileMicrophoneFixture, ExtensibleFilesPaddedChunksAndOutOfRangeFloatsAreRead) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Five stereo frames. The fourth shows the order of work: NaN becomes 0 and then (0 + 0.5) / 2
    // is 0.25, whereas clearing NaN after the mixdown would give 0.
    const std::vector<float> frames = {0.5f, 0.25f, 2.f, 2.f, -3.f, -1.f, nan, 0.5f, 0.f, 0.f};
    UseFile({.FormatTag = 3, .Channels = 2, .Frequency = 250, .Bits = 32, .Extensible = true},
            testing::Float32Data(frames), /*oddChunk=*/true);
    const auto clip = microphone.Start(File, /*loop=*/true, 1, 250);
    Steps(1);  // 5 samples
    ASSERT_EQ(microphone.GetPosition(File), 5);
    const std::vector<float> samples = ClipSamples(*clip);
    EXPECT_EQ(std::vector<float>(samples.begin(), samples.begin() + 5),
              (std::vector<float>{0.375f, 1.f, -1.f, 0.25f, 0.f}))
        << "values held to -1..1 and NaN read as 0 before the mixdown";
}

TEST_F(FileMicrophoneFixture, EachRecordingPlaysTheFileFromItsStart) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 100; ++i) samples.push_back(static_cast<std::int16_t>(i * 300));
    UseFile({.FormatTag = 1, .Channels = 1, .Frequency = 1000, .Bits = 16}, testing::Pcm16Data(samples));
    (void)microphone.Start(File, true, 1, 1000);
    // Uses up 60 of the file's 100 samples, so a recording that carried on from there would begin
    // with 18000 / 32768 instead of 0.
    Steps(3);
    const auto again = microphone.Start(File, true, 1, 1000);
    Steps(1);
    const std::vector<float> recorded = ClipSamples(*again);
    for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(recorded[i], static_cast<float>(i * 300) / 32768.f) << i;
}

}  // namespace
}  // namespace hush::engine
