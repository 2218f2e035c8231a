#pragma once

#include <nlohmann/json.hpp>

namespace hush::engine {
class Scene;
struct RenderSettings;
}

namespace hush::app {

// The "objects" of a snapshot line: every object of `scene` in tree order, inactive ones included, with its path,
// active flags, world position and Euler angles, and for each component its registered type name, enabled flag,
// registered field values and observables. docs/scripting.md shows the shape.
[[nodiscard]] nlohmann::ordered_json SnapshotObjects(const engine::Scene& scene);

// The "render" of a snapshot line: {"fog", "fogColor", "fogDensity", "ambientLight", "sky": {property: colour}},
// the sky being every colour set on the shared sky material ("_Tint").
[[nodiscard]] nlohmann::ordered_json SnapshotRender(const engine::RenderSettings& settings);

}  // namespace hush::app
