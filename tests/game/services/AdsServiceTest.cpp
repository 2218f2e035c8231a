/*
 * Plays the mediation manager's part against the ads service and the banner: the tests raise the
 * manager's events by hand and check which callbacks run, what analytics is sent and who stays
 * subscribed. A request subscribes to the events of its format, and the first ending finishes it,
 * so later events must find nobody listening. The waiting subscription lives beside the requests
 * and lasts until it is removed. The banner tests compose their own scene, because the banner
 * reads the network and starts loading while that scene comes up.
 */
#include <gtest/gtest.h>

#include "services/AdsService.h"
#include "services/Banner.h"
#include "core/IAnalyticService.h"
#include "tests/support/CodeBuiltGame.h"

namespace hush {
namespace {

class Ads : public testing::CodeBuiltGame {
protected:
    void SetUp() override {
        BootIntoGame();
        // Booting the game may send analytics of its own; clearing it lets the tests compare the
        // whole list with what the ads send.
        analytics.Sent.clear();
        service = &engine.AppContainer().Resolve<IAdsService>();
        // The manager is taken after the boot, which is when the service has had it built.
        manager = ads.Manager;
    }

    // The action's name does double duty: it is what the callback notes in `calls`, and what the
    // service puts into the analytics name. The name is captured by value because the action
    // outlives this call.
    NamedAction Noting(const std::string& name) {
        return NamedAction(name, [this, name] { calls.push_back(name); });
    }

    IAdsService* service = nullptr;
    testing::FakeMediationManager* manager = nullptr;
    std::vector<std::string> calls;
};

TEST_F(Ads, TheServiceReportsAtOnceAndRestartsTheIntervalWhenTheSdkHasInitialised) {
    // Booting alone restarts nothing, which makes 0 the base for the counts in the other tests.
    EXPECT_EQ(ads.IntervalRestarts, 0);
    ASSERT_TRUE(ads.OnInitialized);
    ads.OnInitialized();
    EXPECT_EQ(ads.IntervalRestarts, 1);
}

TEST_F(Ads, ARewardedVideoWatchedToTheEndRewardsOnceAndIgnoresTheClosing) {
    manager->RewardedReady = true;
    ASSERT_TRUE(service->TryShowRewarded());
    // The first action is the reward; its name ends up in the analytics event
    // "complete_reward_video_OnCompleteExtraLife".
    service->ShowRewarded(Noting("OnCompleteExtraLife"));
    EXPECT_EQ(manager->Shown, (std::vector<platform::AdFormat>{platform::AdFormat::Rewarded}));

    manager->_rewardedCompleted.Raise();
    // An ad watched to the end also closes. The completion has already ended the request, so this
    // must neither log a close nor call back again.
    manager->_rewardedClosed.Raise();

    EXPECT_EQ(calls, (std::vector<std::string>{"OnCompleteExtraLife"}));
    EXPECT_EQ(analytics.Sent, (std::vector<std::string>{"complete_reward_video_OnCompleteExtraLife"}));
    // The one restart belongs to the completion; the closing that follows adds none.
    EXPECT_EQ(ads.IntervalRestarts, 1);
    // The sum over all four events must be zero. A subscription left on any of them would run this
    // request's callback during a later ad.
    EXPECT_EQ(manager->_rewardedCompleted.SubscriberCount() + manager->_rewardedClosed.SubscriberCount() +
                  manager->_rewardedFailedToShow.SubscriberCount() + manager->_rewardedFailedToLoad.SubscriberCount(),
              0u);
}

TEST_F(Ads, ARewardedVideoThatEndsWithoutTheRewardRunsOnlyTheEndCallback) {
    struct Ending {
        const char* Name;
        std::function<void(testing::FakeMediationManager&)> Raise;
    };
    const Ending endings[] = {
        {"closed early", [](auto& m) { m._rewardedClosed.Raise(); }},
        {"failed to show", [](auto& m) { m._rewardedFailedToShow.Raise("no fill"); }},
        {"failed to load", [](auto& m) { m._rewardedFailedToLoad.Raise(platform::AdError{3, "timeout"}); }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.Name);
        calls.clear();
        analytics.Sent.clear();
        // No end callback is passed, so the close is logged with the service's EmptyActionName and
        // not with the name of the reward action.
        service->ShowRewarded(Noting("OnCompleteReward"));
        ending.Raise(*manager);
        manager->_rewardedCompleted.Raise();  // too late: the request is over

        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(analytics.Sent, (std::vector<std::string>{std::string("close_reward_video_") +
                                                            AdsService::EmptyActionName}));
    }
    calls.clear();
    analytics.Sent.clear();
    // With an end callback the event carries that callback's name, and the reward action still
    // does not run.
    service->ShowRewarded(Noting("OnCompleteReward"), Noting("OnClosed"));
    manager->_rewardedClosed.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"OnClosed"}));
    EXPECT_EQ(analytics.Sent, (std::vector<std::string>{"close_reward_video_OnClosed"}));
}

TEST_F(Ads, NoRewardedVideoReadyRaisesTheNoticeOnlyForSubscribers) {
    // The first call has no subscriber and only returns false. Its notice is not kept for later,
    // so the list below holds one entry although two calls were made.
    EXPECT_FALSE(service->TryShowRewarded());
    std::vector<std::string> notices;
    engine::Subscription subscription =
        service->OnRewardedNotLoaded().Subscribe([&](const std::string& message) { notices.push_back(message); });
    EXPECT_FALSE(service->TryShowRewarded());
    EXPECT_EQ(notices, (std::vector<std::string>{"Video not available"}));
    EXPECT_TRUE(analytics.Sent.empty());
}

