#pragma once

#include <memory>

#include "platform/ads/HouseAdsState.h"
#include "platform/ads/IAdsSdk.h"

namespace hush::platform {

// A house-ads banner slot of one size. Load completes after HouseAdsTimings::BannerLoadSeconds, but not before the
// SDK has initialised: OnLoaded with a network, OnFailed ("no network") without one. Once loaded and shown it
// raises one OnImpression per load, in a later frame than the one it became visible in. Show and Hide take
// effect at once; a banner shown before it has loaded appears when it loads. Events come from Update only.
class DesktopBannerView final : public IBannerView {
public:
    DesktopBannerView(std::shared_ptr<HouseAdsState> state, BannerSize size);

    void SetPosition(BannerPosition position) override { _position = position; }
    // Starts a load; one already running goes on. A loaded banner stays up until the new load has arrived.
    void Load() override;
    void Show() override;
    void Hide() override { _shown = false; }
    [[nodiscard]] bool IsShown() const override { return _shown; }

    [[nodiscard]] BannerSize Size() const { return _size; }
    [[nodiscard]] BannerPosition Position() const { return _position; }
    [[nodiscard]] bool IsLoaded() const { return _loaded; }
    [[nodiscard]] bool IsVisible() const { return _loaded && _shown; }

    // Delivers what is due; the manager calls it at the start of every frame once the SDK has initialised.
    void Update();

private:
    void ScheduleImpressionIfVisible();

    std::shared_ptr<HouseAdsState> _state;
    BannerSize _size;
    BannerPosition _position = BannerPosition::BottomCenter;
    bool _loading = false;
    bool _loaded = false;
    bool _shown = false;
    bool _impressionPending = false;
    bool _impressed = false;  // this load's impression was raised
    HouseAdsAlarm _loadDone;
    HouseAdsAlarm _impression;
};

}  // namespace hush::platform
