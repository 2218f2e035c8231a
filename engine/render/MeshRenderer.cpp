/*
 * Ties a mesh renderer's content fields to its members, enters it in the engine's rendering while
 * enabled, and works out its placement.
 */
#include "engine/render/MeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Transform.h"
#include "engine/render/RenderWorld.h"

namespace hush::engine {

void MeshRenderer::Register(ComponentType& type) {
    type.Field("Mesh", &MeshRenderer::Mesh);
    type.Field("Material", &MeshRenderer::Material);
    type.Field("Color", &MeshRenderer::Color);
    type.Field("Size", &MeshRenderer::Size);
    type.Field("Center", &MeshRenderer::Center);
}

glm::mat4 MeshRenderer::LocalToWorld() const {
    // Size applies first, so it does not stretch Center: with Size 2 and Center y = 1, a box's top
    // goes from 0.5 to 2.
    return glm::scale(glm::translate(GetTransform().LocalToWorldMatrix(), Center), Size);
}

void MeshRenderer::OnEnable() { _entry.Join(GetEngine().Rendering(), *this); }

void MeshRenderer::OnDisable() { _entry.Leave(); }

}  // namespace hush::engine
