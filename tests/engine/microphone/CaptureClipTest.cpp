/*
 * Checks the sample store behind a recording and the counter that decides how many samples a step
 * of game time is worth. Samples enter through a CaptureWriter, which moves the clip's write
 * position on, and come out through GetData, which wraps at the clip's end. The loop flag decides
 * whether a full clip starts over on its oldest samples or refuses more. SamplePacer is tested
 * apart from the clip, on totals over many steps.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/microphone/CaptureClip.h"
#include "engine/microphone/SamplePacer.h"
#include "tests/engine/microphone/MicrophoneTestSupport.h"

namespace hush::engine {
namespace {

using testing::ClipSamples;

// Records 0, 1, ... into every sample of the clip.
void RecordCounting(CaptureClip& clip) {
    // Every sample equals its own index, so a wrong read shows which sample it took. The values
    // line up with the indexes only in a new clip, whose write position is still 0.
    std::vector<float> values(static_cast<std::size_t>(clip.Samples()));
    std::iota(values.begin(), values.end(), 0.f);
    CaptureWriter(clip).Write(values);
}

struct ReadCase {
    int Offset;
    int Count;
    std::vector<float> Expected;
};

TEST(CaptureClip, GetDataWrapsPastTheEndBackToTheFirstSample) {
    // An offset of -17 in a clip of 8 is -17 + 24 = 7, so two samples are 7 and 0. The read of 19
    // from offset 3 takes 5 samples to the end, a full turn of 8 and then 6 more.
    const ReadCase cases[] = {
        {0, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
        {6, 5, {6, 7, 0, 1, 2}},
        {7, 1, {7}},
        {3, 19, {3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5}},  // longer than the clip: wraps twice
        {8, 2, {0, 1}},                                                      // an offset at the end is sample 0
        {-1, 3, {7, 0, 1}},                                                  // negative offsets count from the end
        {-17, 2, {7, 0}},
        {2, 0, {}},
    };
    CaptureClip clip(8, 1000, /*loop=*/true);
    RecordCounting(clip);
    for (const ReadCase& read : cases) {
        SCOPED_TRACE(::testing::Message() << "offset " << read.Offset << ", count " << read.Count);
        // The size of the buffer is the count to read. The fill of -99 is a value no sample holds,
        // so an element left unwritten shows up.
        std::vector<float> out(static_cast<std::size_t>(read.Count), -99.f);
        clip.GetData(out, read.Offset);
        EXPECT_EQ(out, read.Expected);
    }
}

TEST(CaptureClip, ALoopingClipWrapsItsWritePositionAndKeepsTheNewestSamples) {
    CaptureClip clip(8, 1000, /*loop=*/true);
    CaptureWriter writer(clip);
    EXPECT_EQ(clip.WritePosition(), 0);
    EXPECT_EQ(ClipSamples(clip), std::vector<float>(8, 0.f)) << "nothing recorded reads silence";

    const std::vector<float> first = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(writer.Write(first), 8u);
    EXPECT_EQ(clip.WritePosition(), 0) << "a full turn brings the position back to 0, never to 8";
    const std::vector<float> second = {9, 10, 11};
    EXPECT_EQ(writer.Write(second), 3u);
    EXPECT_EQ(clip.WritePosition(), 3);
    EXPECT_EQ(clip.RecordedCount(), 11u);
    // Samples are read by their place in the clip, not by age: the 3 new ones lie over the oldest
    // at 0 to 2. RecordedCount does not wrap and goes on to 8 + 3 = 11.
    EXPECT_EQ(ClipSamples(clip), (std::vector<float>{9, 10, 11, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(clip.IsFull());

    // Silence is written like samples: from 3 it covers 3 to 7 and then 0, and the position ends
    // at 9 - 8 = 1. Only 10 and 11 survive.
    EXPECT_EQ(writer.WriteSilence(6), 6u);
    EXPECT_EQ(clip.WritePosition(), 1);
    EXPECT_EQ(ClipSamples(clip), (std::vector<float>{0, 10, 11, 0, 0, 0, 0, 0}));
}

TEST(CaptureClip, AOneShotClipTakesWhatFitsAndThenIsFull) {
    CaptureClip clip(5, 1000, /*loop=*/false);
    CaptureWriter writer(clip);
    const std::vector<float> samples = {1, 2, 3, 4, 5, 6, 7};
    // The result is what was taken, 5 of 7. A full one-shot clip keeps its position at 5, its
    // size, where a looping one would be back at 0.
    EXPECT_EQ(writer.Write(samples), 5u);
    EXPECT_TRUE(clip.IsFull());
    EXPECT_EQ(clip.WritePosition(), 5);
    EXPECT_EQ(writer.WriteSilence(3), 0u);
    EXPECT_EQ(ClipSamples(clip), (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_EQ(clip.RecordedCount(), 5u);
}

TEST(CaptureClip, SizeFrequencyAndLengthFollowFromTheRecording) {
    const CaptureClip clip(5 * 44100, 44100, /*loop=*/true);
    EXPECT_EQ(clip.Samples(), 220500);
    EXPECT_EQ(clip.Frequency(), 44100);
    EXPECT_FLOAT_EQ(clip.Length(), 5.f);
    EXPECT_TRUE(clip.Loop());
}

struct PacingCase {
    int Frequency;
    float Step;
    int Steps;
    long long Expected;
};

TEST(SamplePacer, StepsOfGameTimeHoldExactlyTheirSamplesWithNoDrift) {
    const PacingCase cases[] = {
        {44100, 0.02f, 50, 44100},                  // 0.02f is not 0.02: whole nanoseconds keep it exact
        {44100, 0.02f, 50 * 3600, 44100LL * 3600},  // an hour of physics steps
        {48000, 0.02f, 125, 120000},
        {16000, 0.001f, 1000, 16000},
        {44100, 0.0625f, 16, 44100},  // 2756.25 samples a step: the quarter is carried
        {11025, 0.3f, 10, 33075},
        {44100, 0.f, 10, 0},
        {44100, -0.02f, 10, 0},
    };
    for (const PacingCase& pacing : cases) {
        SCOPED_TRACE(::testing::Message()
                     << pacing.Frequency << " Hz, " << pacing.Steps << " steps of " << pacing.Step);
        // A pacer carries the unused fraction from step to step, so each case needs its own. At
        // 2756.25 samples a step, dropping the quarter would give 16 * 2756 = 44096, 4 short of
        // the second.
        SamplePacer pacer(pacing.Frequency);
        long long total = 0;
        for (int i = 0; i < pacing.Steps; ++i) total += pacer.Take(pacing.Step);
        EXPECT_EQ(total, pacing.Expected);
    }
}

}  // namespace
}  // namespace hush::engine
