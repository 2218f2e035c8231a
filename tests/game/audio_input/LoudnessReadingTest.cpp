#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio_input/LoudnessReading.h"
#include "engine/Preferences.h"
#include "engine/microphone/CaptureClip.h"
#include "engine/ui/Text.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GameContent.h"

namespace hush {
namespace {

using testing::GameContent;

// A looping clip of `length` samples that has recorded `samples` (wrapping round as it must).
std::unique_ptr<engine::CaptureClip> Recorded(int length, const std::vector<float>& samples) {
    auto clip = std::make_unique<engine::CaptureClip>(length, 1000, true);
    engine::CaptureWriter(*clip).Write(samples);
    return clip;
}

// Silence with a burst of `amplitude` over [from, to) of the recording.
std::vector<float> Burst(int count, int from, int to, float amplitude) {
    std::vector<float> samples(static_cast<std::size_t>(count), 0.f);
    for (int i = from; i < to; ++i) samples[static_cast<std::size_t>(i)] = i % 2 == 0 ? amplitude : -amplitude;
    return samples;
}

TEST(PeakWindowMean, FindsTheLoudestWindowEndingOnANewSampleWhereverItFalls) {
    const struct {
        const char* Name;
        int Length;
        std::vector<float> Samples;
        std::uint64_t From;
        std::uint64_t To;
        float Expected;
    } cases[] = {
        {"nothing new", 1000, Burst(500, 0, 500, 0.5f), 500, 500, 0.f},
        {"fewer than a window in all", 1000, Burst(63, 0, 63, 0.5f), 0, 63, 0.f},
        {"the first whole window", 1000, Burst(64, 0, 64, 0.5f), 0, 64, 0.5f},
        {"a burst in the middle of the new samples", 1000, Burst(400, 100, 200, 0.8f), 64, 400, 0.8f},
        {"a burst shorter than a window", 1000, Burst(400, 100, 132, 0.8f), 64, 400, 0.4f},
        {"a burst just before the previous reading, half in the first window", 1000, Burst(400, 268, 300, 0.8f), 300,
         400, 0.4f},
        {"a burst wholly before the previous reading", 1000, Burst(400, 100, 200, 0.8f), 300, 400, 0.f},
        {"windows that wrap round the loop", 100, Burst(150, 95, 105, 0.64f), 90, 150, 0.1f},
        {"what the clip no longer holds is not read", 100, Burst(300, 150, 200, 0.9f), 0, 300, 0.f},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        const auto clip = Recorded(each.Length, each.Samples);
        EXPECT_NEAR(PeakWindowMean(*clip, each.From, each.To, 64), each.Expected, 1e-6f);
    }
}

TEST(PeakWindowMean, AgreesWithTheMeanOfEveryWindowOverALongNoisyRecording) {
    std::vector<float> samples;
    unsigned state = 12345;
    for (int i = 0; i < 5000; ++i) {
        state = state * 1664525u + 1013904223u;
        samples.push_back(static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.f - 1.f);
    }
    const auto clip = Recorded(2000, samples);
    const std::uint64_t from = 4100;
    float expected = 0.f;
    for (std::size_t end = from + 1; end <= samples.size(); ++end) {
        float sum = 0.f;
        for (std::size_t i = end - 64; i < end; ++i) sum += std::fabs(samples[i]);
        expected = std::max(expected, sum / 64.f);
    }
    EXPECT_NEAR(PeakWindowMean(*clip, from, samples.size(), 64), expected, 1e-5f)
        << "no drift of the running sum over 900 windows";
}

// A 10 ms clap between two physics steps: 441 samples of ±0.6 over game time 1.005 to 1.015, in a room at 0.02.
// The step that covers 1.00 to 1.02 pulls all of them, and the default reading looks only at the newest 64 samples
// of the step (1.0185 to 1.02): it hears the room. The reading with no blind spot hears the clap whole.
class ClapBetweenSteps : public GameContent {
protected:
    // The loudest raw reading of the steps from 0.9 s to 1.1 s.
    float LoudestAroundTheClap() {
        Start("synth:0.02@0,0.6@1.005,0.02@1.015");
        if (peak) Info().SetPeakReading(true);
        Frames(44);
        float loudest = 0.f;
        for (int i = 0; i < 10; ++i) {
            Frames(1);
            loudest = std::max(loudest, Handler().LastRawLoudness());
        }
        return loudest;
    }
    bool peak = false;
};

TEST_F(ClapBetweenSteps, TheDefaultReadingMissesIt) { EXPECT_NEAR(LoudestAroundTheClap(), 0.02f, 1e-6f); }

TEST_F(ClapBetweenSteps, TheReadingWithNoBlindSpotCatchesIt) {
    peak = true;
    EXPECT_NEAR(LoudestAroundTheClap(), 0.6f, 1e-6f);
    EXPECT_EQ(engine.Prefs().GetInt(MicrophoneLoudnessInfo::PeakReadingKey), 1) << "saved";
}

TEST_F(GameContent, TheReadingWithNoBlindSpotIsTheSettingsWindowsSwitchKeptBetweenGames) {
    Start("synth:0.3@0");
    EXPECT_FALSE(Info().IsPeakReading()) << "off for a new player";
    const auto label = [this] { return Find("LoudnessReadingButtonLabel")->GetComponent<engine::Text>()->GetText(); };
    EXPECT_EQ(label(), "Catch short sounds: off");
    Click("LoudnessReadingButton");
    Frames(1);
    EXPECT_TRUE(Info().IsPeakReading());
    EXPECT_EQ(label(), "Catch short sounds: on");
    Frames(3);
    EXPECT_NEAR(Handler().LastRawLoudness(), 0.3f, 1e-6f) << "a steady sound reads the same either way";
    TheGame().RestartGame(false);
    Frames(2);
    EXPECT_TRUE(Info().IsPeakReading()) << "the next game reads the same way";
    EXPECT_EQ(label(), "Catch short sounds: on");
}

TEST_F(GameContent, TheReadingWithNoBlindSpotMakesNoAllocation) {
    if (!engine::testing::IsCounting()) GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    Start("synth:0.1@0,0.7@2");
    Info().SetPeakReading(true);
    Frames(3);
    float loudest = 0.f;
    const std::size_t before = engine::testing::AllocationCount();
    for (int step = 0; step < 300; ++step) {  // six seconds: the signal changes and the 5 s clip wraps
        engine.GetMicrophone().Advance(0.02f);
        loudest = std::max(loudest, Info().GetLoudnessFromMicrophone());
    }
    EXPECT_EQ(engine::testing::AllocationCount(), before);
    EXPECT_NEAR(loudest, 0.7f, 1e-6f);
}

}  // namespace
}  // namespace hush
