#include "platform/ads/DesktopBannerView.h"

#include <utility>

namespace hush::platform {

DesktopBannerView::DesktopBannerView(std::shared_ptr<HouseAdsState> state, BannerSize size)
    : _state(std::move(state)), _size(size) {}

void DesktopBannerView::Load() {
    if (_loading) return;
    _loading = true;
    _loadDone = _state->After(HouseAdsTimings::BannerLoadSeconds);
}

void DesktopBannerView::Show() {
    _shown = true;
    ScheduleImpressionIfVisible();
}

void DesktopBannerView::ScheduleImpressionIfVisible() {
    if (!IsVisible() || _impressed || _impressionPending) return;
    _impressionPending = true;
    _impression = _state->After(0.0);
}

void DesktopBannerView::Update() {
    const double now = _state->Now();
    const std::int64_t frame = _state->Frame();
    // Each event is raised last in its branch: a handler may call back into this banner.
    if (_loading && _loadDone.IsDue(now, frame)) {
        _loading = false;
        if (_state->Options.NetworkState == Network::Off) {
            _onFailed.Raise(AdError{HouseAdErrors::NoNetwork, "no network"});
            return;
        }
        _loaded = true;
        // A new load is a new creative: it earns its own impression.
        _impressed = false;
        _impressionPending = false;
        ScheduleImpressionIfVisible();
        _onLoaded.Raise();
        return;
    }
    if (_impressionPending && _impression.IsDue(now, frame)) {
        _impressionPending = false;
        // Hidden again before it was seen: the next Show schedules it anew.
        if (!IsVisible()) return;
        _impressed = true;
        _onImpression.Raise(ImpressionData{"banner", "house", 0.0});
    }
}

}  // namespace hush::platform
