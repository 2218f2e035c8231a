#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Event.h"

namespace hush::platform {

struct AdError {
    int Code = 0;
    std::string Message;
};

struct ImpressionData {
    std::string AdUnit;
    std::string Network;
    double Revenue = 0.0;

    [[nodiscard]] std::string ToString() const;
};

enum class AdFormat { Interstitial, Rewarded };

enum class BannerPosition { TopCenter, TopLeft, TopRight, Center, BottomCenter, BottomLeft, BottomRight };

struct BannerSize {
    int Width = 320;
    int Height = 50;

    [[nodiscard]] static constexpr BannerSize Standard() { return {}; }
};

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

// A banner slot of the mediation SDK. Its events come on the main thread.
class IBannerView {
public:
    virtual ~IBannerView() = default;

    virtual void SetPosition(BannerPosition position) = 0;
    virtual void Load() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    [[nodiscard]] virtual bool IsShown() const = 0;

    engine::Sink<> OnLoaded{_onLoaded};
    engine::Sink<const AdError&> OnFailed{_onFailed};
    engine::Sink<const ImpressionData&> OnImpression{_onImpression};
    engine::Sink<> OnClicked{_onClicked};

protected:
    engine::Event<> _onLoaded;
    engine::Event<const AdError&> _onFailed;
    engine::Event<const ImpressionData&> _onImpression;
    engine::Event<> _onClicked;
};

// The SDK's project settings: outside the game's code, the same for every run of a build.
struct AdsProjectSettings {
    std::string AppKey = "house-ads-desktop";
    bool TestMode = true;
    bool EventsOnMainThread = true;
    float InterstitialIntervalSeconds = 30.f;
};

// The mediation manager: every ad is asked for and shown through it. Its events come on the main thread.
class IMediationManager {
public:
    virtual ~IMediationManager() = default;

    // Whether an ad of the format can be shown now; for interstitials the interval rule is part of the answer.
    [[nodiscard]] virtual bool IsReady(AdFormat format) const = 0;
    virtual void Show(AdFormat format) = 0;
    virtual IBannerView& GetBannerView(BannerSize size) = 0;

    engine::Sink<const AdError&> InterstitialFailedToLoad{_interstitialFailedToLoad};
    engine::Sink<const ImpressionData&> InterstitialOpening{_interstitialOpening};
    engine::Sink<const std::string&> InterstitialFailedToShow{_interstitialFailedToShow};
    engine::Sink<> InterstitialClosed{_interstitialClosed};

    engine::Sink<> RewardedLoaded{_rewardedLoaded};
    engine::Sink<const AdError&> RewardedFailedToLoad{_rewardedFailedToLoad};
    engine::Sink<const std::string&> RewardedFailedToShow{_rewardedFailedToShow};
    // When a video is watched to the end, completed always comes before closed.
    engine::Sink<> RewardedCompleted{_rewardedCompleted};
    engine::Sink<> RewardedClosed{_rewardedClosed};

protected:
    engine::Event<const AdError&> _interstitialFailedToLoad;
    engine::Event<const ImpressionData&> _interstitialOpening;
    engine::Event<const std::string&> _interstitialFailedToShow;
    engine::Event<> _interstitialClosed;
    engine::Event<> _rewardedLoaded;
    engine::Event<const AdError&> _rewardedFailedToLoad;
    engine::Event<const std::string&> _rewardedFailedToShow;
    engine::Event<> _rewardedCompleted;
    engine::Event<> _rewardedClosed;
};

// The SDK's entry points: building the manager, its global settings and the device's network state.
class IAdsSdk {
public:
    virtual ~IAdsSdk() = default;

    // `onInitialized` runs on the main thread once the SDK's own initialisation has completed.
    [[nodiscard]] virtual std::unique_ptr<IMediationManager> BuildManager(const AdsProjectSettings& settings,
                                                                          std::function<void()> onInitialized) = 0;
    // Starts the minimum time between two interstitials again from now.
    virtual void RestartInterstitialInterval() = 0;
    [[nodiscard]] virtual NetworkReachability Reachability() const = 0;
};

}  // namespace hush::platform
