#pragma once

#include <string>

#include "core/LaunchOptions.h"
#include "engine/Container.h"

namespace hush::engine {
class SceneManager;
}

namespace hush {

// The two-flag gate of start-up: the game scene is loaded when both app-wide services have reported ready,
// whichever reports first. The app-wide container holds exactly one.
class GameSceneLoader {
public:
    static constexpr const char* GameScene = "Game";

    using Inject = engine::Constructor<engine::SceneManager&, LaunchOptions*>;
    // `launch` may name another scene for the gate (a run started directly in it); "Game" without it.
    explicit GameSceneLoader(engine::SceneManager& scenes, LaunchOptions* launch = nullptr);

    // The ads service's readiness report.
    void CompleteAdsServices();
    // The analytics service's readiness report.
    void CompleteLoadEventsService();

private:
    void LoadGameScene();

    engine::SceneManager& _scenes;
    std::string _gameScene;
    bool _isLoadAdsService = false;
    bool _isLoadEventsService = false;
};

}  // namespace hush
