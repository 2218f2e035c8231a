/*
 * Describes a sphere to the collider base class by its radius alone and reports each new radius
 * through ShapeChanged().
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/physics/FieldChecks.h"

namespace hush::engine {

void SphereCollider::Register(ComponentType& type) {
    RegisterColliderFields(type);
    type.Field("Radius", &SphereCollider::_radius);
    type.Validate<SphereCollider>(
        [](const SphereCollider& sphere) { FieldChecks::RequirePositive("Radius", sphere._radius); });
}

void SphereCollider::SetRadius(float radius) {
    // Zero or a negative radius becomes SmallestExtent, so code cannot make the sphere vanish.
    _radius = std::max(radius, FieldChecks::SmallestExtent);
    ShapeChanged();
}

ColliderShape SphereCollider::Shape() const { return {.Kind = ShapeKind::Sphere, .Radius = _radius}; }

}  // namespace hush::engine
