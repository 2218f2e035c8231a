/*
 * Collects two readiness reports in either order and requests the scene on the one that completes
 * the pair.
 */
#include "core/GameSceneLoader.h"

#include "core/LaunchOptions.h"

#include "engine/Scene.h"
#include "engine/SceneManager.h"

namespace hush {

// A null launch is allowed and selects "Game".
GameSceneLoader::GameSceneLoader(engine::SceneManager& scenes, LaunchOptions* launch)
    : _scenes(scenes), _gameScene(launch ? launch->GateScene : GameScene) {}

void GameSceneLoader::CompleteAdsServices() {
    // If ads report first, this reads false and only the flag is set; the analytics report then
    // finds that flag true and loads.
    const bool otherReady = _isLoadEventsService;
    _isLoadAdsService = true;
    if (otherReady) LoadGameScene();
}

void GameSceneLoader::CompleteLoadEventsService() {
    const bool otherReady = _isLoadAdsService;
    _isLoadEventsService = true;
    if (otherReady) LoadGameScene();
}

void GameSceneLoader::LoadGameScene() {
    const engine::Scene* active = _scenes.ActiveScene();
    // A run started directly in the gate's scene stays there instead of being reloaded. There may
    // be no active scene yet, hence the null test.
    if (active && active->Name() == _gameScene) return;
    _scenes.LoadScene(_gameScene);
}

}  // namespace hush
