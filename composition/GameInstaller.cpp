#include "composition/GameInstaller.h"

#include "audio_input/LoudnessTrace.h"
#include "audio_input/MicrophoneLoudnessHandler.h"
#include "audio_input/MicrophoneLoudnessInfo.h"
#include "core/FactoryGameObject.h"
#include "core/Game.h"
#include "core/IScareCounter.h"
#include "core/LoseHandler.h"
#include "core/Pause.h"
#include "engine/ComponentRegistry.h"
#include "engine/Container.h"
#include "night/SpawnPositions.h"
#include "night/SpawnScreamSequence.h"
#include "night/SpawnerEntity.h"
#include "night/TimeDay.h"
#include "player/Player.h"
#include "screens/SettingWindow.h"

namespace hush {

namespace {

// The count of a scene that releases no scares (no spawner in it).
class NoScares final : public IScareCounter {
public:
    using Interfaces = engine::Implements<IScareCounter>;
    [[nodiscard]] int AmountSpawnEntity() const override { return 0; }
};

}  // namespace


// Every reference but the hub's must be set in the scene: one left empty is a load error naming it, rather than a
// binding found missing by whoever needs it.
void GameInstaller::Register(engine::ComponentType& type) {
    type.Field("_settingWindow", &GameInstaller::_settingWindow).Required();
    type.Field("_game", &GameInstaller::_game);
    type.Field("_microphoneHandler", &GameInstaller::_microphoneHandler).Required();
    type.Field("_player", &GameInstaller::_player).Required();
    type.Field("_timeDay", &GameInstaller::_timeDay).Required();
    type.Field("_spawnPositions", &GameInstaller::_spawnPositions).Required();
    type.Field("_spawnScreamSequence", &GameInstaller::_spawnScreamSequence).Required();
    type.Field("_spawnerEntity", &GameInstaller::_spawnerEntity).Required();
    type.Field("_factoryGameEntity", &GameInstaller::_factoryGameEntity).Required();
}

void GameInstaller::InstallBindings(engine::Container& container) { CreateBinds(container); }

// The order is the composition's contract.
void GameInstaller::CreateBinds(engine::Container& container) {
    BindPause(container);
    BindGame(container);
    BindMicrophoneInfo(container);
    BindMicrophoneHandler(container);
    BindPlayer(container);
    BindLoseHandler(container);
    BindTimeDay(container);
    BindFactoryEntity(container);
    BindFactoryWindow(container);
    BindSpawnPositions(container);
    BindSPawnScreamSequence(container);
    BindSpawnerEntities(container);
    BindSettingWindow(container);
    BindScareCounter(container);
}

void GameInstaller::BindPause(engine::Container& container) { container.Bind<Pause>().FromNew(); }

void GameInstaller::BindGame(engine::Container& container) {
    if (Game* game = _game.Get()) {
        container.BindInterfacesTo<Game>().FromInstance(*game);
    } else {
        container.BindInterfacesTo<Game>().FromComponentInHierarchy();
    }
}

void GameInstaller::BindMicrophoneInfo(engine::Container& container) {
    // Also as the reading's setting, for the settings window's switch.
    container.BindInterfacesAndSelfTo<MicrophoneLoudnessInfo>().FromNew();
}

void GameInstaller::BindMicrophoneHandler(engine::Container& container) {
    if (MicrophoneLoudnessHandler* handler = _microphoneHandler.Get()) {
        container.Bind<MicrophoneLoudnessHandler>().FromInstance(*handler);
        // Made at once, before any component is injected: it hears every reading first, from the first step.
        container.BindInterfacesAndSelfTo<LoudnessTrace>().FromNew().NonLazy();
    }
}

void GameInstaller::BindPlayer(engine::Container& container) {
    // By its interfaces, and in a second binding by its own type, both to the one player of the scene.
    Player* player = _player.Get();
    if (!player) return;
    container.BindInterfacesTo<Player>().FromInstance(*player);
    container.Bind<Player>().FromInstance(*player);
}

void GameInstaller::BindLoseHandler(engine::Container& container) { container.Bind<LoseHandler>().FromNew(); }

// The night's components are bound when the scene names them; a scene without a night leaves them out.
void GameInstaller::BindTimeDay(engine::Container& container) {
    if (TimeDay* timeDay = _timeDay.Get()) container.Bind<TimeDay>().FromInstance(*timeDay);
}

void GameInstaller::BindFactoryEntity(engine::Container& container) {
    // Left unbound when the scene names no factory, so whoever needs it fails with the container's own error.
    if (_factoryGameEntity) container.Bind<FactoryGameEntity>().FromInstance(*_factoryGameEntity);
}

void GameInstaller::BindFactoryWindow(engine::Container& container) { container.Bind<FactoryWindow>().FromNew(); }

void GameInstaller::BindSpawnPositions(engine::Container& container) {
    if (SpawnPositions* positions = _spawnPositions.Get()) container.Bind<SpawnPositions>().FromInstance(*positions);
}

void GameInstaller::BindSPawnScreamSequence(engine::Container& container) {
    if (SpawnScreamSequence* sequence = _spawnScreamSequence.Get())
        container.Bind<SpawnScreamSequence>().FromInstance(*sequence);
}

void GameInstaller::BindSpawnerEntities(engine::Container& container) {
    // By its own type only: the win screen reaches its count as IScareCounter, bound where the scene's counter is.
    if (SpawnerEntity* spawner = _spawnerEntity.Get()) container.Bind<SpawnerEntity>().FromInstance(*spawner);
}

void GameInstaller::BindSettingWindow(engine::Container& container) {
    SettingWindow* window = _settingWindow.Get();
    if (!window) return;
    container.Bind<SettingWindow>().FromInstance(*window);
    // What the ambience listens to, for the folders that cannot name the settings window itself.
    container.Bind<ISettingWindow>().FromInstance(*window);
}

// What the win screen reports: the scene's spawner (the first component that counts scares, inactive objects
// included), or none released in a scene without one.
void GameInstaller::BindScareCounter(engine::Container& container) {
    if (IScareCounter* counter = GetScene().FindComponent<IScareCounter>()) {
        container.Bind<IScareCounter>().FromInstance(*counter);
    } else {
        container.BindInterfacesTo<NoScares>().FromNew();
    }
}

}  // namespace hush
