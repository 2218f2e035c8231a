/*
 * Drives a desktop banner through load, show and hide on a simulated network and checks which
 * events arrive and when. Build writes the banner's events into the journal as short strings, so a
 * test compares their whole order at once. Events come as frames run, not inside the calls, so a
 * test calls the banner, steps the engine with RunFor and then reads the journal. Build must come
 * first, as it creates the SDK, manager and banner.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/ads/DesktopAdsSdk.h"
#include "platform/ads/DesktopBannerView.h"

namespace hush::platform {
namespace {

constexpr float FrameTime = 1.f / 60.f;
// Two frames, about 0.033 s: time moves in whole frames, so the two timed waits can end a little
// after their nominal seconds.
constexpr double Slack = 2.0 * FrameTime;
// The banner's load waits for the SDK's initialisation.
constexpr double LoadedBy = HouseAdsTimings::InitializeSeconds + HouseAdsTimings::BannerLoadSeconds + Slack;

class DesktopBannerViewTest : public ::testing::Test {
protected:
    void Build(Network network) {
        sdk = std::make_unique<DesktopAdsSdk>(engine, DesktopAdsOptions{.NetworkState = network});
        manager = sdk->BuildManager({}, {});
        banner = &manager->GetBannerView(BannerSize::Standard());
        subscriptions.push_back(banner->OnLoaded.Subscribe([this] { journal.push_back("Loaded"); }));
        subscriptions.push_back(
            banner->OnFailed.Subscribe([this](const AdError& error) { journal.push_back("Failed:" + error.Message); }));
        subscriptions.push_back(banner->OnImpression.Subscribe(
            [this](const ImpressionData& impression) { journal.push_back("Impression:" + impression.AdUnit); }));
    }

    // Steps whole frames until the unscaled clock has moved on by at least `seconds`, so it can
    // overshoot by up to one frame.
    void RunFor(double seconds) {
        const double until = engine.GetTime().UnscaledTimeSinceStart() + seconds;
        while (engine.GetTime().UnscaledTimeSinceStart() < until) engine.Frame(FrameTime);
    }

    // Declared before what uses it: members are destroyed in reverse, so the manager goes before
    // the SDK and the engine goes last.
    engine::Engine engine;
    std::unique_ptr<DesktopAdsSdk> sdk;
    std::unique_ptr<IMediationManager> manager;
    IBannerView* banner = nullptr;
    std::vector<engine::Subscription> subscriptions;
    std::vector<std::string> journal;
};

TEST_F(DesktopBannerViewTest, LoadEndsInALaterFrameAsTheNetworkAllows) {
    struct Case {
        Network State;
        NetworkReachability Reachability;
        std::vector<std::string> Expected;
    };
    for (const Case& each : {Case{Network::On, NetworkReachability::ViaLocalAreaNetwork, {"Loaded"}},
                             Case{Network::Off, NetworkReachability::NotReachable, {"Failed:no network"}}}) {
        SCOPED_TRACE(each.State == Network::On ? "network on" : "network off");
        journal.clear();
        Build(each.State);
        EXPECT_EQ(sdk->Reachability(), each.Reachability);
        banner->Load();
        EXPECT_TRUE(journal.empty());
        RunFor(LoadedBy);
        EXPECT_EQ(journal, each.Expected);
        // Five more seconds must stay quiet: a retry would add a second entry, such as another
        // "Failed:no network".
        RunFor(5.0);
        EXPECT_EQ(journal, each.Expected) << "a banner load is not retried";
    }
}

TEST_F(DesktopBannerViewTest, OneImpressionPerLoadOnceShown) {
    Build(Network::On);
    // Views are kept per size: asking again for the standard one gives the object Build subscribed
    // to, while 728 by 90 gives another.
    EXPECT_EQ(&manager->GetBannerView(BannerSize::Standard()), banner);
    EXPECT_NE(&manager->GetBannerView(BannerSize{728, 90}), banner);
    banner->SetPosition(BannerPosition::TopCenter);
    banner->Load();
    RunFor(LoadedBy);
    EXPECT_EQ(journal, std::vector<std::string>{"Loaded"});
    EXPECT_TRUE(sdk->VisibleBanners().empty()) << "loaded but not shown";

    banner->Show();
    EXPECT_TRUE(banner->IsShown());
    EXPECT_EQ(journal.size(), 1u) << "delivered inside Show";
    RunFor(1.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"Loaded", "Impression:banner"}));
    const std::vector<VisibleBanner> visible = sdk->VisibleBanners();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].Position, BannerPosition::TopCenter);
    EXPECT_EQ(visible[0].Size.Width, BannerSize::Standard().Width);

    banner->Hide();
    banner->Show();
    RunFor(1.0);
    EXPECT_EQ(journal.size(), 2u) << "shown again, same load: no second impression";

    banner->Hide();
    EXPECT_FALSE(banner->IsShown());
    EXPECT_TRUE(sdk->VisibleBanners().empty());
}

// A Show before the Load is remembered: the banner becomes visible once loaded, and the extra
// second leaves time for the impression after "Loaded".
TEST_F(DesktopBannerViewTest, ShownBeforeItLoadsItAppearsWithTheLoad) {
    Build(Network::On);
    banner->Show();
    banner->Load();
    RunFor(LoadedBy + 1.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"Loaded", "Impression:banner"}));
    EXPECT_EQ(sdk->VisibleBanners().size(), 1u);
}

}  // namespace
}  // namespace hush::platform
