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

    engine::Event<> OnLoaded;
    engine::Event<const AdError&> OnFailed;
    engine::Event<const ImpressionData&> OnImpression;
    engine::Event<> OnClicked;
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

    engine::Event<const AdError&> InterstitialFailedToLoad;
    engine::Event<const ImpressionData&> InterstitialOpening;
    engine::Event<const std::string&> InterstitialFailedToShow;
    engine::Event<> InterstitialClosed;

    engine::Event<> RewardedLoaded;
    engine::Event<const AdError&> RewardedFailedToLoad;
    engine::Event<const std::string&> RewardedFailedToShow;
    // When a video is watched to the end, completed always comes before closed.
    engine::Event<> RewardedCompleted;
    engine::Event<> RewardedClosed;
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
