#pragma once

namespace hush::engine {

class ComponentRegistry;

// Registers Camera, MeshRenderer, Light and the Material asset with content.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace hush::engine
