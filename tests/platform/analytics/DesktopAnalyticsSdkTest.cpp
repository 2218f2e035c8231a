/*
 * Exercises the desktop analytics SDK's two jobs: a dependency check that ends through a task, and
 * an event log written as JSON lines. The outcome given to the constructor decides whether the
 * check succeeds, reports something missing, never ends or throws at once. Tasks complete as the
 * engine runs frames, so the tests step Engine::Frame by hand and look at the task before and
 * after. Logged events go both to a file in a temporary folder and to EventLogged subscribers, and
 * the logging tests compare the two.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/MainThreadQueue.h"
#include "engine/Task.h"
#include "platform/analytics/DesktopAnalyticsSdk.h"

namespace hush::platform {
namespace {

constexpr float FrameTime = 1.f / 60.f;

using StatusTask = engine::Task<DependencyStatus>;

// A fresh folder per test, removed afterwards.
class TempDirectory {
public:
    // The process id and test name keep parallel runs apart; the folder is emptied first because
    // an aborted run with the same id may have left one behind.
    TempDirectory() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        Path = std::filesystem::temp_directory_path() /
               ("hush-analytics-" + std::to_string(getpid()) + "-" + test->name());
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~TempDirectory() {
        // With an error code, remove_all reports a filesystem failure without throwing; an
        // exception leaving a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }

    std::filesystem::path Path;
};

// Returns the lines without their newlines; a file that can't be opened gives an empty list, so
// callers check the size before indexing.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(DesktopAnalyticsSdk, CheckCompletesInTheNextFrameWithTheOutcomesStatus) {
    struct Case {
        AnalyticsOutcome Outcome;
        DependencyStatus Expected;
    };
    for (const Case& each : {Case{AnalyticsOutcome::Available, DependencyStatus::Available},
                             Case{AnalyticsOutcome::Unavailable, DependencyStatus::UnavailableMissing}}) {
        SCOPED_TRACE(DependencyStatusName(each.Expected));
        engine::Engine engine;
        DesktopAnalyticsSdk sdk(engine, each.Outcome, {});
        engine.Frame(FrameTime);

        const StatusTask task = sdk.CheckAndFixDependenciesAsync();
        EXPECT_FALSE(task.IsCompleted());

        engine.Frame(FrameTime);
        // Stops here on failure, as the result is only worth reading once the task has succeeded.
        ASSERT_EQ(task.Status(), engine::TaskStatus::Succeeded);
        EXPECT_EQ(task.Result(), each.Expected);
    }
}

TEST(DesktopAnalyticsSdk, CheckAskedDuringAFrameWaitsForTheNextOne) {
    engine::Engine engine;
    DesktopAnalyticsSdk* asked = nullptr;
    std::optional<StatusTask> late;
    // Subscribed before the SDK listens, so in frame 1 it asks just before the SDK completes what is due.
    const engine::Subscription asker = engine.FrameBegun.Subscribe([&] {
        if (engine.GetTime().FrameCount() == 1) late = asked->CheckAndFixDependenciesAsync();
    });
    DesktopAnalyticsSdk sdk(engine, AnalyticsOutcome::Available, {});
    // Set before the first frame runs, so the handler never follows a null pointer.
    asked = &sdk;
    const StatusTask early = sdk.CheckAndFixDependenciesAsync();

    // Frame 1 completes `early`, asked before it, but not `late`, asked while it was running;
    // frame 2 completes `late`.
    engine.Frame(FrameTime);
    EXPECT_TRUE(early.IsCompleted());
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->IsCompleted());

    engine.Frame(FrameTime);
    EXPECT_TRUE(late->IsCompleted());
}

TEST(DesktopAnalyticsSdk, ContinuationOnTheMainThreadRunsInALaterFrameThanTheCall) {
    engine::Engine engine;
    DesktopAnalyticsSdk sdk(engine, AnalyticsOutcome::Available, {});
    engine.Frame(FrameTime);
    const std::int64_t askedIn = engine.GetTime().FrameCount();

    std::vector<std::int64_t> ranIn;
    sdk.CheckAndFixDependenciesAsync().ContinueWithOnMainThread(engine.MainThread(), [&](const StatusTask& done) {
        EXPECT_EQ(done.Result(), DependencyStatus::Available);
        ranIn.push_back(engine.GetTime().FrameCount());
    });
    EXPECT_TRUE(ranIn.empty());

    // Five frames leave room for a repeat: a size of exactly one shows that the continuation ran
    // and did not run twice.
    for (int i = 0; i < 5; ++i) engine.Frame(FrameTime);
    ASSERT_EQ(ranIn.size(), 1u);
    EXPECT_GT(ranIn.front(), askedIn);
}

TEST(DesktopAnalyticsSdk, NeverCompletesWhileTheSdkLivesAndReleasesTheCheckWhenItGoes) {
    engine::Engine engine;
    std::optional<StatusTask> task;
    int continuations = 0;
    {
        // The block ends the SDK's life while `task` and the engine go on, so the task can still
        // be examined afterwards.
        DesktopAnalyticsSdk sdk(engine, AnalyticsOutcome::Never, {});
        task = sdk.CheckAndFixDependenciesAsync();
        task->ContinueWithOnMainThread(engine.MainThread(), [&](const StatusTask&) { ++continuations; });
        // 600 frames of 1/60 s are about ten seconds, long enough to tell a check that never ends
        // from a slow one.
        for (int i = 0; i < 600; ++i) engine.Frame(FrameTime);
        EXPECT_EQ(task->Status(), engine::TaskStatus::Running);
        EXPECT_EQ(continuations, 0);
    }
    // Abandoned, not succeeded: the continuation learns that the SDK has gone.
    EXPECT_TRUE(task->IsFaulted());
}

TEST(DesktopAnalyticsSdk, FailStartThrowsFromTheCall) {
    engine::Engine engine;
    DesktopAnalyticsSdk sdk(engine, AnalyticsOutcome::FailStart, {});
    try {
        (void)sdk.CheckAndFixDependenciesAsync();
        // Reached only if the call returns: the failure must be thrown by the call itself, not
        // stored in a faulted task.
        FAIL() << "the check started";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("could not start its dependency check"), std::string::npos)
            << error.what();
    }
}

TEST(DesktopAnalyticsSdk, DefaultInstanceIsMadeOnceAndKept) {
    engine::Engine engine;
    DesktopAnalyticsSdk sdk(engine, AnalyticsOutcome::Available, {});
    AnalyticsApp& first = sdk.DefaultInstance();
    EXPECT_EQ(&sdk.DefaultInstance(), &first);
    EXPECT_FALSE(first.Name().empty());
}

TEST(DesktopAnalyticsSdk, WritesOneLinePerEventWithTheSessionAndRealTime) {
    const TempDirectory folder;
    // Whatever a previous run left there is not this run's.
    std::ofstream(folder.Path / DesktopAnalyticsSdk::EventsFileName) << "{\"stale\":true}\n";
    engine::EngineOptions options;
    options.Seed = 7;
    engine::Engine engine(options);
    engine.GetTime().SetTimeScale(0.f);  // real time, not game time
    // Six frames pass before the SDK exists, so its time zero differs from the engine's: "t" must
    // count from the SDK's creation for the first event to read 0.
    for (int i = 0; i < 6; ++i) engine.Frame(FrameTime);
    const double madeAt = engine.GetTime().UnscaledTimeSinceStart();
    DesktopAnalyticsSdk sdk(engine, AnalyticsOutcome::Available, folder.Path);
    std::vector<std::string> mirrored;
    const engine::Subscription mirror =
        sdk.EventLogged.Subscribe([&](std::string_view name) { mirrored.emplace_back(name); });

    sdk.LogEvent("start_game");
    // 30 frames of 1/60 s come to about 0.5 s, which clears the 0.4 bound below even with a time
    // scale of 0.
    for (int i = 0; i < 30; ++i) engine.Frame(FrameTime);
    sdk.LogEvent("win_game");

    // Read while the SDK is still alive, so both lines must already have reached the file; a stale
    // line left in place would make three.
    const std::vector<std::string> lines = ReadLines(folder.Path / DesktopAnalyticsSdk::EventsFileName);
    ASSERT_EQ(lines.size(), 2u);
    const nlohmann::json first = nlohmann::json::parse(lines[0]);
    const nlohmann::json second = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(first["name"], "start_game");
    EXPECT_EQ(second["name"], "win_game");
    EXPECT_EQ(first["session"], sdk.SessionId());
    EXPECT_EQ(second["session"], sdk.SessionId());
    EXPECT_DOUBLE_EQ(first["t"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(second["t"].get<double>(), engine.GetTime().UnscaledTimeSinceStart() - madeAt);
    EXPECT_GT(second["t"].get<double>(), 0.4);
    EXPECT_EQ(mirrored, (std::vector<std::string>{"start_game", "win_game"}));
}

TEST(DesktopAnalyticsSdk, SessionIdFollowsTheSeed) {
    // A new engine and SDK per call leave the seed as the only input that changes between calls.
    const auto sessionOf = [](std::uint32_t seed) {
        engine::EngineOptions options;
        options.Seed = seed;
        engine::Engine engine(options);
        return DesktopAnalyticsSdk(engine, AnalyticsOutcome::Available, {}).SessionId();
    };
    const std::string seven = sessionOf(7);
    EXPECT_EQ(seven.size(), 16u);
    EXPECT_EQ(seven.find_first_not_of("0123456789abcdef"), std::string::npos) << seven;
    EXPECT_EQ(sessionOf(7), seven);
    EXPECT_NE(sessionOf(8), seven);
}

TEST(DesktopAnalyticsSdk, UnwritableFileIsReportedOnceAndEventsStillGoOut) {
    const TempDirectory folder;
    // A folder where the file should be: it cannot be opened for writing.
    std::filesystem::create_directories(folder.Path / DesktopAnalyticsSdk::EventsFileName);
    engine::Engine engine;
    engine::MemoryLogSink log;
    // Added before the SDK is made, so a warning from its constructor would count too; removed at
    // the end because the engine outlives this sink.
    engine.Log().AddSink(log);
    DesktopAnalyticsSdk sdk(engine, AnalyticsOutcome::Available, folder.Path);
    int mirrored = 0;
    const engine::Subscription mirror = sdk.EventLogged.Subscribe([&](std::string_view) { ++mirrored; });

    sdk.LogEvent("start_game");
    sdk.LogEvent("lose_game");

    int warnings = 0;
    for (const engine::LogLine& line : log.Lines) warnings += line.Level == engine::LogLevel::Warning ? 1 : 0;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(mirrored, 2);
    engine.Log().RemoveSink(log);
}

}  // namespace
}  // namespace hush::platform
