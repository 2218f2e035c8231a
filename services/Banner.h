#pragma once

#include <array>

#include "engine/Component.h"
#include "engine/Event.h"
#include "core/IAdsService.h"

namespace hush::engine {
class ComponentType;
}

namespace hush::platform {
struct AdError;
class IBannerView;
struct ImpressionData;
}  // namespace hush::platform

namespace hush {

// Puts the ads service's banner at the top of the game scene. The network is checked once, at injection: a
// banner disabled then stays hidden for the life of the scene.
class Banner final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    void Initialize(IAdsService& adsService);
    void DisableAds();

    [[nodiscard]] bool IsDisableAds() const { return _isDisableAds; }

    void OnDestroy() override;

private:
    void OnLoaded();
    void OnFailed(const platform::AdError& error);
    void OnImpression(const platform::ImpressionData& impression);
    void OnClicked();
    void Unsubscribe();

    platform::IBannerView* _adView = nullptr;
    std::array<engine::Subscription, 4> _adViewEvents;
    bool _isDisableAds = false;
    IAdsService* _adsService = nullptr;
};

}  // namespace hush
