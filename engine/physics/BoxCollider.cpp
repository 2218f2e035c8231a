/*
 * Exposes a box's size as a checked content field and raises sizes set by code to a minimum on
 * each axis, so the shape built from it keeps some thickness.
 */
#include "engine/physics/BoxCollider.h"

#include <glm/common.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/physics/FieldChecks.h"

namespace hush::engine {

void BoxCollider::Register(ComponentType& type) {
    RegisterColliderFields(type);
    type.Field("Size", &BoxCollider::_size);
    type.Validate<BoxCollider>([](const BoxCollider& box) { FieldChecks::RequirePositive("Size", box._size); });
}

void BoxCollider::SetSize(glm::vec3 size) {
    _size = glm::max(size, glm::vec3(FieldChecks::SmallestExtent));
    ShapeChanged();
}

ColliderShape BoxCollider::Shape() const { return {.Kind = ShapeKind::Box, .Size = _size}; }

}  // namespace hush::engine
