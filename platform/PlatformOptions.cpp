/*
 * Translates between option values and the words typed for them. One constant table per enum pairs
 * words with values, and three small templates search it by word, search it by value or list its
 * words, so parsing, printing and usage texts all follow the same rows. The public functions only
 * choose the table. A length in seconds has no table and goes through a stricter number check
 * instead.
 */
#include "platform/PlatformOptions.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace hush::platform {

namespace {

// A value without a row here cannot be parsed, and WordOf gives an empty view for it. Row order is
// also the order of the words in the usage text.
constexpr std::pair<std::string_view, AnalyticsOutcome> AnalyticsWords[] = {
    {"available", AnalyticsOutcome::Available},
    {"unavailable", AnalyticsOutcome::Unavailable},
    {"never", AnalyticsOutcome::Never},
    {"fail-start", AnalyticsOutcome::FailStart},
};

constexpr std::pair<std::string_view, InterstitialOutcome> InterstitialWords[] = {
    {"ready", InterstitialOutcome::Ready},
    {"none", InterstitialOutcome::None},
    {"fail-load", InterstitialOutcome::FailLoad},
    {"fail-show", InterstitialOutcome::FailShow},
};

constexpr std::pair<std::string_view, RewardedOutcome> RewardedWords[] = {
    {"complete", RewardedOutcome::Complete},  {"close-early", RewardedOutcome::CloseEarly},
    {"none", RewardedOutcome::None},          {"fail-load", RewardedOutcome::FailLoad},
    {"fail-show", RewardedOutcome::FailShow},
};

constexpr std::pair<std::string_view, Network> NetworkWordTable[] = {
    {"on", Network::On},
    {"off", Network::Off},
};

template <class T, std::size_t N>
std::optional<T> Parse(const std::pair<std::string_view, T> (&table)[N], std::string_view word) {
    for (const auto& [text, value] : table) {
        if (text == word) return value;
    }
    return std::nullopt;
}

// The view points at a string literal in the table, so it stays valid for the whole run.
template <class T, std::size_t N>
std::string_view Word(const std::pair<std::string_view, T> (&table)[N], T value) {
    for (const auto& [text, each] : table) {
        if (each == value) return text;
    }
    return {};
}

template <class T, std::size_t N>
std::string Words(const std::pair<std::string_view, T> (&table)[N]) {
    std::string joined;
    for (const auto& [text, value] : table) {
        // The text is empty only before the first word, so the bar lands between words: "on", then
        // "on|off".
        if (!joined.empty()) joined += '|';
        joined += text;
    }
    return joined;
}

}  // namespace

std::optional<AnalyticsOutcome> ParseAnalyticsOutcome(std::string_view word) { return Parse(AnalyticsWords, word); }
std::optional<InterstitialOutcome> ParseInterstitialOutcome(std::string_view word) {
    return Parse(InterstitialWords, word);
}
std::optional<RewardedOutcome> ParseRewardedOutcome(std::string_view word) { return Parse(RewardedWords, word); }
std::optional<Network> ParseNetwork(std::string_view word) { return Parse(NetworkWordTable, word); }

std::optional<float> ParseAdSeconds(std::string_view text) {
    // Digits and at most one point only: from_chars alone would also take "inf", "nan" and exponents.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
    float seconds = 0.f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole text must be used up. "1.2.3" passes the character check, but the conversion stops
    // after "1.2" and the leftover ".3" refuses it; a lone "." has no digits and fails with an
    // error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // The maximum itself is accepted. A digit string too large for a float has already been
    // refused above as out of range.
    if (!std::isfinite(seconds) || seconds < 0.f || seconds > HouseAdsTimings::MaxAdSeconds) return std::nullopt;
    return seconds;
}

std::string_view WordOf(AnalyticsOutcome outcome) { return Word(AnalyticsWords, outcome); }
std::string_view WordOf(InterstitialOutcome outcome) { return Word(InterstitialWords, outcome); }
std::string_view WordOf(RewardedOutcome outcome) { return Word(RewardedWords, outcome); }
std::string_view WordOf(Network network) { return Word(NetworkWordTable, network); }

std::string AnalyticsOutcomeWords() { return Words(AnalyticsWords); }
std::string InterstitialOutcomeWords() { return Words(InterstitialWords); }
std::string RewardedOutcomeWords() { return Words(RewardedWords); }
std::string NetworkWords() { return Words(NetworkWordTable); }

}  // namespace hush::platform
