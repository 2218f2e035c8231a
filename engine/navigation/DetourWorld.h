#pragma once

// Internal to engine/navigation: Detour's mesh, query and crowd, and the agents' slots in the crowd.
// Nothing outside engine/navigation includes this (no Detour header above the engine).

#include <array>
#include <cstdint>
#include <vector>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <glm/vec3.hpp>

#include "engine/navigation/Navigation.h"

namespace hush::engine {

class NavMeshAgent;

inline glm::vec3 FromDetour(const float* v) { return {v[0], v[1], v[2]}; }

class DetourWorld {
public:
    DetourWorld() = default;
    ~DetourWorld() { Release(); }
    DetourWorld(const DetourWorld&) = delete;
    DetourWorld& operator=(const DetourWorld&) = delete;

    // Takes tile data made by BuildNavMeshData; false if Detour refuses it (nothing is kept then).
    bool Load(std::vector<std::uint8_t> data, float maxAgentRadius);
    void Release();
    [[nodiscard]] bool HasMesh() const { return _mesh != nullptr; }
    [[nodiscard]] int PolygonCount() const { return _polygons; }

    // The nearest polygon within the box of half extents `reach` around `point`; 0 if none.
    dtPolyRef Nearest(glm::vec3 point, glm::vec3 reach, glm::vec3& nearest) const;
    // Metres along the straight path over `agent`'s corridor to its target; +inf if it has more corners than
    // the buffer holds.
    float CorridorLength(const dtCrowdAgent& agent);

    [[nodiscard]] dtCrowd& Crowd() { return *_crowd; }
    [[nodiscard]] const dtQueryFilter& Filter() const { return _filter; }

    // The agent in each crowd slot, or null.
    std::array<NavMeshAgent*, Navigation::MaxAgents> Slots{};
    int Placed = 0;
    // Physics steps the crowd has made; agents key their cached readings on it.
    std::uint64_t Steps = 0;

private:
    std::vector<std::uint8_t> _data;
    dtNavMesh* _mesh = nullptr;
    dtNavMeshQuery* _query = nullptr;
    dtCrowd* _crowd = nullptr;
    dtQueryFilter _filter;
    int _polygons = 0;
    // findStraightPath's output; sized once, so measuring never allocates.
    static constexpr int MaxCorners = 256;
    std::array<float, MaxCorners * 3> _corners{};
};

}  // namespace hush::engine
