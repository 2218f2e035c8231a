#pragma once

#include <glm/mat4x4.hpp>

#include "engine/Component.h"
#include "engine/render/RenderWorld.h"

namespace hush::engine {

class ComponentType;

// A view into the scene from its object's position and rotation (its scale plays no part), looking along +Z with
// +Y up. The renderer draws from the first camera enabled on an active object.
class Camera final : public Component {
public:
    static void Register(ComponentType& type);

    // Vertical, in degrees.
    float FieldOfView = 60.f;
    // Metres; nothing nearer or farther is drawn.
    float NearClipPlane = 0.05f;
    float FarClipPlane = 200.f;

    // World to view (left-handed, looking along +Z).
    [[nodiscard]] glm::mat4 ViewMatrix() const;
    // View to clip space for a picture of that aspect (width over height).
    [[nodiscard]] glm::mat4 ProjectionMatrix(float aspect) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    RenderWorldEntry<Camera> _entry;
};

}  // namespace hush::engine
