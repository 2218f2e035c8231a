#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ads/HouseAds.h"

namespace hush::engine {
class Engine;
}

namespace hush::platform {

class DesktopMediationManager;

// A moment something is due: at or after `At` real seconds, and never in the frame it was set in (so nothing is
// delivered inside the call that caused it, even a call made from one of the SDK's own events).
struct HouseAdsAlarm {
    double At = 0.0;
    std::int64_t SetInFrame = 0;

    [[nodiscard]] bool IsDue(double now, std::int64_t frame) const { return frame > SetInFrame && now >= At; }
};

// What the desktop ads SDK shares with every manager it built; a manager keeps it alive, so the SDK may go first.
struct HouseAdsState {
    HouseAdsState(engine::Engine& engine, DesktopAdsOptions options) : Engine(engine), Options(options) {}

    [[nodiscard]] double Now() const;
    [[nodiscard]] std::int64_t Frame() const;
    [[nodiscard]] HouseAdsAlarm After(double seconds) const { return {Now() + seconds, Frame()}; }

    engine::Engine& Engine;
    const DesktopAdsOptions Options;
    // Real time the minimum time between interstitials counts from: the later of the last
    // RestartInterstitialInterval and the close of the last interstitial. Empty until either happened.
    std::optional<double> IntervalStart;
    // The manager whose full-screen ad is on screen or about to open: one at a time on a device.
    const DesktopMediationManager* ScreenOwner = nullptr;
    std::vector<const DesktopMediationManager*> Managers;
};

}  // namespace hush::platform
