/*
 * Follows the way from the Boot scene to Game, which waits for both the ads and the analytics
 * service to report. Fake SDKs let a test decide whether the dependency check completes, fails
 * later or cannot start, and Frames then lets continuations and scene loads take effect. The order
 * of events is read from the journal of scene and SDK steps and from the log. The watchdog and
 * restart tests cover opening Game without the reports and reloading it with the same services.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "core/BootWatchdog.h"
#include "services/AdsService.h"
#include "core/IAnalyticService.h"
#include "services/LogEventsService.h"
#include "tests/support/CodeBuiltGame.h"

namespace hush {
namespace {

using Boot = testing::CodeBuiltGame;

// The result is signed so that a missing line gives -1, which sorts before any real index.
std::ptrdiff_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    const auto found = std::find(lines.begin(), lines.end(), line);
    return found == lines.end() ? -1 : found - lines.begin();
}

TEST_F(Boot, BootBuildsTheServicesOnceAndLoadsGameWhenTheAnalyticsCheckCompletes) {
    engine.Scenes().LoadSceneNow("Boot");
    EXPECT_EQ(analytics.Checks, 1);
    ASSERT_NE(ads.Manager, nullptr) << "the ads service built its manager at start-up";

    // Five frames give the ads report time to arrive while the analytics check is still open, so
    // staying in Boot shows that one report is not enough.
    Frames(5);
    EXPECT_EQ(ActiveName(), "Boot") << "the ads report alone opens nothing";

    analytics.Complete(platform::DependencyStatus::Available);
    EXPECT_EQ(ActiveName(), "Boot") << "the continuation runs on the main thread in a later frame";
    Frames(2);
    EXPECT_EQ(ActiveName(), "Game");
    EXPECT_EQ(analytics.DefaultInstanceCalls, 1);
    EXPECT_EQ(analytics.Sent, (std::vector<std::string>{"start_game"}));
}

TEST_F(Boot, EventsLoggedWhileStartingAreSentInOrderBeforeTheReadinessReport) {
    engine.Scenes().LoadSceneNow("Boot");
    auto& service = engine.AppContainer().Resolve<IAnalyticService>();
    // Logged before the check completes, so both events wait in a queue. It must be emptied before
    // the service reports, or start_game from the new scene could overtake them.
    service.LogEvents("first");
    service.LogEvents("second");
    EXPECT_TRUE(analytics.Sent.empty());

    analytics.Complete(platform::DependencyStatus::Available);
    Frames(2);

    // Sent once each, the log line before the SDK call, all before the game scene was asked for and built.
    EXPECT_EQ(journal, (std::vector<std::string>{"loaded:Boot", "sdk:first", "sdk:second", "build:Game", "sdk:start_game",
                                                 "loaded:Game"}));
    const auto texts = Texts();
    EXPECT_LT(IndexOf(texts, "Event ::: first"), IndexOf(texts, "Event ::: second"));
    // Needed beside the comparison above, which would also pass with "first" missing: -1 is less
    // than any index found.
    EXPECT_GE(IndexOf(texts, "Event ::: first"), 0);

    service.LogEvents("third");
    // No frame runs between the call and this check, so a send put off to a later frame would
    // fail.
    EXPECT_EQ(analytics.Sent.back(), "third") << "once ready, an event goes out within the call";
    EXPECT_EQ(Texts().back(), "Event ::: third");
}

TEST_F(Boot, UnavailableAnalyticsStillLoadsTheGameAndNeverSendsAnEvent) {
    engine.Scenes().LoadSceneNow("Boot");
    analytics.Complete(platform::DependencyStatus::UnavailableMissing);
    Frames(1);

    // The report comes first (it asks for the load), then the error line; the load completes at the frame's end.
    const auto texts = Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Could not resolve all analytics SDK dependencies: UnavailableMissing");
    EXPECT_EQ(log.Lines.back().Level, engine::LogLevel::Error);
    EXPECT_TRUE(engine.Scenes().IsLoadPending() || ActiveName() == "Game");
    Frames(1);
    EXPECT_EQ(ActiveName(), "Game");

    // The state is read from the concrete class; the cast throws std::bad_cast if another
    // implementation is bound.
    auto& service = dynamic_cast<LogEventsService&>(engine.AppContainer().Resolve<IAnalyticService>());
    EXPECT_FALSE(service.IsInited());
    EXPECT_EQ(service.QueuedCount(), 1u) << "start_game waits in the queue";
    EXPECT_TRUE(analytics.Sent.empty());
    for (const auto& text : Texts()) EXPECT_EQ(text.rfind("Event ::: ", 0), std::string::npos) << text;
}

TEST_F(Boot, ACheckThatCannotStartIsLoggedOnceAndNeverReports) {
    // Set before the scene loads, because loading Boot is what starts the check.
    analytics.FailStart = true;
    engine.Scenes().LoadSceneNow("Boot");
    Frames(3);

    // Comparing the whole log also rules out a second message during the three frames.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"the dependency check cannot start"}));
    EXPECT_EQ(log.Lines.front().Level, engine::LogLevel::Error);
    EXPECT_EQ(ActiveName(), "Boot");
}

TEST_F(Boot, ACheckThatFailsLaterIsNotLoggedAndNeverReports) {
    engine.Scenes().LoadSceneNow("Boot");
    analytics.Fault(std::make_exception_ptr(std::runtime_error("lost")));
    // With no analytics report the gate stays shut, so the frames pass without a load.
    Frames(3);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(ActiveName(), "Boot");
}

TEST_F(Boot, StartedDirectlyInGameTheRunningSceneCarriesOn) {
    engine.Scenes().LoadSceneNow("Game");
    Game* first = &TheGame();
    analytics.Complete(platform::DependencyStatus::Available);
    Frames(3);
    EXPECT_EQ(&TheGame(), first) << "nothing was loaded";
    // The count backs up the pointer comparison, since a rebuilt Game might be given the old
    // address.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "build:Game"), 1);
}

TEST_F(Boot, WatchdogOpensTheGameWhenTheCheckNeverCompletesAndTheGateStaysHarmless) {
    engine.Scenes().Register("BootWithWatchdog", [](engine::Scene& scene) {
        auto& watchdog = scene.CreateObject("Watchdog").AddComponent<BootWatchdog>();
        watchdog._seconds = 2.f;
    });
    engine.Scenes().LoadSceneNow("BootWithWatchdog");
    // The 2 s limit has to fall after 100 frames but within 130, so a frame of the fixture must
    // last roughly between 0.0154 and 0.02 s. Changing that step or the limit means changing these
    // counts.
    Frames(100);
    EXPECT_EQ(ActiveName(), "BootWithWatchdog");
    Frames(30);
    EXPECT_EQ(ActiveName(), "Game");
    EXPECT_EQ(log.Lines.front().Level, engine::LogLevel::Warning);
    EXPECT_EQ(Texts().front(), "The services did not report ready within 2 s; opening Game without them");

    Game* running = &TheGame();
    // The late completion does two things: the gate ignores it because Game is active, while the
    // service empties its queue and sends the start_game logged when the watchdog opened the
    // scene.
    analytics.Complete(platform::DependencyStatus::Available);
    Frames(3);
    EXPECT_EQ(&TheGame(), running) << "the late report finds Game active and loads nothing";
    EXPECT_EQ(analytics.Sent, (std::vector<std::string>{"start_game"})) << "the queued event went out late";
}

TEST_F(Boot, RestartReloadsGameWithFreshObjectsAndTheSameAppWideServices) {
    BootIntoGame();
    auto* adsService = &engine.AppContainer().Resolve<IAdsService>();
    auto* analyticService = &engine.AppContainer().Resolve<IAnalyticService>();
    Game* before = &TheGame();
    const int checks = analytics.Checks;
    // Clears the start_game of the first boot, so the list below holds only what the restart
    // sends.
    analytics.Sent.clear();

    TheGame().RestartGame(false);
    EXPECT_FALSE(TheGame().IsPause()) << "unpaused for the rest of this frame";
    Frames(1);

    // The old pointer is only compared, never followed, as its object went with the old scene.
    EXPECT_NE(&TheGame(), before);
    EXPECT_EQ(analytics.Sent, (std::vector<std::string>{"restart_game", "start_game"}));
    EXPECT_EQ(&engine.AppContainer().Resolve<IAdsService>(), adsService);
    EXPECT_EQ(&engine.AppContainer().Resolve<IAnalyticService>(), analyticService);
    EXPECT_EQ(analytics.Checks, checks) << "no service was made again";
}

}  // namespace
}  // namespace hush
