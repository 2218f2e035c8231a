#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Container.h"
#include "platform/ads/HouseAds.h"
#include "platform/ads/IAdsSdk.h"

namespace hush::engine {
class Engine;
}

namespace hush::platform {

struct HouseAdsState;

// The ads SDK of a desktop build: "house ads" that load, show and fail as its options script, in real time (the
// engine's unscaled time, which a headless run advances by its fixed frame time). Managers it builds may outlive
// it. Main thread only. See DesktopMediationManager for the timeline and the interval rule.
class DesktopAdsSdk final : public IAdsSdk {
public:
    using Interfaces = engine::Implements<IAdsSdk>;

    // An AdSeconds outside 0 to MaxAdSeconds (or NaN) is brought into range with a warning.
    DesktopAdsSdk(engine::Engine& engine, DesktopAdsOptions options);
    DesktopAdsSdk(const DesktopAdsSdk&) = delete;
    DesktopAdsSdk& operator=(const DesktopAdsSdk&) = delete;
    ~DesktopAdsSdk() override;

    // The manager is a DesktopMediationManager.
    [[nodiscard]] std::unique_ptr<IMediationManager> BuildManager(const AdsProjectSettings& settings,
                                                                  std::function<void()> onInitialized) override;
    // Global to every manager of this SDK.
    void RestartInterstitialInterval() override;
    // Network On: ViaLocalAreaNetwork; Off: NotReachable.
    [[nodiscard]] NetworkReachability Reachability() const override;

    [[nodiscard]] const DesktopAdsOptions& Options() const;
    // The full-screen ad on screen now (at most one over all managers), or none: set when it opens and cleared
    // when it closes, both at the start of a frame.
    [[nodiscard]] std::optional<ShownAd> CurrentAd() const;
    // Banners of every manager that are loaded and shown, in the order they were first asked for.
    [[nodiscard]] std::vector<VisibleBanner> VisibleBanners() const;

private:
    std::shared_ptr<HouseAdsState> _state;
};

}  // namespace hush::platform
