#pragma once

namespace hush::engine {
class ComponentRegistry;
}

namespace hush {

// The level mode's component types.
void RegisterLevelComponents(engine::ComponentRegistry& registry);

}  // namespace hush
