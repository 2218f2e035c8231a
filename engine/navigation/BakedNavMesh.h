#pragma once

// Internal to engine/navigation: a navigation mesh baked with the content, so a scene load need not run Recast.
//
// The file (content/navmeshes/<scene>.navmesh) holds Detour's tile data for one scene, as BuildNavMeshData made it,
// behind a header that stamps it with the key of what it was built from:
//
//   bytes 0-7    "HUSHNAV\n"
//   bytes 8-11   the format version (BakedNavMeshVersion), little-endian like everything after it
//   bytes 12-19  the key: NavMeshKey of the level geometry and the build settings
//   bytes 20-27  the tile data's length in bytes
//   bytes 28-35  the tile data's FNV-1a 64 checksum
//   bytes 36-    the tile data
//
// A load uses the file only if every field agrees (the key with the scene as it is now) and Detour takes the
// data; otherwise it builds the mesh as it would without one.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/navigation/NavMeshGeometry.h"

namespace hush::engine {

// Changes whenever the file's layout, the meaning of the key or the way a mesh is built changes, so files baked
// by another build of the engine are not taken for current.
inline constexpr std::uint32_t BakedNavMeshVersion = 1;

// A digest of everything a build reads: every vertex, triangle and walkable mark bit for bit, and the settings.
[[nodiscard]] std::uint64_t NavMeshKey(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);

[[nodiscard]] std::vector<std::uint8_t> EncodeBakedNavMesh(std::uint64_t key, std::span<const std::uint8_t> tileData);

struct BakedNavMeshRead {
    std::vector<std::uint8_t> TileData;
    // Why the bytes cannot be used ("was baked from other level geometry", "is cut short", ...); empty when they can.
    std::string Problem;
};

// The tile data of a baked file's bytes, if they are whole and were baked from what `key` digests.
[[nodiscard]] BakedNavMeshRead DecodeBakedNavMesh(std::span<const std::uint8_t> bytes, std::uint64_t key);

// Scene names that can name a baked file: letters, digits, '_' and '-', so no name reaches outside the folder.
[[nodiscard]] bool IsBakeableSceneName(const std::string& name);

}  // namespace hush::engine
