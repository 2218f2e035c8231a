#pragma once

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

    using Inject = engine::Constructor<engine::SceneManager&>;
    explicit GameSceneLoader(engine::SceneManager& scenes);

    // The ads service's readiness report.
    void CompleteAdsServices();
    // The analytics service's readiness report.
    void CompleteLoadEventsService();

private:
    void LoadGameScene();

    engine::SceneManager& _scenes;
    bool _isLoadAdsService = false;
    bool _isLoadEventsService = false;
};

}  // namespace hush
