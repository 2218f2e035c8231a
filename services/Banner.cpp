/*
 * Loads the ads service's banner, shows it when it arrives and logs its other events. Initialize
 * takes the view from the service, places it, requests the load, subscribes and then checks the
 * network. The disabled flag links that check to the later load event, and OnDestroy drops the
 * subscriptions together with the view pointer.
 */
#include "services/Banner.h"

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "platform/ads/IAdsSdk.h"
#include "core/IAdsService.h"

namespace hush {

namespace {

// Where the banner's network check looks: a scene has no other way to reach the SDK.
platform::NetworkReachability ReachabilityOf(engine::Engine& engine) {
    auto* sdk = engine.AppContainer().TryResolve<platform::IAdsSdk>("Banner");
    // An SDK that cannot be resolved counts as no network, so the banner is disabled in that case
    // too.
    return sdk ? sdk->Reachability() : platform::NetworkReachability::NotReachable;
}

}  // namespace

void Banner::Register(engine::ComponentType& type) {
    type.Observable<Banner>("IsDisableAds", [](const Banner& banner) { return banner._isDisableAds; });
    type.Observable<Banner>("IsShown", [](const Banner& banner) { return banner._adView && banner._adView->IsShown(); });
}

void Banner::Initialize(IAdsService& adsService) {
    _adsService = &adsService;
    _adView = &_adsService->GetBannerView();
    _adView->SetPosition(platform::BannerPosition::TopCenter);
    _adView->Load();
    _adViewEvents = {
        _adView->OnLoaded.Subscribe(this, &Banner::OnLoaded),
        _adView->OnFailed.Subscribe(this, &Banner::OnFailed),
        _adView->OnImpression.Subscribe(this, &Banner::OnImpression),
        _adView->OnClicked.Subscribe(this, &Banner::OnClicked),
    };
    // The load has already been requested by now, so hiding the view is not enough: the flag must
    // also stop OnLoaded from showing it later.
    if (ReachabilityOf(GetEngine()) == platform::NetworkReachability::NotReachable) DisableAds();
}

void Banner::DisableAds() {
    // Set even without a view, so a call before Initialize still keeps the banner from being
    // shown.
    _isDisableAds = true;
    if (_adView) _adView->Hide();
}

void Banner::OnLoaded() {
    if (!_isDisableAds) _adView->Show();
}

void Banner::OnFailed(const platform::AdError& error) {
    GetEngine().Log().Log("Banner Ad Failed with error: " + error.Message);
}

void Banner::OnImpression(const platform::ImpressionData& impression) { GetEngine().Log().Log(impression.ToString()); }

void Banner::OnClicked() { GetEngine().Log().Log("Banner Ad clicked"); }

void Banner::OnDestroy() { Unsubscribe(); }

void Banner::Unsubscribe() {
    if (!_adView) return;
    // The subscriptions go before the pointer is cleared, because OnLoaded uses the view without a
    // null check.
    _adViewEvents = {};
    _adView = nullptr;
}

}  // namespace hush
