/*
 * Supplies the unscaled time and frame number that After stamps into an alarm, and turns an ad
 * format into text.
 */
#include "platform/ads/HouseAdsState.h"

#include "engine/Engine.h"

namespace hush::platform {

double HouseAdsState::Now() const { return Engine.GetTime().UnscaledTimeSinceStart(); }

std::int64_t HouseAdsState::Frame() const { return Engine.GetTime().FrameCount(); }

const char* AdFormatName(AdFormat format) { return format == AdFormat::Interstitial ? "interstitial" : "rewarded"; }

}  // namespace hush::platform
