#pragma once

namespace hush::engine {

class ComponentRegistry;

// Registers the engine's own component types (UI, and later physics, rendering, audio) with content.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace hush::engine
