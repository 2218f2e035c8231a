#include "core/GameSceneLoader.h"

#include "engine/Scene.h"
#include "engine/SceneManager.h"

namespace hush {

GameSceneLoader::GameSceneLoader(engine::SceneManager& scenes) : _scenes(scenes) {}

void GameSceneLoader::CompleteAdsServices() {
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
    if (active && active->Name() == GameScene) return;
    _scenes.LoadScene(GameScene);
}

}  // namespace hush
