/*
 * Makes the game's types known to the engine by name, then queues the installer of the app-wide
 * services. Components and data assets take different registry calls because the factories are
 * assets, not parts attached to a scene object.
 */
#include "core/GameRegistration.h"

#include <memory>

#include "core/BootWatchdog.h"
#include "core/FactoryGameObject.h"
#include "core/Game.h"
#include "core/GameInstaller.h"
#include "core/IDie.h"
#include "core/LoseHandler.h"
#include "core/Pause.h"
#include "services/IAdsService.h"
#include "services/IAnalyticService.h"
#include "core/ServicesInstaller.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "services/Banner.h"

namespace hush {

void RegisterGame(engine::Engine& engine) {
    engine::ComponentRegistry& registry = engine.Components();
    registry.Register<BootWatchdog>("BootWatchdog");
    registry.Register<GameInstaller>("GameInstaller");
    registry.Register<Game>("Game");
    registry.Register<Banner>("Banner");
    registry.RegisterAsset<FactoryGameEntity>("FactoryGameEntity");
    registry.RegisterAsset<FactoryWindow>("FactoryWindow");

    // Ownership of the installer moves to the engine. Nothing is bound at this point; that happens
    // when InstallBindings is called.
    engine.AddAppInstaller(std::make_unique<ServicesInstaller>());
}

}  // namespace hush
