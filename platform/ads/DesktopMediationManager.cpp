/*
 * Runs two full-screen ad slots and a set of banners as small state machines stepped at the start
 * of each frame. A slot goes from loading to loaded, opening, showing and back to loading, and its
 * Due alarm says when a timed step may happen. Show and the close button only change state or
 * queue a failure; OnFrameBegun does the raising. Through the shared state, ScreenOwner allows one
 * full-screen ad over all managers and IntervalStart spaces out interstitials.
 */
#include "platform/ads/DesktopMediationManager.h"

#include <algorithm>
#include <utility>

#include "engine/Engine.h"

namespace hush::platform {

DesktopMediationManager::DesktopMediationManager(std::shared_ptr<HouseAdsState> state,
                                                 const AdsProjectSettings& settings,
                                                 std::function<void()> onInitialized)
    : _state(std::move(state)),
      // A negative or NaN interval holds nothing back.
      _intervalSeconds(std::max(0.f, settings.InterstitialIntervalSeconds)),
      _onInitialized(std::move(onInitialized)),
      _initializedAt(_state->After(HouseAdsTimings::InitializeSeconds)),
      _overlay(_state->Engine, [this] { CloseEarly(); }) {
    // The list, the overlay's callback and the frame subscription all hold this object's address,
    // so it must stay where it was built.
    _state->Managers.push_back(this);
    _frameBegun = _state->Engine.FrameBegun.Subscribe([this] { OnFrameBegun(); });
}

DesktopMediationManager::~DesktopMediationManager() {
    // Frees the screen if the manager goes away during an ad; otherwise the other managers would
    // go on refusing with OtherOnScreen.
    if (_state->ScreenOwner == this) _state->ScreenOwner = nullptr;
    std::erase(_state->Managers, this);
}

bool DesktopMediationManager::IsReady(AdFormat format) const { return RefusalOf(SlotOf(format)) == Refusal::None; }

// The first reason that applies wins, so the order of the checks decides which text a failed Show
// reports.
DesktopMediationManager::Refusal DesktopMediationManager::RefusalOf(const Slot& slot) const {
    if (!_initialized) return Refusal::NotInitialized;
    switch (slot.State) {
        case Phase::Idle:
            return Refusal::NoAd;
        case Phase::Loading:
            return Refusal::NotLoaded;
        case Phase::Opening:
        case Phase::Showing:
            return Refusal::OnScreen;
        case Phase::Loaded:
            break;
    }
    // This slot is only loaded here, so the owner is either another manager or this one with its
    // other format.
    if (_state->ScreenOwner) return Refusal::OtherOnScreen;
    // With an interval of 30 s started at 100 s, an interstitial is refused at 129 s and ready at
    // 130 s. Rewarded ads skip this check.
    if (slot.Format == AdFormat::Interstitial && _state->IntervalStart &&
        _state->Now() - *_state->IntervalStart < _intervalSeconds) {
        return Refusal::Interval;
    }
    return Refusal::None;
}

std::string DesktopMediationManager::RefusalText(Refusal refusal, AdFormat format) {
    const std::string name = AdFormatName(format);
    switch (refusal) {
        case Refusal::NotInitialized:
            return "the ads SDK has not finished initialising";
        case Refusal::NoAd:
            return "no " + name + " ad is available";
        case Refusal::NotLoaded:
            return "the " + name + " ad has not loaded";
        case Refusal::OnScreen:
            return "the " + name + " ad is already on screen";
        case Refusal::OtherOnScreen:
            return "another ad is on screen";
        case Refusal::Interval:
            return "the minimum time between two interstitials has not passed";
        case Refusal::None:
            break;
    }
    return {};
}

void DesktopMediationManager::Show(AdFormat format) {
    Slot& slot = SlotOf(format);
    const std::int64_t frame = _state->Frame();
    // Queued, not raised, so the caller does not get the failure event from inside its own Show.
    if (const Refusal refusal = RefusalOf(slot); refusal != Refusal::None) {
        slot.ShowFailures.push_back({frame, RefusalText(refusal, format)});
        return;
    }
    if (ShowFails(format)) {
        // The ad is spent by the failed attempt and loads again.
        slot.ShowFailures.push_back({frame, std::string("the house ") + AdFormatName(format) + " ad failed to show"});
        StartLoading(slot);
        return;
    }
    // Claimed now and not at opening, so a second Show in the same frame is refused, whichever
    // format or manager it comes from.
    _state->ScreenOwner = this;
    slot.State = Phase::Opening;
    slot.Due = _state->After(0.0);
}

IBannerView& DesktopMediationManager::GetBannerView(BannerSize size) {
    for (const auto& banner : _banners) {
        if (banner->Size().Width == size.Width && banner->Size().Height == size.Height) return *banner;
    }
    // Held by pointer, so references handed out earlier survive growth of the list.
    _banners.push_back(std::make_unique<DesktopBannerView>(_state, size));
    return *_banners.back();
}

std::optional<ShownAd> DesktopMediationManager::CurrentAd() const {
    for (const Slot* slot : {&_interstitial, &_rewarded}) {
        if (slot->State == Phase::Showing) {
            // A frame can start a little after the video's end, so the time left is held at 0 or
            // above.
            return ShownAd{slot->Format, std::max(0.0, slot->VideoEndsAt - _state->Now())};
        }
    }
    return std::nullopt;
}

void DesktopMediationManager::AppendVisibleBanners(std::vector<VisibleBanner>& to) const {
    for (const auto& banner : _banners) {
        if (banner->IsVisible()) to.push_back({banner->Size(), banner->Position()});
    }
}

void DesktopMediationManager::OnFrameBegun() {
    // Failures first: a Show asked for before the SDK is up fails in the next frame too.
    DeliverShowFailures(_interstitial);
    DeliverShowFailures(_rewarded);
    if (!_initialized) {
        // Until this alarm is due, neither slots nor banners advance, so no load can finish before
        // initialisation.
        if (!_initializedAt.IsDue(_state->Now(), _state->Frame())) return;
        Initialize();
    }
    // The slots step before the countdown is set, so an ad that opens in this frame gets its time
    // at once and one that closes is no longer counted.
    Advance(_interstitial);
    Advance(_rewarded);
    if (const std::optional<ShownAd> shown = CurrentAd()) _overlay.SetSecondsLeft(shown->SecondsLeft);
    // By index: a handler may ask for a banner of a new size, which appends to the list.
    const std::size_t count = _banners.size();
    // The count was taken before the loop, so a banner added by a handler gets its first Update in
    // the next frame.
    for (std::size_t i = 0; i < count; ++i) _banners[i]->Update();
}

void DesktopMediationManager::Initialize() {
    // The flag and both loads are set before the callback runs, so a Show made from it is refused
    // as not loaded, or as having no ad, and not as uninitialised.
    _initialized = true;
    StartLoading(_interstitial);
    StartLoading(_rewarded);
    // Moved to a local, so the callback and whatever it captured are released after its single
    // run.
    const std::function<void()> onInitialized = std::move(_onInitialized);
    _onInitialized = nullptr;
    if (onInitialized) onInitialized();
}

void DesktopMediationManager::StartLoading(Slot& slot) {
    if (!Loads(slot.Format)) {
        // Idle has no alarm, and a Show then reports that no ad is available.
        slot.State = Phase::Idle;
        return;
    }
    slot.State = Phase::Loading;
    slot.Due = _state->After(HouseAdsTimings::LoadSeconds);
}

// Each event is raised last: a handler may call Show or IsReady again, and sees the new state.
void DesktopMediationManager::Advance(Slot& slot) {
    if (slot.State == Phase::Idle || slot.State == Phase::Loaded) return;
    // A slot takes at most one step per frame, so even after a very long frame an ad is opened in
    // one frame and closed in a later one.
    if (!slot.Due.IsDue(_state->Now(), _state->Frame())) return;
    switch (slot.State) {
        case Phase::Loading:
            return FinishLoad(slot);
        case Phase::Opening:
            return Open(slot);
        case Phase::Showing:
            return Close(slot);
        case Phase::Idle:
        case Phase::Loaded:
            return;
    }
}

void DesktopMediationManager::FinishLoad(Slot& slot) {
    if (LoadFails(slot.Format)) {
        // The slot stays in Loading, so it retries by itself and a Show meanwhile reports an ad
        // that has not loaded. The one alarm covers both the wait and the new load.
        slot.Due = _state->After(HouseAdsTimings::RetrySeconds + HouseAdsTimings::LoadSeconds);
        // A missing network takes precedence over a scripted load failure as the reported reason.
        const AdError error = _state->Options.NetworkState == Network::Off
                                  ? AdError{HouseAdErrors::NoNetwork, "no network"}
                                  : AdError{HouseAdErrors::NoFill, "no fill"};
        return RaiseFailedToLoad(slot.Format, error);
    }
    slot.State = Phase::Loaded;
    if (slot.Format == AdFormat::Rewarded) _rewardedLoaded.Raise();
}

void DesktopMediationManager::Open(Slot& slot) {
    const double now = _state->Now();
    slot.State = Phase::Showing;
    // The countdown follows the full length while Due may come sooner. For a 3 s ad with the
    // close-early outcome, Due falls after 1.5 s, when the label reads about "Ends in 2 s".
    slot.VideoEndsAt = now + _state->Options.AdSeconds;
    slot.ClosedEarly = false;
    slot.Due = _state->After(ShowSeconds(slot.Format));
    _overlay.Show(slot.Format, _state->Options.AdSeconds);
    if (slot.Format == AdFormat::Interstitial) _interstitialOpening.Raise(ImpressionData{"interstitial", "house", 0.0});
}

void DesktopMediationManager::Close(Slot& slot) {
    // The screen is released, the overlay hidden and the next load started before any event, so a
    // handler may show the other format straight away.
    if (_state->ScreenOwner == this) _state->ScreenOwner = nullptr;
    _overlay.Hide();
    StartLoading(slot);
    if (slot.Format == AdFormat::Interstitial) {
        // Shared state, so this close also holds back the interstitials of the other managers.
        _state->IntervalStart = _state->Now();
        return _interstitialClosed.Raise();
    }
    // The game relies on this order: the reward first, the closing after it, in the same frame.
    if (_state->Options.Rewarded == RewardedOutcome::Complete && !slot.ClosedEarly) _rewardedCompleted.Raise();
    // Raised with or without the reward, so it marks the end of every rewarded ad that opened.
    _rewardedClosed.Raise();
}

// From the overlay's button, inside the frame's pointer delivery: the close itself comes at the start of the next
// frame, as every event of this SDK does.
void DesktopMediationManager::CloseEarly() {
    for (Slot* slot : {&_interstitial, &_rewarded}) {
        // Only an ad that is showing can be cut short; an opening one keeps its alarm.
        if (slot->State != Phase::Showing) continue;
        slot->ClosedEarly = true;
        // Replaces the time that remained, so Advance closes the slot through the same path as an
        // ad that ran out.
        slot->Due = _state->After(0.0);
    }
}

void DesktopMediationManager::DeliverShowFailures(Slot& slot) {
    const std::int64_t frame = _state->Frame();
    // Taken out first: a handler may Show again, which queues its failure for the next frame.
    std::vector<PendingFailure> due;
    // A failure asked for in frame 7 goes out in frame 8. One asked for earlier in this same
    // frame, before this handler ran, waits here.
    std::vector<PendingFailure> waiting;
    for (PendingFailure& failure : slot.ShowFailures) {
        (failure.AskedInFrame < frame ? due : waiting).push_back(std::move(failure));
    }
    // Stored before raising, so what a handler queues is added to this list and not to the one
    // being walked.
    slot.ShowFailures = std::move(waiting);
    for (const PendingFailure& failure : due) RaiseFailedToShow(slot.Format, failure.Error);
}

void DesktopMediationManager::RaiseFailedToLoad(AdFormat format, const AdError& error) {
    if (format == AdFormat::Interstitial) return _interstitialFailedToLoad.Raise(error);
    _rewardedFailedToLoad.Raise(error);
}

void DesktopMediationManager::RaiseFailedToShow(AdFormat format, const std::string& error) {
    if (format == AdFormat::Interstitial) return _interstitialFailedToShow.Raise(error);
    _rewardedFailedToShow.Raise(error);
}

bool DesktopMediationManager::Loads(AdFormat format) const {
    if (format == AdFormat::Interstitial) return _state->Options.Interstitial != InterstitialOutcome::None;
    return _state->Options.Rewarded != RewardedOutcome::None;
}

bool DesktopMediationManager::LoadFails(AdFormat format) const {
    // Without a network both formats fail to load, whatever outcome is scripted.
    if (_state->Options.NetworkState == Network::Off) return true;
    if (format == AdFormat::Interstitial) return _state->Options.Interstitial == InterstitialOutcome::FailLoad;
    return _state->Options.Rewarded == RewardedOutcome::FailLoad;
}

// Asked only once an ad is ready, so a scripted show failure does not hide a refusal.
bool DesktopMediationManager::ShowFails(AdFormat format) const {
    if (format == AdFormat::Interstitial) return _state->Options.Interstitial == InterstitialOutcome::FailShow;
    return _state->Options.Rewarded == RewardedOutcome::FailShow;
}

double DesktopMediationManager::ShowSeconds(AdFormat format) const {
    const double seconds = _state->Options.AdSeconds;
    if (format == AdFormat::Rewarded && _state->Options.Rewarded == RewardedOutcome::CloseEarly) return seconds / 2.0;
    return seconds;
}

}  // namespace hush::platform
