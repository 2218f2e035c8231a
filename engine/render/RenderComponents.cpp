/*
 * Binds the names "Camera", "MeshRenderer", "Light" and "Material" to their types in the registry,
 * Material through the separate call for assets.
 */
#include "engine/render/RenderComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace hush::engine {

void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<Light>("Light");
    registry.RegisterAsset<Material>("Material");
}

}  // namespace hush::engine
