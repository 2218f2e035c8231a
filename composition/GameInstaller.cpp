#include "composition/GameInstaller.h"

#include "core/FactoryGameObject.h"
#include "core/Game.h"
#include "core/LoseHandler.h"
#include "core/Pause.h"
#include "engine/ComponentRegistry.h"
#include "engine/Container.h"
#include "audio_input/MicrophoneLoudnessHandler.h"
#include "audio_input/MicrophoneLoudnessInfo.h"
#include "player/Player.h"
#include "screens/SettingWindow.h"
#include "engine/DebugLog.h"

namespace hush {

// Every reference but the hub's must be set in the scene: one left empty is a load error naming it, rather than a
// binding found missing by whoever needs it.
void GameInstaller::Register(engine::ComponentType& type) {
    type.Field("_settingWindow", &GameInstaller::_settingWindow).Required();
    type.Field("_game", &GameInstaller::_game);
    type.Field("_microphoneHandler", &GameInstaller::_microphoneHandler).Required();
    type.Field("_player", &GameInstaller::_player).Required();
    type.Field("_factoryGameEntity", &GameInstaller::_factoryGameEntity).Required();
}

void GameInstaller::InstallBindings(engine::Container& container) { CreateBinds(container); }

// The order is the composition's contract; the bindings of components still to come take their places in it.
void GameInstaller::CreateBinds(engine::Container& container) {
    BindPause(container);
    BindGame(container);
    BindMicrophoneInfo(container);
    BindMicrophoneHandler(container);
    BindPlayer(container);
    BindLoseHandler(container);
    BindFactoryEntity(container);
    BindFactoryWindow(container);
    BindSettingWindow(container);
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
    container.Bind<MicrophoneLoudnessInfo>().FromNew();
}

void GameInstaller::BindMicrophoneHandler(engine::Container& container) {
    if (MicrophoneLoudnessHandler* handler = _microphoneHandler.Get()) {
        container.Bind<MicrophoneLoudnessHandler>().FromInstance(*handler);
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

void GameInstaller::BindFactoryEntity(engine::Container& container) {
    // Left unbound when the scene names no factory, so whoever needs it fails with the container's own error.
    if (_factoryGameEntity) container.Bind<FactoryGameEntity>().FromInstance(*_factoryGameEntity);
}

void GameInstaller::BindFactoryWindow(engine::Container& container) { container.Bind<FactoryWindow>().FromNew(); }

void GameInstaller::BindSettingWindow(engine::Container& container) {
    SettingWindow* window = _settingWindow.Get();
    if (!window) return;
    container.Bind<SettingWindow>().FromInstance(*window);
    // What the ambience listens to, for the folders that cannot name the settings window itself.
    container.Bind<ISettingWindow>().FromInstance(*window);
}

}  // namespace hush
