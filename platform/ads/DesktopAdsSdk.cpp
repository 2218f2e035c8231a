/*
 * Fronts the house ads: it makes one shared state and hands it to each manager it builds, so the
 * state lives on while a manager still holds it. Managers enter themselves in the state's list and
 * claim its ScreenOwner, and the queries here read both back.
 */
#include "platform/ads/DesktopAdsSdk.h"

#include <algorithm>
#include <cmath>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Format.h"
#include "platform/ads/DesktopMediationManager.h"
#include "platform/ads/HouseAdsState.h"

namespace hush::platform {

namespace {

DesktopAdsOptions Sanitized(DesktopAdsOptions options, engine::DebugLog& log) {
    const float asked = options.AdSeconds;
    const float fallback = DesktopAdsOptions{}.AdSeconds;
    // NaN has no place in an ordered range, so it is kept away from std::clamp and gets the
    // default length.
    options.AdSeconds = std::isnan(asked) ? fallback : std::clamp(asked, 0.f, HouseAdsTimings::MaxAdSeconds);
    // NaN is unequal to everything, so it is warned about as well.
    if (options.AdSeconds != asked) {
        log.LogWarning("Ads: an ad cannot last " + engine::Format::ToString(asked) + " s; it lasts " +
                       engine::Format::ToString(options.AdSeconds) + " s");
    }
    return options;
}

}  // namespace

DesktopAdsSdk::DesktopAdsSdk(engine::Engine& engine, DesktopAdsOptions options)
    : _state(std::make_shared<HouseAdsState>(engine, Sanitized(options, engine.Log()))) {}

DesktopAdsSdk::~DesktopAdsSdk() = default;

std::unique_ptr<IMediationManager> DesktopAdsSdk::BuildManager(const AdsProjectSettings& settings,
                                                               std::function<void()> onInitialized) {
    return std::make_unique<DesktopMediationManager>(_state, settings, std::move(onInitialized));
}

// Closing an interstitial writes the same field, so the later of the two events counts.
void DesktopAdsSdk::RestartInterstitialInterval() { _state->IntervalStart = _state->Now(); }

NetworkReachability DesktopAdsSdk::Reachability() const {
    return _state->Options.NetworkState == Network::On ? NetworkReachability::ViaLocalAreaNetwork
                                                       : NetworkReachability::NotReachable;
}

const DesktopAdsOptions& DesktopAdsSdk::Options() const { return _state->Options; }

std::optional<ShownAd> DesktopAdsSdk::CurrentAd() const {
    // The screen is claimed before the ad opens; until then the owner itself answers with none.
    return _state->ScreenOwner ? _state->ScreenOwner->CurrentAd() : std::nullopt;
}

std::vector<VisibleBanner> DesktopAdsSdk::VisibleBanners() const {
    std::vector<VisibleBanner> visible;
    // The raw pointers stay valid because each manager erases itself from the list when destroyed.
    for (const DesktopMediationManager* manager : _state->Managers) manager->AppendVisibleBanners(visible);
    return visible;
}

}  // namespace hush::platform
