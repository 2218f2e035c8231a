#pragma once

#include <algorithm>
#include <string>

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Text.h"
#include "player/Player.h"
#include "tests/support/GameContent.h"

namespace hush::testing {

// The game's own scene with its settings window completed, over a mediation manager whose readiness and events
// the test sets. Play runs from the next step.
class PlayingGame : public GameContent {
public:
    // One physics step a frame.
    static constexpr int FramesPerSecond = 50;

protected:
    void StartPlaying() {
        Start();
        Click("CompleteButton");
        manager = ads.Manager;
    }
    // Closes the settings window where a new game opens it.
    void Play() {
        if (Shown("SettingsPanel")) Click("CompleteButton");
    }

    [[nodiscard]] engine::Text& Label(const std::string& name) const {
        return *Find(name)->GetComponent<engine::Text>();
    }
    [[nodiscard]] Player& ThePlayer() const { return *engine.ActiveScene()->FindComponent<Player>(); }
    [[nodiscard]] int Sent(const std::string& name) const {
        return static_cast<int>(std::count(analytics.Sent.begin(), analytics.Sent.end(), name));
    }
    [[nodiscard]] int Shows(platform::AdFormat format) const {
        return static_cast<int>(std::count(manager->Shown.begin(), manager->Shown.end(), format));
    }

    FakeMediationManager* manager = nullptr;
};

}  // namespace hush::testing
