/*
 * Holds a capsule's radius and height, checks them when they come from content, and hands them out
 * as a ColliderShape. Values set by code are clamped instead of rejected, and each setter then
 * asks the world for a rebuild.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/physics/FieldChecks.h"

namespace hush::engine {

void CapsuleCollider::Register(ComponentType& type) {
    RegisterColliderFields(type);
    type.Field("Radius", &CapsuleCollider::_radius);
    type.Field("Height", &CapsuleCollider::_height);
    type.Validate<CapsuleCollider>([](const CapsuleCollider& capsule) {
        FieldChecks::RequirePositive("Radius", capsule._radius);
        FieldChecks::RequirePositive("Height", capsule._height);
        // Equality passes: a radius of 0.5 accepts a height of 1.0, which leaves no cylinder
        // between the caps.
        if (capsule._height < 2.f * capsule._radius)
            ThrowFieldError("field 'Height' is " + FieldChecks::Number(capsule._height) +
                            ", shorter than the capsule's diameter " + FieldChecks::Number(2.0 * capsule._radius) +
                            " (the height includes both caps)");
    });
}

void CapsuleCollider::SetRadius(float radius) {
    // Zero or a negative radius becomes 1e-4. The height is not compared here, so radius and
    // height can be set in either order.
    _radius = std::max(radius, FieldChecks::SmallestExtent);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    _height = std::max(height, FieldChecks::SmallestExtent);
    ShapeChanged();
}

ColliderShape CapsuleCollider::Shape() const {
    return {.Kind = ShapeKind::Capsule, .Radius = _radius, .Height = _height};
}

}  // namespace hush::engine
