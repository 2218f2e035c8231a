#pragma once

namespace hush::engine {
class ComponentRegistry;
}

namespace hush {

// The night's components and its scare data asset, under the names content uses.
void RegisterNightComponents(engine::ComponentRegistry& registry);

}  // namespace hush
