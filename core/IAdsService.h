#pragma once

#include <string>

#include "engine/Event.h"
#include "core/NamedAction.h"

namespace hush::platform {
class IBannerView;
}

namespace hush {

// The game's access to interstitials, rewarded videos and the banner.
class IAdsService {
public:
    virtual ~IAdsService() = default;

    // Whether an interstitial can be shown now.
    [[nodiscard]] virtual bool TryShowInterstitial() = 0;
    // `actionClose` runs once when the interstitial has ended for any reason; `open`, if given, when it opens.
    virtual void ShowInterstitial(NamedAction actionClose, NamedAction open = {}) = 0;
    // Whether a rewarded video can be shown now; raises OnRewardedNotLoaded when not.
    [[nodiscard]] virtual bool TryShowRewarded() = 0;
    // Exactly one of the two runs: `actionComplete` when the video was watched to the end, `actionClose` (if
    // given) when it ended without the reward.
    virtual void ShowRewarded(NamedAction actionComplete, NamedAction actionClose = {}) = 0;
    [[nodiscard]] virtual engine::Sink<const std::string&> OnRewardedNotLoaded() = 0;
    [[nodiscard]] virtual platform::IBannerView& GetBannerView() = 0;
};

// Lets a caller hear of any rewarded video loading and of any video ending, beside the requests.
class ILoadRewardHandler {
public:
    virtual ~ILoadRewardHandler() = default;
    virtual void SubscribeWaitingReward(std::function<void()> onLoadReward, std::function<void()> onCompleteOrClose) = 0;
    virtual void UnSubscribeWaitingReward() = 0;
};

}  // namespace hush