TEST_F(Ads, EveryInterstitialEndingLogsOnceAndRunsTheEndCallback) {
    struct Ending {
        const char* Name;
        std::function<void(testing::FakeMediationManager&)> Raise;
    };
    const Ending endings[] = {
        {"closed", [](auto& m) { m._interstitialClosed.Raise(); }},
        {"failed to show", [](auto& m) { m._interstitialFailedToShow.Raise("no fill"); }},
        {"failed to load", [](auto& m) { m._interstitialFailedToLoad.Raise(platform::AdError{2, "network"}); }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.Name);
        calls.clear();
        analytics.Sent.clear();
        // The first action runs at the end of the ad and the second at its opening, so the noted
        // order is the reverse of the argument order.
        service->ShowInterstitial(Noting("Restart"), Noting("Opened"));
        manager->_interstitialOpening.Raise(platform::ImpressionData{"unit", "house", 0.0});
        ending.Raise(*manager);
        manager->_interstitialClosed.Raise();  // after the end: nobody listens

        EXPECT_EQ(calls, (std::vector<std::string>{"Opened", "Restart"}));
        // Unlike the rewarded events, this name carries no action name and is the same for a close
        // and for both failures.
        EXPECT_EQ(analytics.Sent, (std::vector<std::string>{"close_interstitial"}));
    }
}

TEST_F(Ads, TheWaitingSubscriptionRunsBesideRequestsUntilRemoved) {
    std::vector<std::string> heard;
    auto& waiting = engine.AppContainer().Resolve<ILoadRewardHandler>();
    // The first callback answers a loaded video, the second any ending. Neither is used up by
    // being called.
    waiting.SubscribeWaitingReward([&] { heard.push_back("loaded"); }, [&] { heard.push_back("ended"); });

    manager->_rewardedLoaded.Raise();
    service->ShowRewarded(Noting("OnCompleteReward"));
    manager->_rewardedCompleted.Raise();
    manager->_rewardedClosed.Raise();
    manager->_rewardedFailedToShow.Raise("broken");
    // One "loaded" is followed by three "ended", for the completion, the close and the failure.
    // The request itself was over after the first of them, so `calls` has a single entry.
    EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "ended", "ended", "ended"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"OnCompleteReward"}));
    // The request had finished before the failure was raised, so this error line comes from the
    // waiting subscription.
    EXPECT_EQ(log.Lines.back().Text, "broken");
    EXPECT_EQ(log.Lines.back().Level, engine::LogLevel::Error);

    // Removal has to cover both callbacks: neither the load nor the close may add to the four
    // entries.
    waiting.UnSubscribeWaitingReward();
    manager->_rewardedLoaded.Raise();
    manager->_rewardedClosed.Raise();
    EXPECT_EQ(heard.size(), 4u);
}

// The banner of a game scene, with the network as the device reports it when the scene is composed.
class BannerInScene : public testing::CodeBuiltGame {
protected:
    Banner& LoadWithBanner() {
        // Has to be set before the boot, which composes the game scene and calls it.
        BuildGame = [](engine::Scene& scene) { scene.CreateObject("Banner").AddComponent<Banner>(); };
        BootIntoGame();
        return *engine.ActiveScene()->FindComponent<Banner>();
    }
};

TEST_F(BannerInScene, IsPlacedAtTheTopAndShownOnceLoaded) {
    Banner& banner = LoadWithBanner();
    testing::FakeBannerView& view = ads.Manager->Banner;
    EXPECT_EQ(view.Position, platform::BannerPosition::TopCenter);
    EXPECT_EQ(view.Loads, 1);
    // A load has been started, but the view stays hidden until the loaded event arrives.
    EXPECT_FALSE(view.Shown);
    view._onLoaded.Raise();
    EXPECT_TRUE(view.Shown);
    EXPECT_FALSE(banner.IsDisableAds());

    view._onFailed.Raise(platform::AdError{1, "no fill"});
    view._onClicked.Raise();
    const auto texts = Texts();
    // Only the last two log lines are compared, since booting has written lines before them.
    EXPECT_EQ(std::vector<std::string>(texts.end() - 2, texts.end()),
              (std::vector<std::string>{"Banner Ad Failed with error: no fill", "Banner Ad clicked"}));
}

TEST_F(BannerInScene, WithoutNetworkAtCompositionItStaysHiddenEvenAfterLoading) {
    // The network is taken away before the scene exists, as the banner decides then whether ads
    // are disabled.
    ads.Network = platform::NetworkReachability::NotReachable;
    Banner& banner = LoadWithBanner();
    EXPECT_TRUE(banner.IsDisableAds());
    // The network returns before the load finishes, yet the decision made at composition stands
    // and the view is not shown.
    ads.Network = platform::NetworkReachability::ViaLocalAreaNetwork;
    ads.Manager->Banner._onLoaded.Raise();
    EXPECT_FALSE(ads.Manager->Banner.Shown);
}

TEST_F(BannerInScene, ARestartLeavesOnlyTheNewBannerListening) {
    LoadWithBanner();
    // The view belongs to the manager and survives the scene change, so one reference serves both
    // scenes. It also means that the old banner must remove its own handlers.
    testing::FakeBannerView& view = ads.Manager->Banner;
    TheGame().RestartGame(false);
    Frames(1);
    EXPECT_EQ(view.Loads, 2) << "the new scene's banner loads the view again";
    // A count of 2 would mean that the banner of the unloaded scene is still being called.
    EXPECT_EQ(view._onLoaded.SubscriberCount(), 1u);
    EXPECT_EQ(view._onClicked.SubscriberCount(), 1u);
}

}  // namespace
}  // namespace hush
