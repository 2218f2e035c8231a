/*
 * Ties the type names used by content to the C++ classes behind them, with one call for each
 * component and a separate kind of call for the scare asset.
 */
#include "night/NightRegistration.h"

#include "core/FactoryGameObject.h"
#include "engine/ComponentRegistry.h"
#include "night/ButtonAction.h"
#include "night/GameEntity.h"
#include "night/ModelScream.h"
#include "night/Position.h"
#include "night/SoundHandler.h"
#include "night/SpawnPositions.h"
#include "night/SpawnScreamSequence.h"
#include "night/SpawnerEntity.h"
#include "night/TimeDay.h"
#include "night/TriggerAction.h"
#include "night/TriggerSpawnEntity.h"
#include "night/Window.h"

namespace hush {

// The strings stand apart from the class names: a class can be renamed freely, but changing a
// string breaks content that still uses the old one.
void RegisterNightComponents(engine::ComponentRegistry& registry) {
    registry.Register<TimeDay>("TimeDay");
    registry.Register<SoundHandler>("SoundHandler");
    registry.Register<Position>("Position");
    registry.Register<SpawnPositions>("SpawnPositions");
    registry.Register<SpawnScreamSequence>("SpawnScreamSequence");
    registry.Register<SpawnerEntity>("SpawnerEntity");
    registry.Register<TriggerSpawnEntity>("TriggerSpawnEntity");
    registry.Register<TriggerAction>("TriggerAction");
    registry.Register<ButtonAction>("ButtonAction");
    // The concrete creatures are registered and not GameEntity, which has a pure virtual Move and
    // cannot be instantiated.
    registry.Register<DefaultEntity>("DefaultEntity");
    registry.Register<Zombie>("Zombie");
    registry.Register<WindowScream>("WindowScream");
    registry.RegisterAsset<ModelScream>("ModelScream");
}

}  // namespace hush
