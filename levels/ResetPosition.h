#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace hush::engine {
class ComponentType;
class SceneObject;
}  // namespace hush::engine

namespace hush {

// Puts its key at one of the key's start points, chosen at random: when it starts and on RestartPos. The key
// becomes a child of the point at the point's origin, keeping its local rotation and its physics state.
class ResetPosition final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    void RestartPos();
    // Index in startPos of the point chosen last.
    [[nodiscard]] int CurrentPos() const { return currentPos; }

    void Start() override;

    // Authored: at least one (content is refused without).
    std::vector<engine::Handle<engine::SceneObject>> startPos;

private:
    int currentPos = 0;
};

}  // namespace hush
