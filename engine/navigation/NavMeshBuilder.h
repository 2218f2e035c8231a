#pragma once

// Internal to engine/navigation: Recast's voxel build, from level geometry to Detour's tile data.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/navigation/NavMeshGeometry.h"

namespace hush::engine {

struct NavMeshBuildResult {
    // Detour tile data, ready for dtNavMesh::init; empty when the geometry has no walkable surface.
    std::vector<std::uint8_t> Data;
    int Polygons = 0;
    // Why the build failed; empty on success (an empty mesh included).
    std::string Error;
};

// One tile over the whole level. Every polygon gets the walk flag, so the default query filter accepts it.
[[nodiscard]] NavMeshBuildResult BuildNavMeshData(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);

// The flag every walkable polygon carries; queries include only it.
inline constexpr unsigned short WalkPolyFlag = 1;

}  // namespace hush::engine
