#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Sequence.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// Keeps a player from waiting on the first screen for ever when a service never reports ready (an analytics
// check that never completes): after `_seconds` of real time it opens the game scene itself, as if the app had
// been started there. The loader's gate keeps waiting; if its reports come later, the game scene is already up.
class BootWatchdog final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    float _seconds = 10.f;
    std::string _scene = "Game";

    void Start() override;

private:
    engine::Sequence Watch();
};

}  // namespace hush
