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
    Microphone& microphone = engine.GetMicrophone();
    std::filesystem::path folder = testing::MicrophoneTestFolder();

    void UseFile(const WavLayout& layout, const std::vector<unsigned char>& data, bool oddChunk = false) {
        const auto path = folder / "voice.wav";
        testing::WriteBytes(path, testing::WavBytes(layout, data, oddChunk));
        microphone.SetBackend(FileMicrophoneBackend::FromFile(path));
    }
    void Steps(int count) {
        for (int i = 0; i < count; ++i) microphone.Advance(0.02f);
    }
};

TEST_F(FileMicrophoneFixture, AStereoPcmFileIsMixedDownAndPlayedInGameTimeThenSilence) {
    std::vector<std::int16_t> frames;
    std::vector<float> mono;
    for (int i = 0; i < 3000; ++i) {
        const auto left = static_cast<std::int16_t>((i % 200) * 100);
        const auto right = static_cast<std::int16_t>(-(i % 100) * 60 - 1);
        frames.push_back(left);
        frames.push_back(right);
        mono.push_back((static_cast<float>(left) / 32768.f + static_cast<float>(right) / 32768.f) / 2.f);
    }
    UseFile({.FormatTag = 1, .Channels = 2, .Frequency = 1000, .Bits = 16}, testing::Pcm16Data(frames));
    ASSERT_EQ(microphone.Devices(), std::vector<std::string>{std::string(File)});
    const auto clip = microphone.Start("", /*loop=*/true, 5, 1000);
    ASSERT_TRUE(clip);

    Steps(100);
    EXPECT_EQ(microphone.GetPosition(""), 2000) << "two seconds of steps take two seconds of the file";
    std::vector<float> samples = ClipSamples(*clip);
    for (int i = 0; i < 2000; ++i) ASSERT_FLOAT_EQ(samples[i], mono[i]) << "sample " << i;
    EXPECT_EQ(samples[2000], 0.f) << "not recorded yet";

    Steps(100);
    samples = ClipSamples(*clip);
    for (int i = 2000; i < 3000; ++i) ASSERT_FLOAT_EQ(samples[i], mono[i]) << "sample " << i;
    for (int i = 3000; i < 4000; ++i) ASSERT_EQ(samples[i], 0.f) << "silence after the file's end, sample " << i;
    EXPECT_TRUE(microphone.IsRecording(""));
}

TEST_F(FileMicrophoneFixture, AFloatFileAtAnotherRateIsResampledLinearly) {
    std::vector<float> ramp;
    for (int k = 0; k < 441; ++k) ramp.push_back(static_cast<float>(k) / 441.f);
    UseFile({.FormatTag = 3, .Channels = 1, .Frequency = 22050, .Bits = 32}, testing::Float32Data(ramp));
    const auto clip = microphone.Start(File, /*loop=*/true, 1, 44100);
    Steps(2);
    ASSERT_EQ(microphone.GetPosition(File), 1764);
    const std::vector<float> samples = ClipSamples(*clip);
    for (int k = 0; k < 440; ++k) {
        ASSERT_FLOAT_EQ(samples[2 * k], ramp[k]) << "k " << k;
        ASSERT_FLOAT_EQ(samples[2 * k + 1], (ramp[k] + ramp[k + 1]) / 2.f) << "k " << k;
    }
    EXPECT_FLOAT_EQ(samples[880], ramp[440]);
    EXPECT_FLOAT_EQ(samples[881], ramp[440]) << "the last sample holds";
    EXPECT_EQ(samples[882], 0.f) << "the file lasts as long as it did at its own rate";
}

TEST_F(FileMicrophoneFixture, ResamplingDownKeepsTheDuration) {
    std::vector<float> ramp;
    for (int k = 0; k < 4800; ++k) ramp.push_back(static_cast<float>(k) / 4800.f);
    UseFile({.FormatTag = 3, .Channels = 1, .Frequency = 48000, .Bits = 32}, testing::Float32Data(ramp));
    const auto clip = microphone.Start(File, /*loop=*/true, 1, 16000);
    Steps(10);  // 0.2 s: 3200 samples, more than the file's 1600
    const std::vector<float> samples = ClipSamples(*clip);
    for (int j = 0; j < 1600; ++j) ASSERT_FLOAT_EQ(samples[j], ramp[3 * j]) << "j " << j;
    EXPECT_EQ(samples[1600], 0.f);
}

TEST_F(FileMicrophoneFixture, ExtensibleFilesPaddedChunksAndOutOfRangeFloatsAreRead) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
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
    Steps(3);
    const auto again = microphone.Start(File, true, 1, 1000);
    Steps(1);
    const std::vector<float> recorded = ClipSamples(*again);
    for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(recorded[i], static_cast<float>(i * 300) / 32768.f) << i;
}

}  // namespace
}  // namespace hush::engine
