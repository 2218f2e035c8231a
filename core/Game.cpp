/*
 * Turns the outcomes of a game into a fixed series of steps: log the event, change the pause flag,
 * then tell subscribers. Dying and reviving go through LoseHandler and the list of mortals filled
 * by Initialize, which must run before the other operations because they use its pointers
 * unchecked. Both restarts end in a scene load.
 */
#include "core/Game.h"

#include "core/GameSceneLoader.h"
#include "core/IAnalyticService.h"
#include "core/IDie.h"
#include "core/LoseHandler.h"
#include "core/Pause.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"

namespace hush {

void Game::Register(engine::ComponentType& type) {
    type.Field("_useHeadphonesPopup", &Game::_useHeadphonesPopup);
    // What the scene's buttons may call.
    type.Method("RestartGame", &Game::RestartGame);
    type.Method("RestartGameWithSetting", &Game::RestartGameWithSetting);
    type.Method("ExtraLife", &Game::ExtraLife);
    // The observables test their pointers first, so they can be read before Initialize has run and
    // then give false.
    type.Observable<Game>("IsPause", [](const Game& game) { return game._pause && game._pause->IsPause(); });
    type.Observable<Game>("IsLose", [](const Game& game) { return game._loseHandler && game._loseHandler->IsLose(); });
    type.Observable<Game>("Mortals", [](const Game& game) { return game._dieEntities.size(); });
}

void Game::Awake() {
    // The popup is optional: an empty handle simply shows nothing.
    if (IPopup* popup = _useHeadphonesPopup.Get()) popup->Show();
}

void Game::Initialize(Pause& pause, IDie& player, LoseHandler& loseHandler, IAnalyticService& analyticService) {
    _analyticService = &analyticService;
    _loseHandler = &loseHandler;
    _dieEntities.push_back(&player);
    _pause = &pause;
    _analyticService->LogEvents("start_game");
}

void Game::WinGame() {
    _analyticService->LogEvents("win_game");
    _pause->PauseGame();
    _onWinGame.Raise();
}

// Subscribers hear of the loss before the mortals die, so IsLose() still reads false in their
// callbacks on a first loss. A repeated call logs and raises again, but LoseHandler lets nobody
// die twice.
void Game::LoseGame() {
    _analyticService->LogEvents("lose_game");
    _pause->PauseGame();
    _onLoseGame.Raise();
    _loseHandler->LoseGame(_dieEntities);
}

// Clearing the lose flag lets a later loss kill the mortals again. A held pause outlasts this
// call, since UnPauseGame clears only the ordinary flag.
void Game::ExtraLife() {
    _pause->UnPauseGame();
    _loseHandler->ExtraLife();
    for (IDie* mortal : _dieEntities) mortal->ExtraLife();
}

// Subscribers of both restart events are called, this one's first, because RestartGame raises its
// own afterwards.
void Game::RestartGameWithSetting(bool isWin) {
    _onRestarGameWithSetting.Raise();
    RestartGame(isWin);
}

void Game::RestartGame(bool isWin) {
    _analyticService->LogEvents("restart_game");
    // Raised before the load is requested, while this scene's objects can still react.
    _onRestartGame.Raise(isWin);
    _pause->UnPauseGame();
    // Always a reload, though this is the active scene: the new scene brings a new hub, pause and lose handler.
    GetEngine().Scenes().LoadScene(GameSceneLoader::GameScene);
}

void Game::PauseGame() { _pause->PauseGame(); }

void Game::UnPauseGame() { _pause->UnPauseGame(); }

bool Game::IsPause() const { return _pause->IsPause(); }

}  // namespace hush
