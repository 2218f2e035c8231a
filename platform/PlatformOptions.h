#pragma once

#include "platform/android/AndroidOptions.h"
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/HouseAds.h"
#include "platform/analytics/DesktopAnalyticsSdk.h"

namespace hush::platform {

// How the desktop stand-ins of the vendor SDKs behave for one run.
struct PlatformOptions {
    AnalyticsOutcome Analytics = AnalyticsOutcome::Available;
    DesktopAdsOptions Ads;
    AndroidOptions Android;
};

// The command line's words for each outcome; an unknown word (wrong case included) gives none.
//   analytics:    available | unavailable | never | fail-start
//   interstitial: ready | none | fail-load | fail-show
//   rewarded:     complete | close-early | none | fail-load | fail-show
//   network:      on | off
[[nodiscard]] std::optional<AnalyticsOutcome> ParseAnalyticsOutcome(std::string_view word);
[[nodiscard]] std::optional<InterstitialOutcome> ParseInterstitialOutcome(std::string_view word);
[[nodiscard]] std::optional<RewardedOutcome> ParseRewardedOutcome(std::string_view word);
[[nodiscard]] std::optional<Network> ParseNetwork(std::string_view word);
// A plain decimal number of seconds from 0 to HouseAdsTimings::MaxAdSeconds ("3", "0.5"); anything else gives none.
[[nodiscard]] std::optional<float> ParseAdSeconds(std::string_view text);

// The word of a value, as the parse functions read it.
[[nodiscard]] std::string_view WordOf(AnalyticsOutcome outcome);
[[nodiscard]] std::string_view WordOf(InterstitialOutcome outcome);
[[nodiscard]] std::string_view WordOf(RewardedOutcome outcome);
[[nodiscard]] std::string_view WordOf(Network network);

// Every word of a kind joined with '|', for usage texts: "available|unavailable|never|fail-start".
[[nodiscard]] std::string AnalyticsOutcomeWords();
[[nodiscard]] std::string InterstitialOutcomeWords();
[[nodiscard]] std::string RewardedOutcomeWords();
[[nodiscard]] std::string NetworkWords();

}  // namespace hush::platform
