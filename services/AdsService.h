#pragma once

#include <array>
#include <vector>

#include <functional>
#include <memory>
#include <string>

#include "engine/Container.h"
#include "engine/Event.h"
#include "platform/ads/IAdsSdk.h"
#include "core/IAdsService.h"
#include "core/NamedAction.h"

namespace hush::engine {
class DebugLog;
}

namespace hush {

class GameSceneLoader;
class IAnalyticService;

// The one access point to the ad mediation SDK, app-wide for the whole run. It turns the SDK's per-format event
// streams into callbacks per request and reports each outcome to analytics.
class AdsService final : public IAdsService, public ILoadRewardHandler {
public:
    using Interfaces = engine::Implements<IAdsService, ILoadRewardHandler>;
    using Inject = engine::Constructor<GameSceneLoader&, IAnalyticService&, platform::IAdsSdk&, engine::DebugLog&>;
    // The name under which an early close without an end callback of the caller's is reported.
    static constexpr const char* EmptyActionName = "EmptyAction";
    static constexpr const char* VideoNotAvailable = "Video not available";

    AdsService(GameSceneLoader& gameSceneLoader, IAnalyticService& analyticService, platform::IAdsSdk& sdk,
               engine::DebugLog& log);
    ~AdsService() override;

    [[nodiscard]] bool TryShowInterstitial() override;
    void ShowInterstitial(NamedAction actionClose, NamedAction open = {}) override;
    [[nodiscard]] bool TryShowRewarded() override;
    void ShowRewarded(NamedAction actionComplete, NamedAction actionClose = {}) override;
    [[nodiscard]] engine::Sink<const std::string&> OnRewardedNotLoaded() override { return engine::Sink(_onRewardedNotLoaded); }
    [[nodiscard]] platform::IBannerView& GetBannerView() override;

    void SubscribeWaitingReward(std::function<void()> onLoadReward, std::function<void()> onCompleteOrClose) override;
    void UnSubscribeWaitingReward() override;

    void RestartTimerInterstitial();

private:
    void OnInterstitialFailedToLoad(const platform::AdError& error);
    void OnInterstitialOpening(const platform::ImpressionData& impression);
    void OnInterstitialFailedToShow(const std::string& error);
    void OnInterstitialClosed();
    void EndInterstitial();
    void SubscribeInterstitial();
    void UnsubscribeInterstitial();

    void OnRewardedCompleted();
    void OnRewardedFailedToLoad(const platform::AdError& error);
    void OnRewardedFailedToShow(const std::string& error);
    void OnRewardedClosed();
    void EndRewarded();
    void SubscribeRewarded();
    void UnsubscribeRewarded();

    void OnWaitingRewardLoaded();
    void OnWaitingRewardEnded();
    void OnWaitingRewardFailedToShow(const std::string& error);

    using HandlerSet = std::array<engine::Subscription, 4>;
    static void DropLatest(std::vector<HandlerSet>& sets);

    GameSceneLoader& _gameSceneLoader;
    IAnalyticService& _analyticService;
    platform::IAdsSdk& _sdk;
    engine::DebugLog& _log;
    std::unique_ptr<platform::IMediationManager> _manager;

    NamedAction _actionAfterAds;
    NamedAction _actionClose;  // shared by both formats: a second request replaces the first one's end callback
    NamedAction _actionOpen;
    std::function<void()> _onLoadReward;
    std::function<void()> _onCompleteReward;
    engine::Event<const std::string&> _onRewardedNotLoaded;
    std::vector<HandlerSet> _interstitialHandlers;
    std::vector<HandlerSet> _rewardedHandlers;
    std::vector<HandlerSet> _waitingRewardHandlers;
};

}  // namespace hush
