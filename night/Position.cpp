/*
 * Exposes a spawn point's line colour and running target as fields, refuses a point without a
 * target when validated, and reports where its object stands.
 */
#include "night/Position.h"

#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"

namespace hush {

void Position::Register(engine::ComponentType& type) {
    type.Field("LineColor", &Position::LineColor);
    type.Field("Direction", &Position::Direction);
    type.Validate<Position>([](const Position& position) {
        if (!position.Direction) engine::ThrowFieldError("field 'Direction' must name the point a creature runs to");
    });
}

glm::vec3 Position::WorldPosition() const { return GetTransform().Position(); }

}  // namespace hush
