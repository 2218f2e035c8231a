#pragma once

#include <glm/vec3.hpp>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace hush::engine {
class ComponentType;
class SceneObject;
}  // namespace hush::engine

namespace hush {

// A spawn point: where a creature released here starts (this object's world position) and the scene point it runs
// to (`Direction`). An editor draws the line between them in `LineColor`; play never looks at it.
class Position final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    engine::Color LineColor = engine::Color::Red();
    engine::Handle<engine::SceneObject> Direction;

    [[nodiscard]] glm::vec3 WorldPosition() const;
};

}  // namespace hush
