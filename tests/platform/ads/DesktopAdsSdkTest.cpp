/*
 * Runs the desktop ads SDK on a real engine in steps of 1/60 s and checks which events it
 * delivers, in what order and at what time. Build connects the manager's events to one journal of
 * names, times and frame numbers, and the tests advance the engine and compare that journal. Show
 * only files a request: its events and the opening come from a later frame, so each check runs
 * frames first. The second half puts the ad's overlay over a small game scene and checks its
 * countdown, its close button and who receives the input.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/MainThreadQueue.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/DesktopAdsSdk.h"

namespace hush::platform {
namespace {

constexpr float FrameTime = 1.f / 60.f;
// Two frames are about 0.033 s: enough for the frame an alarm waits for and for the overshoot of
// RunUntil, and far below the delays being told apart.
constexpr double Slack = 2.0 * FrameTime;  // an alarm fires in the first frame at or after its time

// Time tells how long after a Show an event came; Frame tells whether two events came in the same
// engine frame, which times alone would not state as plainly.
struct Delivered {
    std::string Name;
    double Time = 0.0;
    std::int64_t Frame = 0;
};

AdsProjectSettings WithInterval(float seconds) {
    AdsProjectSettings settings;
    settings.InterstitialIntervalSeconds = seconds;
    return settings;
}

// One SDK and one manager on a real engine, with every manager event written to a journal.
class DesktopAdsSdkTest : public ::testing::Test {
protected:
    // By default the interstitial interval is 0, so readiness depends on loading alone; a test
    // about the interval passes its own settings.
    void Build(DesktopAdsOptions options, AdsProjectSettings settings = WithInterval(0.f)) {
        sdk = std::make_unique<DesktopAdsSdk>(engine, options);
        // The callback notes the initialisation in the same journal as the ad events, so its order
        // relative to the first loads can be compared.
        manager = sdk->BuildManager(settings, [this] { Note("Initialized"); });
        Listen(manager->InterstitialFailedToLoad, "InterstitialFailedToLoad");
        Listen(manager->InterstitialOpening, "InterstitialOpening");
        Listen(manager->InterstitialFailedToShow, "InterstitialFailedToShow");
        Listen(manager->InterstitialClosed, "InterstitialClosed");
        Listen(manager->RewardedLoaded, "RewardedLoaded");
        Listen(manager->RewardedFailedToLoad, "RewardedFailedToLoad");
        Listen(manager->RewardedFailedToShow, "RewardedFailedToShow");
        Listen(manager->RewardedCompleted, "RewardedCompleted");
        Listen(manager->RewardedClosed, "RewardedClosed");
    }

    template <class... Args>
    void Listen(engine::Sink<Args...> event, std::string name) {
        // The handles are kept in the fixture so that the handlers stay connected for the whole
        // test. The name is captured by value, since the parameter ends with this call.
        subscriptions.push_back(event.Subscribe([this, name](Args... args) {
            std::string text = name;
            // Events without an argument skip this branch at compile time; otherwise there would
            // have to be a Detail without parameters.
            if constexpr (sizeof...(Args) == 1) text += Detail(args...);
            Note(text);
        }));
    }

    static std::string Detail(const AdError& error) { return ":" + std::to_string(error.Code); }
    // A failure text is not copied into the journal, but an empty one is marked. Expecting plain
    // "RewardedFailedToShow" therefore also requires that a reason was given.
    static std::string Detail(const std::string& error) { return error.empty() ? ":(empty)" : ""; }
    static std::string Detail(const ImpressionData& impression) { return ":" + impression.AdUnit; }

    void Note(std::string name) { journal.push_back({std::move(name), Now(), engine.GetTime().FrameCount()}); }

    // Unscaled time is used because ads run in real seconds, whatever the game does to its time
    // scale.
    [[nodiscard]] double Now() const { return engine.GetTime().UnscaledTimeSinceStart(); }
    void RunUntil(double time) {
        while (Now() < time) engine.Frame(FrameTime);
    }
    // Goes through RunUntil, so it ends in the first frame at or after the target and may run up
    // to one frame too long.
    void RunFor(double seconds) { RunUntil(Now() + seconds); }
    void RunUntilReady(AdFormat format) {
        // The limit turns an ad that never loads into a failed test; without it the loop would not
        // end.
        const double giveUp = Now() + 10.0;
        while (!manager->IsReady(format) && Now() < giveUp) engine.Frame(FrameTime);
        ASSERT_TRUE(manager->IsReady(format)) << AdFormatName(format) << " never became ready";
    }

    [[nodiscard]] std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const Delivered& each : journal) names.push_back(each.Name);
        return names;
    }
    // Returns the first entry of that name, or null. The pointer leads into the journal's storage,
    // so it holds until the next event is noted or the journal is cleared.
    [[nodiscard]] const Delivered* Find(const std::string& name) const {
        for (const Delivered& each : journal) {
            if (each.Name == name) return &each;
        }
        return nullptr;
    }

    // Declared first and so destroyed last, after the SDK and the manager that were built on it.
    engine::Engine engine;
    std::unique_ptr<DesktopAdsSdk> sdk;
    std::unique_ptr<IMediationManager> manager;
    std::vector<engine::Subscription> subscriptions;
    std::vector<Delivered> journal;
};

using Names = std::vector<std::string>;

TEST_F(DesktopAdsSdkTest, FormatsBecomeReadyAfterInitialisationAndOneLoad) {
    Build({});
    // Building the manager delivers nothing by itself; even the initialisation waits for frames.
    EXPECT_TRUE(journal.empty());
    RunFor(HouseAdsTimings::InitializeSeconds - Slack);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(manager->IsReady(AdFormat::Interstitial));

    // Moves from one Slack before the moment to one Slack after it. Loading begins only now, so
    // neither format can be ready yet.
    RunFor(2 * Slack);
    EXPECT_EQ(EventNames(), Names{"Initialized"});
    EXPECT_FALSE(manager->IsReady(AdFormat::Interstitial));
    EXPECT_FALSE(manager->IsReady(AdFormat::Rewarded));

    // No slack is added, because the run already stands past the initialisation by about one
    // Slack.
    RunFor(HouseAdsTimings::LoadSeconds);
    // Only the rewarded load is announced. The interstitial loads at the same time, but this can
    // be seen through IsReady alone.
    EXPECT_EQ(EventNames(), (Names{"Initialized", "RewardedLoaded"}));
    EXPECT_TRUE(manager->IsReady(AdFormat::Interstitial));
    EXPECT_TRUE(manager->IsReady(AdFormat::Rewarded));
}

TEST_F(DesktopAdsSdkTest, InterstitialIntervalCountsFromTheLastRestartOrClose) {
    constexpr float Interval = 5.f;
    Build({.AdSeconds = 1.f}, WithInterval(Interval));
    // Before any restart or interstitial the interval holds nothing back.
    RunUntilReady(AdFormat::Interstitial);

    sdk->RestartInterstitialInterval();
    const double restartedAt = Now();
    // The ad is still loaded; the interval alone makes it unready, and at once, without a frame.
    // The rewarded format is not held back by it.
    EXPECT_FALSE(manager->IsReady(AdFormat::Interstitial));
    EXPECT_TRUE(manager->IsReady(AdFormat::Rewarded));
    RunUntil(restartedAt + Interval - Slack);
    EXPECT_FALSE(manager->IsReady(AdFormat::Interstitial));
    RunUntil(restartedAt + Interval);
    EXPECT_TRUE(manager->IsReady(AdFormat::Interstitial));

    manager->Show(AdFormat::Interstitial);
    // One second of ad time as set in Build, plus the slack for its opening and closing frames.
    RunFor(1.0 + Slack);
    const Delivered* closed = Find("InterstitialClosed");
    ASSERT_NE(closed, nullptr);
    // Reloaded long before the interval since the close has passed.
    RunUntil(closed->Time + Interval - Slack);
    // Counted from the close and not from the Show: with a 1 s ad, counting from the Show would
    // make it ready a second earlier.
    EXPECT_FALSE(manager->IsReady(AdFormat::Interstitial));
    RunUntil(closed->Time + Interval);
    EXPECT_TRUE(manager->IsReady(AdFormat::Interstitial));

    // A restart also works on an ad that was ready a moment ago.
    sdk->RestartInterstitialInterval();
    EXPECT_FALSE(manager->IsReady(AdFormat::Interstitial));
}

struct ShowCase {
    const char* Label;
    DesktopAdsOptions Options;
    AdFormat Format;
    Names Expected;      // from the Show on, the format's reload included
    const char* Ending;  // the event that ends the ad
    double EndsAfter;    // real seconds from the Show to it

    // GoogleTest calls this to print the parameter, so a failure shows the label and not the bytes
    // of the struct.
    friend void PrintTo(const ShowCase& each, std::ostream* out) { *out << each.Label; }
};

// The cases and the running time in the test both use this value, so changing it keeps them in
// step.
constexpr float AdSeconds = 2.f;

class DesktopAdsShowTest : public DesktopAdsSdkTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(DesktopAdsShowTest, ShowDeliversTheOutcomesEventsInLaterFramesAndLoadsAgain) {
    const ShowCase& each = GetParam();
    Build(each.Options);
    RunUntilReady(each.Format);
    // Drops the initialisation and the first load, so that the expected lists begin with the Show.
    journal.clear();

    const double shownAt = Now();
    manager->Show(each.Format);
    EXPECT_TRUE(journal.empty()) << "delivered inside Show";

    // Long enough for the longest case, a full ad followed by one load, with half a second to
    // spare. The shorter cases only wait longer after their reload.
    RunFor(AdSeconds + HouseAdsTimings::LoadSeconds + 0.5);
    EXPECT_EQ(EventNames(), each.Expected);
    EXPECT_TRUE(manager->IsReady(each.Format)) << "did not load again";
    const Delivered* end = Find(each.Ending);
    ASSERT_NE(end, nullptr);
    // With a 2 s ad a full showing ends near 2 s, an early close near 1 s and a failed one after
    // about a frame, so the slack cannot confuse them.
    EXPECT_NEAR(end->Time - shownAt, each.EndsAfter, Slack);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, DesktopAdsShowTest,
    ::testing::Values(ShowCase{"InterstitialReady",
                               {.Interstitial = InterstitialOutcome::Ready, .AdSeconds = AdSeconds},
                               AdFormat::Interstitial,
                               {"InterstitialOpening:interstitial", "InterstitialClosed"},
                               "InterstitialClosed",
                               AdSeconds},
                      ShowCase{"InterstitialFailShow",
                               {.Interstitial = InterstitialOutcome::FailShow, .AdSeconds = AdSeconds},
                               AdFormat::Interstitial,
                               {"InterstitialFailedToShow"},
                               "InterstitialFailedToShow",
                               FrameTime},
                      ShowCase{"RewardedComplete",
                               {.Rewarded = RewardedOutcome::Complete, .AdSeconds = AdSeconds},
                               AdFormat::Rewarded,
                               {"RewardedCompleted", "RewardedClosed", "RewardedLoaded"},
                               "RewardedClosed",
                               AdSeconds},
                      ShowCase{"RewardedCloseEarly",
                               {.Rewarded = RewardedOutcome::CloseEarly, .AdSeconds = AdSeconds},
                               AdFormat::Rewarded,
                               {"RewardedClosed", "RewardedLoaded"},
                               "RewardedClosed",
                               AdSeconds / 2},
                      ShowCase{"RewardedFailShow",
                               {.Rewarded = RewardedOutcome::FailShow, .AdSeconds = AdSeconds},
                               AdFormat::Rewarded,
                               {"RewardedFailedToShow", "RewardedLoaded"},
                               "RewardedFailedToShow",
                               FrameTime}),
    [](const ::testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.Label); });

TEST_F(DesktopAdsSdkTest, CompletedComesBeforeClosedInTheSameFrame) {
    Build({.Rewarded = RewardedOutcome::Complete, .AdSeconds = AdSeconds});
    RunUntilReady(AdFormat::Rewarded);
    manager->Show(AdFormat::Rewarded);
    RunFor(AdSeconds + Slack);

    const Delivered* completed = Find("RewardedCompleted");
    const Delivered* closed = Find("RewardedClosed");
    ASSERT_NE(completed, nullptr);
    ASSERT_NE(closed, nullptr);
    // Both pointers lead into the same vector, so the lower address is the earlier entry.
    EXPECT_LT(completed, closed);  // journal order
    EXPECT_EQ(completed->Frame, closed->Frame);
}

TEST_F(DesktopAdsSdkTest, FailedLoadsAreRaisedPerAttemptAndNeverReady) {
    Build({.Interstitial = InterstitialOutcome::FailLoad, .Rewarded = RewardedOutcome::FailLoad});
    // Two loads with one pause between them: the first fails after LoadSeconds, the retry starts
    // RetrySeconds later, and the second fails after another LoadSeconds.
    const double secondAttemptFailsAt =
        HouseAdsTimings::InitializeSeconds + 2 * HouseAdsTimings::LoadSeconds + HouseAdsTimings::RetrySeconds;
    while (Now() < secondAttemptFailsAt + Slack) {
        engine.Frame(FrameTime);
        // Checked after each frame, since a format that turned ready only briefly between attempts
        // would escape a check at the end.
        ASSERT_FALSE(manager->IsReady(AdFormat::Interstitial));
        ASSERT_FALSE(manager->IsReady(AdFormat::Rewarded));
    }
    const std::string interstitial = "InterstitialFailedToLoad:" + std::to_string(HouseAdErrors::NoFill);
    const std::string rewarded = "RewardedFailedToLoad:" + std::to_string(HouseAdErrors::NoFill);
    // Both formats load side by side, so their failures alternate, the interstitial first in each
    // round.
    EXPECT_EQ(EventNames(), (Names{"Initialized", interstitial, rewarded, interstitial, rewarded}));
}

TEST_F(DesktopAdsSdkTest, NoneRaisesNothingButAShowStillEnds) {
    Build({.Interstitial = InterstitialOutcome::None, .Rewarded = RewardedOutcome::None});
    // Ten seconds give time for a load or a retry to show itself; the silence means that None
    // reports no failure either.
    RunFor(10.0);
    EXPECT_EQ(EventNames(), Names{"Initialized"});
    EXPECT_FALSE(manager->IsReady(AdFormat::Interstitial));
    EXPECT_FALSE(manager->IsReady(AdFormat::Rewarded));

    journal.clear();
    // Asked for although nothing is loaded. The caller still gets an ending, so code that waits
    // for one does not hang.
    manager->Show(AdFormat::Rewarded);
    EXPECT_TRUE(journal.empty());
    engine.Frame(FrameTime);
    EXPECT_EQ(EventNames(), Names{"RewardedFailedToShow"});
}

TEST_F(DesktopAdsSdkTest, ShowBeforeTheSdkIsUpFailsInTheNextFrame) {
    Build({});
    manager->Show(AdFormat::Interstitial);
    manager->Show(AdFormat::Rewarded);
    EXPECT_TRUE(journal.empty());
    engine.Frame(FrameTime);
    // The failures come in the order of the requests, both in the first frame and well before
    // initialisation is done.
    EXPECT_EQ(EventNames(), (Names{"InterstitialFailedToShow", "RewardedFailedToShow"}));
}

// Work posted to the main-thread queue runs at the start of a frame, before the SDK's own turn in that frame.
TEST_F(DesktopAdsSdkTest, ShowAtTheStartOfAFrameOpensInTheNextOne) {
    Build({.AdSeconds = AdSeconds});
    RunUntilReady(AdFormat::Rewarded);
    engine.MainThread().Post([this] { manager->Show(AdFormat::Rewarded); });
    engine.Frame(FrameTime);
    EXPECT_FALSE(sdk->CurrentAd());
    // The request alone makes the format unready, a frame before the ad is on the screen, so a
    // second caller cannot count on the same ad.
    EXPECT_FALSE(manager->IsReady(AdFormat::Rewarded));

    engine.Frame(FrameTime);
    ASSERT_TRUE(sdk->CurrentAd());
    EXPECT_EQ(sdk->CurrentAd()->Format, AdFormat::Rewarded);
}

TEST_F(DesktopAdsSdkTest, OneFullScreenAdAtATimeCountingDownUntilItCloses) {
    Build({.AdSeconds = AdSeconds});
    RunUntilReady(AdFormat::Interstitial);
    RunUntilReady(AdFormat::Rewarded);
    journal.clear();
    manager->Show(AdFormat::Interstitial);
    // Both ads are ready, but the interstitial was asked for first and has claimed the screen.
    manager->Show(AdFormat::Rewarded);
    EXPECT_FALSE(sdk->CurrentAd());

    engine.Frame(FrameTime);
    // The refusal of the second request is delivered before the first one opens, so the journal
    // order is not the order of the Show calls.
    EXPECT_EQ(EventNames(), (Names{"RewardedFailedToShow", "InterstitialOpening:interstitial"}));
    ASSERT_TRUE(sdk->CurrentAd());
    EXPECT_EQ(sdk->CurrentAd()->Format, AdFormat::Interstitial);
    EXPECT_NEAR(sdk->CurrentAd()->SecondsLeft, AdSeconds, Slack);
    EXPECT_FALSE(manager->IsReady(AdFormat::Rewarded)) << "loaded, but the screen is taken";

    RunFor(AdSeconds / 2);
    ASSERT_TRUE(sdk->CurrentAd());
    EXPECT_NEAR(sdk->CurrentAd()->SecondsLeft, AdSeconds / 2, Slack);

    RunFor(AdSeconds / 2 + Slack);
    EXPECT_FALSE(sdk->CurrentAd());
    EXPECT_EQ(EventNames().back(), "InterstitialClosed");
    // The refused video was not used up: it is ready again as soon as the screen is free.
    EXPECT_TRUE(manager->IsReady(AdFormat::Rewarded));
}

TEST_F(DesktopAdsSdkTest, WithoutANetworkFullScreenLoadsFail) {
    Build({.NetworkState = Network::Off});
    EXPECT_EQ(sdk->Reachability(), NetworkReachability::NotReachable);
    RunFor(HouseAdsTimings::InitializeSeconds + HouseAdsTimings::LoadSeconds + Slack);
    // The code differs from the one for FailLoad, which lets a caller tell a missing network from
    // an empty stock of ads.
    const std::string code = ":" + std::to_string(HouseAdErrors::NoNetwork);
    EXPECT_EQ(EventNames(), (Names{"Initialized", "InterstitialFailedToLoad" + code, "RewardedFailedToLoad" + code}));
    EXPECT_FALSE(manager->IsReady(AdFormat::Rewarded));
}

TEST_F(DesktopAdsSdkTest, ManagerOutlivesTheSdk) {
    Build({});
    // The SDK goes before it has even initialised. The manager must still initialise, load and
    // deliver on its own, so it may hold nothing that dies with the SDK.
    sdk.reset();
    RunUntilReady(AdFormat::Rewarded);
    manager->Show(AdFormat::Rewarded);
    RunFor(DesktopAdsOptions{}.AdSeconds + Slack);
    EXPECT_NE(Find("RewardedCompleted"), nullptr);
}

// The game under the ad: a scene with one full-screen button of its own.
class AdOverlayTest : public DesktopAdsSdkTest {
protected:
    AdOverlayTest() {
        engine.Scenes().Register("Game", [this](engine::Scene& scene) {
            engine::SceneObject& object = scene.CreateObject("GameButton");
            auto& rect = object.AddComponent<engine::RectTransform>();
            // Anchors from 0 to 1 with no size delta stretch the button over the whole screen, so
            // a tap anywhere reaches it unless something lies above it.
            rect.AnchorMin = {0.f, 0.f};
            rect.AnchorMax = {1.f, 1.f};
            rect.SizeDelta = {0.f, 0.f};
            object.AddComponent<engine::Image>();
            // The scene can be built more than once in a test; assigning the new handle replaces
            // the one for the old scene's button.
            gameClicks = object.AddComponent<engine::Button>().OnClick.Subscribe([this] { ++gameClickCount; });
        });
        engine.Scenes().LoadSceneNow("Game");
        // Connects queued touches to the UI. Without it Tap would press nothing, and a click count
        // of 0 would prove nothing.
        engine.GetInput().ForwardPointersTo(&engine.Events());
    }

    // Null stands both for an object that is not there and for one that is inactive, because the
    // player sees no difference. The path may also name a child, as in "AdOverlay/AdTitle".
    [[nodiscard]] engine::SceneObject* Overlay(const std::string& path = "AdOverlay") const {
        engine::SceneObject* found = engine.ActiveScene()->FindByPath(path);
        return found && found->ActiveInHierarchy() ? found : nullptr;
    }
    [[nodiscard]] std::string OverlayText(const std::string& path) const {
        engine::SceneObject* label = Overlay(path);
        // A hidden label gives a text that no expectation uses, so the comparison fails with a
        // readable message and no null is dereferenced.
        return label ? label->GetComponent<engine::Text>()->GetText() : std::string("(not shown)");
    }
    // A tap at the screen's centre, delivered over two frames.
    void Tap(glm::vec2 at) {
        // Press and release go into separate frames, and both use finger id 5 so that they count
        // as one touch.
        engine.GetInput().QueueTouch(5, engine::TouchPhase::Began, at);
        engine.Frame(FrameTime);
        engine.GetInput().QueueTouch(5, engine::TouchPhase::Ended, at);
        engine.Frame(FrameTime);
    }
    void ShowAndOpen(AdFormat format) {
        RunUntilReady(format);
        journal.clear();
        manager->Show(format);
        // One frame is enough, since a Show made between frames opens in the next one.
        engine.Frame(FrameTime);
    }

    engine::Subscription gameClicks;
    int gameClickCount = 0;
};

// The same ad is ended once by its time and once by its button. For an interstitial the events are
// equal; for a rewarded video the button costs the completion.
struct CloseCase {
    const char* Label;
    AdFormat Format;
    bool PressClose;
    Names Expected;  // the format's events from the Show on, before it loads again
};

class AdOverlayCloseTest : public AdOverlayTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(AdOverlayCloseTest, TheOverlayStandsUntilTheAdEndsOrItsCloseButtonEndsItWithoutAReward) {
    const CloseCase& each = GetParam();
    Build({.AdSeconds = AdSeconds});
    ShowAndOpen(each.Format);
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_EQ(OverlayText("AdOverlay/AdTitle"),
              each.Format == AdFormat::Rewarded ? "Rewarded video" : "Advertisement");
    EXPECT_EQ(OverlayText("AdOverlay/AdCountdown"), "Ends in 2 s");
    EXPECT_TRUE(engine.GetInput().IsCaptured());

    // After half a second 1.5 s are left, which still reads as 2. One more second leaves 0.5 s,
    // which reads as 1.
    RunFor(AdSeconds / 4);
    EXPECT_EQ(OverlayText("AdOverlay/AdCountdown"), "Ends in 2 s") << "whole seconds, rounded up";
    RunFor(AdSeconds / 2);
    EXPECT_EQ(OverlayText("AdOverlay/AdCountdown"), "Ends in 1 s");
    if (each.PressClose) {
        // Pressed with about half a second left, so the ad ends through the button and not by
        // running out.
        Overlay("AdOverlay/AdCloseButton")->GetComponent<engine::Button>()->Press();
        engine.Frame(FrameTime);
    } else {
        RunFor(AdSeconds / 4 + Slack);
    }
    Names events;
    // The time left over may or may not reach the reload, which is not the subject here, so its
    // event is dropped.
    for (const std::string& name : EventNames()) {
        if (name != "RewardedLoaded") events.push_back(name);
    }
    EXPECT_EQ(events, each.Expected);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_FALSE(sdk->CurrentAd());
    // The overlay is already gone, but the input is given back one frame later, so the press that
    // closed the ad cannot fall through to the game.
    engine.Frame(FrameTime);
    EXPECT_FALSE(engine.GetInput().IsCaptured()) << "the game has its input back";
}

INSTANTIATE_TEST_SUITE_P(
    Endings, AdOverlayCloseTest,
    ::testing::Values(CloseCase{"InterstitialWatched", AdFormat::Interstitial, false,
                                {"InterstitialOpening:interstitial", "InterstitialClosed"}},
                      CloseCase{"InterstitialClosed", AdFormat::Interstitial, true,
                                {"InterstitialOpening:interstitial", "InterstitialClosed"}},
                      CloseCase{"RewardedWatched", AdFormat::Rewarded, false, {"RewardedCompleted", "RewardedClosed"}},
                      CloseCase{"RewardedClosed", AdFormat::Rewarded, true, {"RewardedClosed"}}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.Label); });

TEST_F(AdOverlayTest, ItTakesEveryPressOfTheGameAndTheCloseButtonIsPressedWhereItIsDrawn) {
    Build({.AdSeconds = AdSeconds});
    ShowAndOpen(AdFormat::Interstitial);
    const glm::vec2 centre(engine.GetScreen().Width() * 0.5f, engine.GetScreen().Height() * 0.5f);
    Tap(centre);
    EXPECT_EQ(gameClickCount, 0) << "the backdrop took it";
    // While the ad holds the input, the game's own view of the touches is empty as well, so code
    // that polls touches is blocked just like the buttons.
    EXPECT_EQ(engine.GetInput().TouchCount(), 0);

    const auto* close = Overlay("AdOverlay/AdCloseButton");
    ASSERT_NE(close, nullptr);
    // A real touch at the drawn place, unlike the direct Press() above, also proves that the
    // layout and the hit test agree.
    Tap(close->GetComponent<engine::RectTransform>()->ScreenRect().Center());
    // Gives the input back to the game before the next tap.
    engine.Frame(FrameTime);
    EXPECT_EQ(EventNames().back(), "InterstitialClosed");
    Tap(centre);
    EXPECT_EQ(gameClickCount, 1) << "the game's button is pressable again";
}

TEST_F(AdOverlayTest, ASceneLoadedUnderTheAdGetsTheOverlayAgain) {
    Build({.AdSeconds = AdSeconds});
    ShowAndOpen(AdFormat::Interstitial);
    RunFor(AdSeconds / 2);
    // The overlay lives in the active scene and goes with it, while the ad itself runs on in the
    // SDK.
    engine.Scenes().LoadScene("Game");
    engine.Frame(FrameTime);
    ASSERT_NE(Overlay(), nullptr) << "rebuilt in the new scene";
    // The countdown goes on from the ad's remaining time; a rebuilt overlay that started over
    // would read 2 s.
    EXPECT_EQ(OverlayText("AdOverlay/AdCountdown"), "Ends in 1 s");
    EXPECT_TRUE(engine.GetInput().IsCaptured());
    RunFor(AdSeconds / 2 + Slack);
    EXPECT_EQ(Overlay(), nullptr);
}

// Rounding up keeps "0 s" for an ad that is really over: 0.001 still shows 1. A negative rest,
// possible when a frame overshoots the end, is held at 0.
TEST(AdOverlayCountdown, ShowsWholeSecondsRoundedUpAndNeverBelowZero) {
    EXPECT_EQ(AdOverlay::CountdownText(3.0), "Ends in 3 s");
    EXPECT_EQ(AdOverlay::CountdownText(2.01), "Ends in 3 s");
    EXPECT_EQ(AdOverlay::CountdownText(0.001), "Ends in 1 s");
    EXPECT_EQ(AdOverlay::CountdownText(0.0), "Ends in 0 s");
    EXPECT_EQ(AdOverlay::CountdownText(-1.0), "Ends in 0 s");
}

}  // namespace
}  // namespace hush::platform
