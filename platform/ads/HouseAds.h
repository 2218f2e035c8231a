#pragma once

#include <cstdint>

#include "platform/ads/IAdsSdk.h"

// The desktop house-ads SDK's options, its fixed delays and what it puts on screen.
namespace hush::platform {

// How full-screen ads of one format behave for a run (headless runs script them).
enum class InterstitialOutcome {
    Ready,     // loads, shows, opens and closes after the ad's length
    None,      // never loads and raises nothing by itself
    FailLoad,  // every load attempt fails with "no fill" and is retried
    FailShow,  // loads, but every show fails
};

enum class RewardedOutcome {
    Complete,    // watched to the end: completed, then closed
    CloseEarly,  // closed after half the ad's length, without the reward
    None,
    FailLoad,
    FailShow,
};

// Whether the device has a network. Without one every load (banners included) fails with "no network".
enum class Network { On, Off };

struct DesktopAdsOptions {
    InterstitialOutcome Interstitial = InterstitialOutcome::Ready;
    RewardedOutcome Rewarded = RewardedOutcome::Complete;
    Network NetworkState = Network::On;
    // How long a full-screen ad runs, in real seconds; 0 to MaxAdSeconds.
    float AdSeconds = 3.f;
};

// The SDK's own delays, in real (unscaled) seconds. Nothing is ever delivered in the frame that asked for it.
struct HouseAdsTimings {
    static constexpr double InitializeSeconds = 0.5;  // from BuildManager to the init-complete callback
    static constexpr double LoadSeconds = 1.0;        // one load attempt of a full-screen ad
    static constexpr double RetrySeconds = 2.0;       // wait after a failed load before the next attempt
    static constexpr double BannerLoadSeconds = 0.5;  // one banner load
    static constexpr float MaxAdSeconds = 3600.f;
};

// Codes of the AdErrors the SDK raises.
struct HouseAdErrors {
    static constexpr int NoFill = 1;
    static constexpr int NoNetwork = 2;
};

// The full-screen ad on screen now, for whatever draws it over the game.
struct ShownAd {
    AdFormat Format = AdFormat::Interstitial;
    // Real seconds until the ad's video ends; a rewarded video closed early disappears before this reaches 0.
    double SecondsLeft = 0.0;
};

// A banner that is loaded and shown, for whatever draws it.
struct VisibleBanner {
    BannerSize Size;
    BannerPosition Position = BannerPosition::TopCenter;
};

[[nodiscard]] const char* AdFormatName(AdFormat format);

}  // namespace hush::platform
