#include "services/AdsService.h"

#include "core/GameSceneLoader.h"
#include "core/IAnalyticService.h"
#include "engine/DebugLog.h"

namespace hush {

namespace {

constexpr const char* CloseInterstitialEvent = "close_interstitial";
constexpr const char* CompleteRewardPrefix = "complete_reward_video_";
constexpr const char* CloseRewardPrefix = "close_reward_video_";

}  // namespace

AdsService::AdsService(GameSceneLoader& gameSceneLoader, IAnalyticService& analyticService, platform::IAdsSdk& sdk,
                       engine::DebugLog& log)
    : _gameSceneLoader(gameSceneLoader), _analyticService(analyticService), _sdk(sdk), _log(log) {
    _manager = _sdk.BuildManager(platform::AdsProjectSettings{}, [this] { RestartTimerInterstitial(); });
    // Ready as soon as the manager exists: the SDK's own initialisation goes on in the background.
    _gameSceneLoader.CompleteAdsServices();
}

AdsService::~AdsService() = default;

void AdsService::RestartTimerInterstitial() { _sdk.RestartInterstitialInterval(); }

bool AdsService::TryShowInterstitial() { return _manager->IsReady(platform::AdFormat::Interstitial); }

void AdsService::ShowInterstitial(NamedAction actionClose, NamedAction open) {
    _actionOpen = std::move(open);
    _actionClose = std::move(actionClose);
    SubscribeInterstitial();
    _manager->Show(platform::AdFormat::Interstitial);
}

void AdsService::SubscribeInterstitial() {
    _interstitialHandlers.push_back({
        _manager->InterstitialFailedToLoad.Subscribe(this, &AdsService::OnInterstitialFailedToLoad),
        _manager->InterstitialOpening.Subscribe(this, &AdsService::OnInterstitialOpening),
        _manager->InterstitialFailedToShow.Subscribe(this, &AdsService::OnInterstitialFailedToShow),
        _manager->InterstitialClosed.Subscribe(this, &AdsService::OnInterstitialClosed),
    });
}

void AdsService::UnsubscribeInterstitial() { DropLatest(_interstitialHandlers); }

void AdsService::OnInterstitialOpening(const platform::ImpressionData& /*impression*/) {
    if (_actionOpen) _actionOpen();
}

void AdsService::OnInterstitialFailedToLoad(const platform::AdError& /*error*/) { EndInterstitial(); }

void AdsService::OnInterstitialFailedToShow(const std::string& /*error*/) { EndInterstitial(); }

void AdsService::OnInterstitialClosed() { EndInterstitial(); }

// A failure counts as an end: the caller's end callback runs once, whether the ad was seen or not.
void AdsService::EndInterstitial() {
    _analyticService.LogEvents(CloseInterstitialEvent);
    // Taken out first: the callback may start the next request, which fills the slot again.
    const NamedAction actionClose = _actionClose;
    actionClose();
    UnsubscribeInterstitial();
}

bool AdsService::TryShowRewarded() {
    const bool ready = _manager->IsReady(platform::AdFormat::Rewarded);
    if (!ready && _onRewardedNotLoaded.SubscriberCount() > 0) _onRewardedNotLoaded.Raise(VideoNotAvailable);
    return ready;
}

void AdsService::ShowRewarded(NamedAction actionComplete, NamedAction actionClose) {
    _actionAfterAds = std::move(actionComplete);
    _actionClose = actionClose ? std::move(actionClose) : NamedAction(EmptyActionName, [] {});
    SubscribeRewarded();
    _manager->Show(platform::AdFormat::Rewarded);
}

void AdsService::SubscribeRewarded() {
    _rewardedHandlers.push_back({
        _manager->RewardedCompleted.Subscribe(this, &AdsService::OnRewardedCompleted),
        _manager->RewardedFailedToLoad.Subscribe(this, &AdsService::OnRewardedFailedToLoad),
        _manager->RewardedFailedToShow.Subscribe(this, &AdsService::OnRewardedFailedToShow),
        _manager->RewardedClosed.Subscribe(this, &AdsService::OnRewardedClosed),
    });
}

void AdsService::UnsubscribeRewarded() { DropLatest(_rewardedHandlers); }

// The SDK reports completion before closing, so a video watched to the end only runs this: the handlers are gone
// by the time the closing arrives.
void AdsService::OnRewardedCompleted() {
    const NamedAction actionAfterAds = _actionAfterAds;
    _analyticService.LogEvents(CompleteRewardPrefix + actionAfterAds.Name());
    actionAfterAds();
    RestartTimerInterstitial();
    UnsubscribeRewarded();
}

void AdsService::OnRewardedFailedToLoad(const platform::AdError& /*error*/) { EndRewarded(); }

void AdsService::OnRewardedFailedToShow(const std::string& /*error*/) { EndRewarded(); }

void AdsService::OnRewardedClosed() { EndRewarded(); }

void AdsService::EndRewarded() {
    const NamedAction actionClose = _actionClose;
    _analyticService.LogEvents(CloseRewardPrefix + actionClose.Name());
    actionClose();
    UnsubscribeRewarded();
}

void AdsService::SubscribeWaitingReward(std::function<void()> onLoadReward, std::function<void()> onCompleteOrClose) {
    _onLoadReward = std::move(onLoadReward);
    _onCompleteReward = std::move(onCompleteOrClose);
    _waitingRewardHandlers.push_back({
        _manager->RewardedLoaded.Subscribe(this, &AdsService::OnWaitingRewardLoaded),
        _manager->RewardedCompleted.Subscribe(this, &AdsService::OnWaitingRewardEnded),
        _manager->RewardedClosed.Subscribe(this, &AdsService::OnWaitingRewardEnded),
        _manager->RewardedFailedToShow.Subscribe(this, &AdsService::OnWaitingRewardFailedToShow),
    });
}

void AdsService::UnSubscribeWaitingReward() { DropLatest(_waitingRewardHandlers); }

// Each subscribe adds its own set of handlers, as each request is its own; an unsubscribe drops the latest set.
void AdsService::DropLatest(std::vector<HandlerSet>& sets) {
    if (sets.empty()) return;
    // Moved out before it is dropped: a handler running now may subscribe again, which grows the list.
    const HandlerSet latest = std::move(sets.back());
    sets.pop_back();
}

void AdsService::OnWaitingRewardLoaded() {
    if (_onLoadReward) _onLoadReward();
}

void AdsService::OnWaitingRewardEnded() {
    if (_onCompleteReward) _onCompleteReward();
}

void AdsService::OnWaitingRewardFailedToShow(const std::string& error) {
    _log.LogError(error);
    OnWaitingRewardEnded();
}

platform::IBannerView& AdsService::GetBannerView() {
    return _manager->GetBannerView(platform::BannerSize::Standard());
}

}  // namespace hush
