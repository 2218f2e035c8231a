#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/DesktopBannerView.h"
#include "platform/ads/HouseAdsState.h"
#include "platform/ads/IAdsSdk.h"

namespace hush::platform {

// The house-ads mediation manager. Everything it delivers (the init-complete callback and every event) comes from
// the engine's FrameBegun, on the main thread, in a later frame than the call that caused it.
//
// Timeline: initialised HouseAdsTimings::InitializeSeconds after it was built; then both full-screen formats load
// (LoadSeconds each). A shown ad opens in the next frame (interstitial: InterstitialOpening) and ends after the
// options' AdSeconds (interstitial: InterstitialClosed; rewarded watched to the end: RewardedCompleted and then
// RewardedClosed, in the same frame; closed early: RewardedClosed alone after half the time). After an ad has
// ended or failed to show, its format loads again. A failed load (outcome fail-load, or no network) raises
// *FailedToLoad and is tried again RetrySeconds later. A Show while the format is not ready raises *FailedToShow
// in the next frame, whatever the outcome (none included), so a request always ends.
//
// While a full-screen ad shows, the AdOverlay stands over the game and holds its input. Its close button ends the
// ad early: at the start of the next frame the ad closes as a closed ad does (InterstitialClosed; RewardedClosed
// alone, without the reward, whatever the outcome).
//
// Interval rule: an interstitial is ready when it is loaded, no full-screen ad is on screen, and at least
// settings.InterstitialIntervalSeconds of real time have passed since the later of the SDK's last
// RestartInterstitialInterval() and the close of the last interstitial; before either has happened the interval
// does not hold ads back.
class DesktopMediationManager final : public IMediationManager {
public:
    DesktopMediationManager(std::shared_ptr<HouseAdsState> state, const AdsProjectSettings& settings,
                            std::function<void()> onInitialized);
    DesktopMediationManager(const DesktopMediationManager&) = delete;
    DesktopMediationManager& operator=(const DesktopMediationManager&) = delete;
    ~DesktopMediationManager() override;

    [[nodiscard]] bool IsReady(AdFormat format) const override;
    void Show(AdFormat format) override;
    // One banner per size, owned by the manager; the same object for the same size.
    IBannerView& GetBannerView(BannerSize size) override;

    [[nodiscard]] bool IsInitialized() const { return _initialized; }
    // This manager's full-screen ad on screen now, or none.
    [[nodiscard]] std::optional<ShownAd> CurrentAd() const;
    void AppendVisibleBanners(std::vector<VisibleBanner>& to) const;

private:
    enum class Phase { Idle, Loading, Loaded, Opening, Showing };
    enum class Refusal { None, NotInitialized, NoAd, NotLoaded, OnScreen, OtherOnScreen, Interval };

    // A Show that failed, delivered in a later frame than the one it was asked in.
    struct PendingFailure {
        std::int64_t AskedInFrame = 0;
        std::string Error;
    };

    // One full-screen format.
    struct Slot {
        explicit Slot(AdFormat format) : Format(format) {}

        AdFormat Format;
        Phase State = Phase::Idle;
        HouseAdsAlarm Due;
        double VideoEndsAt = 0.0;  // while showing
        bool ClosedEarly = false;  // the player pressed the overlay's close button
        std::vector<PendingFailure> ShowFailures;
    };

    void OnFrameBegun();
    void Initialize();
    void StartLoading(Slot& slot);
    void Advance(Slot& slot);
    void FinishLoad(Slot& slot);
    void Open(Slot& slot);
    void Close(Slot& slot);
    void CloseEarly();
    void DeliverShowFailures(Slot& slot);
    void RaiseFailedToLoad(AdFormat format, const AdError& error);
    void RaiseFailedToShow(AdFormat format, const std::string& error);
    // Why an ad of the format cannot be shown now; None when it can.
    [[nodiscard]] Refusal RefusalOf(const Slot& slot) const;
    [[nodiscard]] static std::string RefusalText(Refusal refusal, AdFormat format);
    [[nodiscard]] bool Loads(AdFormat format) const;
    [[nodiscard]] bool LoadFails(AdFormat format) const;
    [[nodiscard]] bool ShowFails(AdFormat format) const;
    // Real seconds from opening to closing.
    [[nodiscard]] double ShowSeconds(AdFormat format) const;
    [[nodiscard]] Slot& SlotOf(AdFormat format) { return format == AdFormat::Interstitial ? _interstitial : _rewarded; }
    [[nodiscard]] const Slot& SlotOf(AdFormat format) const {
        return format == AdFormat::Interstitial ? _interstitial : _rewarded;
    }

    std::shared_ptr<HouseAdsState> _state;
    double _intervalSeconds;
    std::function<void()> _onInitialized;
    bool _initialized = false;
    HouseAdsAlarm _initializedAt;
    Slot _interstitial{AdFormat::Interstitial};
    Slot _rewarded{AdFormat::Rewarded};
    std::vector<std::unique_ptr<DesktopBannerView>> _banners;
    AdOverlay _overlay;
    engine::Subscription _frameBegun;
};

}  // namespace hush::platform
