#pragma once

#include "engine/physics/Collider.h"

namespace hush::engine {

// A box along its object's axes.
class BoxCollider final : public Collider {
public:
    static void Register(ComponentType& type);

    // Whole extents in the object's own space; content must give every axis above 0 (code's values are kept so).
    [[nodiscard]] glm::vec3 Size() const { return _size; }
    void SetSize(glm::vec3 size);

    [[nodiscard]] ColliderShape Shape() const override;

private:
    glm::vec3 _size{1.f};
};

}  // namespace hush::engine
