#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/IInstaller.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

class FactoryGameEntity;
class Game;
class MicrophoneLoudnessHandler;
class Player;
class SettingWindow;
class SpawnPositions;
class SpawnScreamSequence;
class SpawnerEntity;
class TimeDay;

// The composition root of the game scene: binds the scene's main components and the objects the container makes
// for the scene, in a fixed order, into the scene's container (a child of the app-wide one).
class GameInstaller final : public engine::Component, public engine::IInstaller {
public:
    static void Register(engine::ComponentType& type);

    void InstallBindings(engine::Container& container) override;

    // May be left empty: the first Game found in the scene, inactive objects included, is bound then.
    engine::Handle<Game> _game;
    engine::Handle<SettingWindow> _settingWindow;
    engine::Handle<MicrophoneLoudnessHandler> _microphoneHandler;
    engine::Handle<Player> _player;
    engine::Handle<TimeDay> _timeDay;
    engine::Handle<SpawnPositions> _spawnPositions;
    engine::Handle<SpawnScreamSequence> _spawnScreamSequence;
    engine::Handle<SpawnerEntity> _spawnerEntity;
    std::shared_ptr<FactoryGameEntity> _factoryGameEntity;

private:
    void CreateBinds(engine::Container& container);
    void BindPause(engine::Container& container);
    void BindGame(engine::Container& container);
    void BindMicrophoneInfo(engine::Container& container);
    void BindMicrophoneHandler(engine::Container& container);
    void BindPlayer(engine::Container& container);
    void BindLoseHandler(engine::Container& container);
    void BindTimeDay(engine::Container& container);
    void BindFactoryEntity(engine::Container& container);
    void BindFactoryWindow(engine::Container& container);
    void BindSpawnPositions(engine::Container& container);
    void BindSPawnScreamSequence(engine::Container& container);
    void BindSpawnerEntities(engine::Container& container);
    void BindSettingWindow(engine::Container& container);
    void BindScareCounter(engine::Container& container);
};

}  // namespace hush
