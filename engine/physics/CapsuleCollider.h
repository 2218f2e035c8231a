#pragma once

#include "engine/physics/Collider.h"

namespace hush::engine {

// A capsule standing along its object's Y axis: a cylinder with a half-sphere cap at each end.
// Under a non-uniform scale the radius follows the larger of X and Z, the height follows Y.
class CapsuleCollider final : public Collider {
public:
    static void Register(ComponentType& type);

    // Metres in the object's own space; content must give more than 0 (code's values are kept so).
    [[nodiscard]] float Radius() const { return _radius; }
    void SetRadius(float radius);
    // The whole height, both caps included; content must give at least twice the radius. A shorter one set by
    // code makes a sphere.
    [[nodiscard]] float Height() const { return _height; }
    void SetHeight(float height);

    [[nodiscard]] ColliderShape Shape() const override;

private:
    float _radius = 0.5f;
    float _height = 2.f;
};

}  // namespace hush::engine
