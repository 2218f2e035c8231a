#pragma once

namespace hush::engine {
class SceneObject;
}

namespace hush {

// The player's body as the scares meet it: the object a trigger zone tells the player by (it carries the
// implementing component) and the one a creature turns to stare at.
class IPlayerBody {
public:
    virtual ~IPlayerBody() = default;
    [[nodiscard]] virtual engine::SceneObject& Body() = 0;
};

}  // namespace hush
