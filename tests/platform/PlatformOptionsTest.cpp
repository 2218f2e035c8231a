/*
 * Checks the text side of the platform options and their way into the app container. Outcome words
 * are parsed to enum values and turned back by WordOf, against tables that also fix the joined
 * list of words. Ad seconds are parsed with a range and a narrow number format. The last test
 * passes options through PlatformInstaller and recognises them by how the resolved SDKs behave.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Container.h"
#include "engine/Engine.h"
#include "platform/PlatformInstaller.h"
#include "platform/PlatformOptions.h"
#include "platform/ads/DesktopAdsSdk.h"
#include "platform/analytics/DesktopAnalyticsSdk.h"

namespace hush::platform {
namespace {

// Every word parses to its value and back; the joined list is what a usage text shows.
template <class T>
void ExpectWords(std::optional<T> (*parse)(std::string_view), const std::string& words,
                 const std::vector<std::pair<std::string, T>>& table, const std::string& joined) {
    // Both directions use the same table row, so a word renamed in the parser but not in WordOf
    // fails here. An unparsed word gives an empty optional, which equals no value.
    for (const auto& [word, value] : table) {
        SCOPED_TRACE(word);
        EXPECT_EQ(parse(word), value);
        EXPECT_EQ(WordOf(value), word);
    }
    // The joined list is compared as a whole, so its order and its separators count as well. A
    // word that is added needs both a table row and a place in this text.
    EXPECT_EQ(words, joined);
}

TEST(PlatformOptions, EveryWordParsesToItsOutcomeAndBack) {
    ExpectWords<AnalyticsOutcome>(&ParseAnalyticsOutcome, AnalyticsOutcomeWords(),
                                  {{"available", AnalyticsOutcome::Available},
                                   {"unavailable", AnalyticsOutcome::Unavailable},
                                   {"never", AnalyticsOutcome::Never},
                                   {"fail-start", AnalyticsOutcome::FailStart}},
                                  "available|unavailable|never|fail-start");
    ExpectWords<InterstitialOutcome>(&ParseInterstitialOutcome, InterstitialOutcomeWords(),
                                     {{"ready", InterstitialOutcome::Ready},
                                      {"none", InterstitialOutcome::None},
                                      {"fail-load", InterstitialOutcome::FailLoad},
                                      {"fail-show", InterstitialOutcome::FailShow}},
                                     "ready|none|fail-load|fail-show");
    ExpectWords<RewardedOutcome>(&ParseRewardedOutcome, RewardedOutcomeWords(),
                                 {{"complete", RewardedOutcome::Complete},
                                  {"close-early", RewardedOutcome::CloseEarly},
                                  {"none", RewardedOutcome::None},
                                  {"fail-load", RewardedOutcome::FailLoad},
                                  {"fail-show", RewardedOutcome::FailShow}},
                                 "complete|close-early|none|fail-load|fail-show");
    ExpectWords<Network>(&ParseNetwork, NetworkWords(), {{"on", Network::On}, {"off", Network::Off}}, "on|off");
}

TEST(PlatformOptions, UnknownWordsParseToNothing) {
    // Matching is exact: other capitals, an underscore for the hyphen, a space at either end and
    // the empty word all fail. "complete-early" looks like a mix of two real words and is still
    // unknown.
    for (const char* word : {"", "Ready", "READY", "fail_load", "ready ", " on", "complete-early", "yes"}) {
        SCOPED_TRACE(std::string("'") + word + "'");
        EXPECT_FALSE(ParseAnalyticsOutcome(word));
        EXPECT_FALSE(ParseInterstitialOutcome(word));
        EXPECT_FALSE(ParseRewardedOutcome(word));
        EXPECT_FALSE(ParseNetwork(word));
    }
    // A word of one kind is not a word of another.
    EXPECT_FALSE(ParseInterstitialOutcome("complete"));
    // "ready" belongs to interstitials only. The parsers share no vocabulary beyond the words that
    // their own tables list.
    EXPECT_FALSE(ParseRewardedOutcome("ready"));
}

TEST(PlatformOptions, AdSecondsArePlainNumbersInRange) {
    struct Case {
        const char* Text;
        std::optional<float> Expected;
    };
    // Both ends of 0 to 3600 are accepted, and 3600.5 is already out. The text must be digits with
    // at most one point: "1e3" is refused although 1000 would be in range, and so are a unit,
    // "nan", "inf" and a lone point.
    for (const Case& each :
         {Case{"3", 3.f}, Case{"0.5", 0.5f}, Case{"0", 0.f}, Case{"3600", 3600.f}, Case{"3600.5", std::nullopt},
          Case{"-1", std::nullopt}, Case{"nan", std::nullopt}, Case{"inf", std::nullopt}, Case{"1e3", std::nullopt},
          Case{"3s", std::nullopt}, Case{"1.2.3", std::nullopt}, Case{"", std::nullopt}, Case{".", std::nullopt}}) {
        SCOPED_TRACE(each.Text);
        // Compares optionals, so a refused text must give no value at all and not a fallback such
        // as 0.
        EXPECT_EQ(ParseAdSeconds(each.Text), each.Expected);
    }
}

TEST(PlatformInstaller, BindsBothSdksByInterfaceAndTypeWithTheRunsOptions) {
    engine::Engine engine;
    PlatformOptions options;
    // Both settings are chosen because they can be observed from outside: the one makes a call
    // throw, the other changes the reported reachability.
    options.Analytics = AnalyticsOutcome::FailStart;
    options.Ads.NetworkState = Network::Off;
    engine.AddAppInstaller(std::make_unique<PlatformInstaller>(options, std::filesystem::path()));
    // Starts the app-wide bindings alone; no scene is needed to resolve the SDKs.
    engine.StartAppContainer();
    engine::Container& app = engine.AppContainer();

    DesktopAnalyticsSdk& analytics = app.Resolve<DesktopAnalyticsSdk>();
    // The addresses are compared because two separate instances would behave alike in this test
    // but would not share state in the game.
    EXPECT_EQ(&app.Resolve<IAnalyticsSdk>(), &analytics);
    // The failure is thrown by the call itself and not delivered through its asynchronous result,
    // so a caller has to guard the call too.
    EXPECT_THROW((void)app.Resolve<IAnalyticsSdk>().CheckAndFixDependenciesAsync(), std::runtime_error);

    DesktopAdsSdk& ads = app.Resolve<DesktopAdsSdk>();
    EXPECT_EQ(&app.Resolve<IAdsSdk>(), &ads);
    // The option travelled through the installer into the SDK, and is read back here through the
    // interface.
    EXPECT_EQ(app.Resolve<IAdsSdk>().Reachability(), NetworkReachability::NotReachable);
}

}  // namespace
}  // namespace hush::platform
