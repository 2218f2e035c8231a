/*
 * Turns the object's pose and the lens fields into view and projection matrices, and keeps the
 * camera entered with the engine's rendering from OnEnable to OnDisable.
 */
#include "engine/render/Camera.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Format.h"
#include "engine/Transform.h"
#include "engine/render/RenderWorld.h"

namespace hush::engine {

void Camera::Register(ComponentType& type) {
    type.Field("FieldOfView", &Camera::FieldOfView).Range(1, 179);
    type.Field("NearClipPlane", &Camera::NearClipPlane).Range(0.001, 1000);
    type.Field("FarClipPlane", &Camera::FarClipPlane).Range(0.01, 100000);
    type.Validate<Camera>([](const Camera& camera) {
        // Both ranges can hold while the pair is useless, as with near 10 and far 5. Equal planes
        // fail too, since the projection divides by their distance.
        if (camera.FarClipPlane <= camera.NearClipPlane)
            throw FieldError("field 'FarClipPlane' is " + Format::ToString(camera.FarClipPlane) +
                             ", not beyond NearClipPlane " + Format::ToString(camera.NearClipPlane));
    });
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& transform = GetTransform();
    const glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1.f), transform.Position()) * glm::mat4_cast(transform.Rotation());
    // An unturned camera at z = 5 puts the world's origin at z = -5.
    return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    // The projection divides by the aspect, so 0, a negative value or NaN becomes 1.
    return glm::perspectiveLH_NO(glm::radians(FieldOfView), aspect > 0.f ? aspect : 1.f, NearClipPlane, FarClipPlane);
}

void Camera::OnEnable() { _entry.Join(GetEngine().Rendering(), *this); }

void Camera::OnDisable() { _entry.Leave(); }

}  // namespace hush::engine
