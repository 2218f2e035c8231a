#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/navigation/NavMeshGeometry.h"

namespace hush::engine {

class Engine;
class NavMeshAgent;
class Scene;
class DetourWorld;

// The result of a nearest-point query. A miss has Hit false and a Position of (inf, inf, inf), so code that
// forgets to look at Hit fails visibly.
struct NavMeshHit {
    bool Hit = false;
    glm::vec3 Position{std::numeric_limits<float>::infinity()};
    // Always (0, 0, 0): the query ignores what stands on the mesh.
    glm::vec3 Normal{0.f};
    // Metres from the source to Position; +inf on a miss.
    float Distance = std::numeric_limits<float>::infinity();
};

// The engine's navigation: one navigation mesh (Recast over the scene's level geometry, queried with Detour) and
// one crowd of agents moving over it (Detour's crowd), advanced once per physics step by the loop, after the
// components' physics-step hooks and before the physics world, so colliders follow the agents in the same step.
//
// A scene load builds the mesh from the new scene's static colliders (see NavMeshGeometry) after the old scene is
// torn down and before the new one wakes, so agents enabled at wake attach at once. With a baked folder set, a
// scene whose baked mesh (<folder>/<scene>.navmesh, written by Bake) is current for its geometry takes that
// instead of running Recast: the same mesh, for a fraction of the cost. A build replaces the mesh and
// attaches every enabled agent again where it stands (a destination it was running to is requested again).
class Navigation {
public:
    explicit Navigation(Engine& engine);
    ~Navigation();
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    // Builds from the scene's static colliders, or takes the scene's baked mesh if it is current; returns false
    // (and logs the reason) if Recast fails, leaving no mesh. A baked file that is there but stale or damaged is
    // never used: an info line says why, and the mesh is built.
    bool BuildFrom(const Scene& scene);
    bool Build(const NavMeshGeometry& geometry);
    // No mesh: every agent is detached.
    void Clear();

    [[nodiscard]] bool HasNavMesh() const;
    [[nodiscard]] int PolygonCount() const;
    // Whether the mesh in place came from a baked file rather than Recast.
    [[nodiscard]] bool MeshIsBaked() const { return _meshIsBaked; }
    [[nodiscard]] const NavMeshBuildSettings& Settings() const { return _settings; }
    // Takes effect at the next build.
    void SetSettings(const NavMeshBuildSettings& settings) { _settings = settings; }

    // Where BuildFrom looks for baked meshes; empty (the default): it always builds.
    void SetBakedFolder(std::filesystem::path folder) { _bakedFolder = std::move(folder); }
    [[nodiscard]] const std::filesystem::path& BakedFolder() const { return _bakedFolder; }
    // The file BuildFrom reads for `sceneName`; empty without a baked folder or for a name that cannot name a
    // file (only letters, digits, '_' and '-' can).
    [[nodiscard]] std::filesystem::path BakedFile(const std::string& sceneName) const;

    enum class BakeResult { Written, Unchanged, NoMesh, Failed };
    // Builds the scene's mesh and writes it to its baked file, touching the file only if its bytes change; a
    // scene without a mesh has its stale file removed (NoMesh). Failed logs why. The loaded mesh is not changed.
    BakeResult Bake(const Scene& scene);

    // The nearest point of the mesh within maxDistance metres of `source` (a sphere), whatever stands on it.
    [[nodiscard]] NavMeshHit SamplePosition(glm::vec3 source, float maxDistance) const;

    // One step of the crowd; the loop calls it once per physics step.
    void Step(float seconds);

    // Agents on the mesh right now.
    [[nodiscard]] int PlacedAgentCount() const;
    // Most agents the crowd takes at once; one more stays unplaced with a warning.
    static constexpr int MaxAgents = 32;

private:
    friend class NavMeshAgent;

    // The agent's enable and disable; an enabled agent is kept in the list even while it cannot be placed.
    void Enable(NavMeshAgent& agent);
    void Disable(NavMeshAgent& agent);
    // Puts an enabled agent on the mesh at the nearest point to `at`; false if there is none within reach.
    bool Place(NavMeshAgent& agent, glm::vec3 at);
    void Unplace(NavMeshAgent& agent);
    // Rebuilds the crowd for the current mesh and attaches every enabled agent where it stands.
    void ReattachAll();
    // Sets the crowd's own placement box, which it uses when it re-finds a lost agent or target.
    [[nodiscard]] float MaxAgentRadius() const;

    // Puts tile data made by BuildNavMeshData in place of the mesh and attaches the agents; false if Detour
    // refuses it (there is no mesh then).
    bool Install(std::vector<std::uint8_t> tileData);
    // The scene's baked tile data if its file is current; empty otherwise (an info line says why when a file is
    // there but cannot be used).
    [[nodiscard]] std::vector<std::uint8_t> ReadBaked(const std::string& sceneName, std::uint64_t key) const;

    Engine& _engine;
    NavMeshBuildSettings _settings;
    std::filesystem::path _bakedFolder;
    bool _meshIsBaked = false;
    std::unique_ptr<DetourWorld> _detour;
    std::vector<NavMeshAgent*> _enabled;
};

}  // namespace hush::engine
