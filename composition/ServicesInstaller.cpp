/*
 * Tells a container how to make the scene loader and the two services whose readiness reports open
 * its gate. InstallBindings passes straight to RegisterServices, which runs one helper per
 * binding.
 */
#include "composition/ServicesInstaller.h"

#include "core/GameSceneLoader.h"
#include "engine/Container.h"
#include "engine/DebugLog.h"
#include "engine/MainThreadQueue.h"
#include "engine/SceneManager.h"
#include "platform/ads/IAdsSdk.h"
#include "platform/analytics/IAnalyticsSdk.h"
#include "core/IAnalyticService.h"
#include "services/AdsService.h"
#include "services/LogEventsService.h"

namespace hush {

void ServicesInstaller::InstallBindings(engine::Container& container) { RegisterServices(container); }

void ServicesInstaller::RegisterServices(engine::Container& container) {
    BindGameSceneLoader(container);
    BindLogEventsService(container);
    BindAdsService(container);
}

// Bound under its own class and without NonLazy, so it is made when something first asks for it.
void ServicesInstaller::BindGameSceneLoader(engine::Container& container) {
    container.Bind<GameSceneLoader>().FromNew();
}

// Bound under its interfaces, not its class. NonLazy matters because the gate waits for this
// service's report, which could not come from a service nobody had asked for yet.
void ServicesInstaller::BindLogEventsService(engine::Container& container) {
    container.BindInterfacesTo<LogEventsService>().FromNew().NonLazy();
}

void ServicesInstaller::BindAdsService(engine::Container& container) {
    container.BindInterfacesTo<AdsService>().FromNew().NonLazy();
}

}  // namespace hush
