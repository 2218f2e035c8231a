#pragma once

#include "engine/physics/Collider.h"

namespace hush::engine {

// A sphere; under a non-uniform scale its radius follows the largest axis.
class SphereCollider final : public Collider {
public:
    static void Register(ComponentType& type);

    // Metres in the object's own space; content must give more than 0 (code's values are kept so).
    [[nodiscard]] float Radius() const { return _radius; }
    void SetRadius(float radius);

    [[nodiscard]] ColliderShape Shape() const override;

private:
    float _radius = 0.5f;
};

}  // namespace hush::engine
