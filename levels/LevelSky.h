#pragma once

#include "engine/Color.h"
#include "engine/Component.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// Gives the level mode its night sky. The sky material is shared by every scene of the run and no scene load
// resets it, so a scene that shows the sky has to set the tint itself: this does so when it wakes.
class LevelSky final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    void Awake() override;

    // The sky material's "_Tint": one half leaves the dome's gradient as it is, darker darkens it (stars show
    // where it is dark).
    engine::Color Tint{0.07f, 0.075f, 0.1f, 1.f};
};

}  // namespace hush
