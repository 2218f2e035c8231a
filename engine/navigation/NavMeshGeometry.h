#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace hush::engine {

class Collider;
class Scene;

// How the navigation mesh is voxelised and which agent it is cut for. One mesh serves every agent; agents wider
// or taller than the build's agent may clip corners and low ceilings.
struct NavMeshBuildSettings {
    // Metres across a voxel. 0.4 erodes the agent radius in exactly one cell and keeps the game level's build fast.
    float CellSize = 0.4f;
    // Metres; heights on the mesh sit up to one cell height above the geometry (exactly on it for tops at whole
    // multiples of the cell height).
    float CellHeight = 0.1f;
    float AgentHeight = 1.8f;
    float AgentRadius = 0.4f;
    // Metres of step an agent walks up.
    float AgentMaxClimb = 0.4f;
    // Degrees.
    float AgentMaxSlope = 45.f;

    friend bool operator==(const NavMeshBuildSettings&, const NavMeshBuildSettings&) = default;
};

// The level geometry a navigation mesh is built from: triangles in world space, each marked whether its surface
// may carry the mesh. Made from the static colliders of a scene (a collider that is no trigger and belongs to no
// RigidBody, enabled, on an object active itself and under active parents) or by hand in tests.
//
// The top of an obstacle is not walkable: a collider standing at least an agent's height tall (a wall, a pillar,
// a block) still blocks, but no mesh grows on it, so no query snaps onto an island that cannot be reached.
// Floors are slabs thinner than that.
struct NavMeshGeometry {
    std::vector<float> Vertices;  // x, y, z per vertex
    std::vector<int> Triangles;  // three vertex indices per triangle
    std::vector<std::uint8_t> Walkable;  // per triangle: 1 may carry the mesh (if not too steep), 0 never
    int Colliders = 0;

    [[nodiscard]] static NavMeshGeometry FromScene(const Scene& scene, const NavMeshBuildSettings& settings);

    // Adds a box of whole extents `size` at `center` turned by `rotation` (Euler degrees).
    void AddBox(glm::vec3 center, glm::vec3 size, glm::vec3 rotationDegrees, bool walkableTop);
    // Adds the collider's shape where its object places it.
    void AddCollider(const Collider& collider, float agentHeight);

    [[nodiscard]] int TriangleCount() const { return static_cast<int>(Triangles.size() / 3); }
    [[nodiscard]] bool Empty() const { return Triangles.empty(); }
};

}  // namespace hush::engine
