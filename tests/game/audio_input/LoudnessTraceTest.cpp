/*
 * Tests the record of a game's loudness steps, both in memory and as a CSV file. The first part
 * runs a code-built game frame by frame and reads the newest entries back through the trace
 * interface, checking times, pause flags, event marks and the wrap of the ring. The second part
 * drives the file writer directly: a game is begun, rows are written under the number it returned,
 * and a flush pushes them out. A writer that fails reports it once and stops writing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio_input/LoudnessTrace.h"
#include "audio_input/LoudnessTraceFile.h"
#include "core/ILoudnessTrace.h"
#include "tests/game/outcome/OutcomeFakes.h"
#include "tests/support/CodeBuiltGame.h"
#include "tests/support/GameContent.h"
#include "tests/support/TestFolder.h"

namespace hush {
namespace {

// Gives the lines without their line ends; a file that cannot be opened gives an empty list, which
// then fails the comparison.
std::vector<std::string> FileLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The bare game with a scare counter of its own: the trace it makes, step by step.
class TraceOfAGame : public testing::CodeBuiltGame {
protected:
    // The builder has to be in place before the boot, which runs it to make the scene. The scene
    // owns the counter; the fixture keeps a plain pointer that is good only while that scene
    // lives.
    TraceOfAGame() {
        BuildGame = [this](engine::Scene& scene) {
            scares = &scene.CreateObject("Scares").AddComponent<testing::FakeScareCounter>();
        };
        BootIntoGame();
    }
    [[nodiscard]] const ILoudnessTrace& Trace() const {
        return engine.ActiveScene()->GetContainer().Resolve<ILoudnessTrace>();
    }
    // Needs at least one recorded step: with a count of 0 the unsigned subtraction would wrap to a
    // huge index.
    [[nodiscard]] const LoudnessStep& Newest() const { return Trace().At(Trace().Count() - 1); }
    // A frame of 0.02 s runs one physics step, so the count of frames is the count of new entries.
    void Steps(int count) {
        for (int i = 0; i < count; ++i) engine.Frame(0.02f);
    }
    testing::FakeScareCounter* scares = nullptr;
};

TEST_F(TraceOfAGame, HoldsEveryStepWithItsTimeAndMarksWhatHappenedWhereItHappened) {
    const std::size_t before = Trace().Count();
    ASSERT_GT(before, 0u) << "recorded from the game's first step";
    EXPECT_NEAR(Trace().At(0).Time, 0.02f, 1e-6f);
    Steps(10);
    EXPECT_EQ(Trace().Count(), before + 10);
    // The entry 11 from the end is ten steps older than the newest: 10 × 0.02 s is 0.2 s.
    EXPECT_NEAR(Newest().Time - Trace().At(Trace().Count() - 11).Time, 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(Newest().Sensitivity, 10.f);
    EXPECT_EQ(Trace().Limit(), 5.f);
    EXPECT_EQ(Trace().FullScale(), 10.f);

    // The counter stays at 1 through both steps below, so the mark has to come from the rise in
    // the count and not from its value.
    scares->Amount = 1;
    Steps(1);
    EXPECT_EQ(Newest().Events, LoudnessEventScare);
    Steps(1);
    EXPECT_EQ(Newest().Events, LoudnessEventNone) << "once per scare";
    TheGame().UnPauseGame();
    Steps(1);
    EXPECT_FALSE(Newest().Paused);
    // No step runs between this call and the checks: the mark goes onto the entry already
    // recorded, and that entry keeps the pause flag it was recorded with.
    TheGame().LoseGame();
    EXPECT_EQ(Newest().Events, LoudnessEventLose) << "on the step in which the game was lost";
    EXPECT_FALSE(Newest().Paused) << "the step that lost could lose";
    Steps(1);
    EXPECT_TRUE(Newest().Paused);
    TheGame().WinGame();
    EXPECT_EQ(Newest().Events, LoudnessEventWin);
}

TEST_F(TraceOfAGame, ALongGameKeepsItsLatestStepsInTheRing) {
    const std::size_t capacity = Trace().Capacity();
    ASSERT_EQ(capacity, LoudnessTrace::StepCapacity);
    // Frames of a third of a second run 17 steps each: the ring fills and wraps in a few thousand frames.
    while (Trace().Count() < capacity) engine.Frame(1.f / 3.f);
    const float oldest = Trace().At(0).Time;
    // About 6.7 s more, some 333 steps, each pushing out the oldest entry of a full ring.
    for (int i = 0; i < 20; ++i) engine.Frame(1.f / 3.f);
    EXPECT_EQ(Trace().Count(), capacity);
    EXPECT_GT(Trace().At(0).Time, oldest) << "the oldest steps leave";
    // Index 0 is the oldest entry wherever the ring's write position stands, so times must rise
    // with the index.
    for (std::size_t i = 1; i < 200; ++i) ASSERT_GT(Trace().At(i).Time, Trace().At(i - 1).Time);
    EXPECT_GT(Newest().Time, Trace().At(capacity - 2).Time);
    // A full ring spans one gap fewer than it has entries; the half second of tolerance leaves
    // room for rounding in the float times.
    EXPECT_NEAR(Newest().Time - Trace().At(0).Time, (capacity - 1) * 0.02f, 0.5f);
}

TEST(LoudnessTraceFile, WritesAHeaderAndARowPerStepNumberingTheGames) {
    const auto folder = engine::testing::FreshTestFolder("hush-trace-");
    engine::DebugLog log;
    engine::MemoryLogSink lines;
    log.AddSink(lines);
    LaunchOptions launch;
    launch.LoudnessTraceFile = folder / "trace.csv";
    {
        // The inner scope ends the writer's life before the file is read back.
        LoudnessTraceFile file(launch, log);
        EXPECT_TRUE(file.IsWriting());
        const int first = file.BeginGame();
        file.Write(first, {0.02f, 0.05f, 10.f, 0.5f, true, LoudnessEventNone});
        file.Write(first, {0.04f, 0.8f, 12.5f, 10.f, false, LoudnessEventLose | LoudnessEventScare});
        const int second = file.BeginGame();
        file.Write(second, {1234.56f, 0.f, 0.1f, 0.f, false, LoudnessEventMicrophoneLost});
        file.Flush();
    }
    // Time has three decimals and the other numbers drop trailing zeros. Paused is 1 or 0, a step
    // without events ends in an empty field, and several events are joined with a plus sign.
    EXPECT_EQ(FileLines(folder / "trace.csv"), (std::vector<std::string>{
                                                   "game,time,raw,sensitivity,meter,paused,event",
                                                   "1,0.020,0.05,10,0.5,1,",
                                                   "1,0.040,0.8,12.5,10,0,lose+scare",
                                                   "2,1234.560,0,0.1,0,0,microphone_lost",
                                               }));
    EXPECT_TRUE(lines.Lines.empty());
    // The sink is declared after the log and so destroyed before it; it is taken off while both
    // still exist.
    log.RemoveSink(lines);
}

// The two cases fail at different moments: the missing folder already when the file is made, the
// full device, which opens normally on Linux, only when data is written out.
TEST(LoudnessTraceFile, AFileThatCannotBeWrittenIsOneErrorLineAndNothingMore) {
    const auto folder = engine::testing::FreshTestFolder("hush-trace-");
    const struct {
        const char* Name;
        std::filesystem::path Path;
        const char* Says;
    } cases[] = {
        {"a folder that is not there", folder / "missing" / "trace.csv", "' cannot be made ("},
        {"a full device", "/dev/full", "' could not be written to ("},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        engine::DebugLog log;
        engine::MemoryLogSink lines;
        log.AddSink(lines);
        LaunchOptions launch;
        launch.LoudnessTraceFile = each.Path;
        {
            LoudnessTraceFile file(launch, log);
            const int game = file.BeginGame();
            // Thousands of rows after the failure would bring more error lines if the writer did
            // not stop at the first.
            for (int i = 0; i < 5000; ++i) file.Write(game, {0.02f * static_cast<float>(i), 0.1f, 10.f, 1.f, false, 0});
            file.Flush();
            EXPECT_FALSE(file.IsWriting());
        }
        ASSERT_EQ(lines.Lines.size(), 1u);
        EXPECT_EQ(lines.Lines[0].Level, engine::LogLevel::Error);
        // A search that may match only at position 0 is a test for the beginning. The system's own
        // reason follows in the brackets and differs between systems, so it is not compared.
        EXPECT_EQ(lines.Lines[0].Text.rfind("Loudness trace: the file '" + each.Path.string() + each.Says, 0), 0u)
            << lines.Lines[0].Text;
        EXPECT_NE(lines.Lines[0].Text.find("; the game goes on without it"), std::string::npos);
        log.RemoveSink(lines);
    }
}

TEST_F(TraceOfAGame, WithoutATraceFileNothingIsWritten) {
    EXPECT_FALSE(engine.AppContainer().Resolve<LoudnessTraceFile>().IsWriting());
}

}  // namespace
}  // namespace hush
