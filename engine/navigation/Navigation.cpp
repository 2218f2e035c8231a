/*
 * Loads Detour tile data into a mesh, a query and a crowd, and keeps the engine's agents attached
 * to that crowd. The scene's geometry yields a key; baked data that fits it is installed,
 * otherwise Recast runs on the same geometry. Both routes end in Install or Clear, which drop the
 * old world and then reattach the enabled agents, so slot numbers do not outlast the crowd that
 * gave them. The enabled list says which agents want a place; Slots, Placed and the agent's own
 * slot say which have one and must change together.
 */
#include "engine/navigation/Navigation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <unistd.h>

#include <DetourCommon.h>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Format.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/StoredFile.h"
#include "engine/navigation/BakedNavMesh.h"
#include "engine/navigation/DetourWorld.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshBuilder.h"

namespace hush::engine {

namespace {

// Nodes of Detour's A* for the engine's own queries.
constexpr int QueryNodes = 2048;

// Far above any level's tile data (the game level's is a few tens of KiB): a larger file is not read.
constexpr std::uintmax_t MaxBakedBytes = 64u << 20;

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace

// Takes over the tile bytes, then makes the mesh, query and crowd, the last two being initialised
// against the mesh. A failure at any stage releases what was made so far, so the world ends up
// with all three or none.
bool DetourWorld::Load(std::vector<std::uint8_t> data, float maxAgentRadius) {
    Release();
    _data = std::move(data);
    // Points into the member, since the parameter has been moved from. The polygon count is read
    // through it only after Detour has accepted the data.
    const auto* header = reinterpret_cast<const dtMeshHeader*>(_data.data());
    _mesh = dtAllocNavMesh();
    // The data stays ours (no DT_TILE_FREE_DATA): Detour links the tile in place.
    if (!_mesh || dtStatusFailed(_mesh->init(_data.data(), static_cast<int>(_data.size()), 0))) {
        Release();
        return false;
    }
    _query = dtAllocNavMeshQuery();
    _crowd = dtAllocCrowd();
    if (!_query || dtStatusFailed(_query->init(_mesh, QueryNodes)) || !_crowd ||
        !_crowd->init(Navigation::MaxAgents, maxAgentRadius, _mesh)) {
        Release();
        return false;
    }
    // Detour's obstacle-avoidance presets, from coarse (0) to fine (3); agents use the medium one.
    dtObstacleAvoidanceParams avoidance;
    // Copying preset 0 first keeps Detour's own values in the fields the loop does not set.
    std::memcpy(&avoidance, _crowd->getObstacleAvoidanceParams(0), sizeof avoidance);
    // Read by column: preset 0 gets 5 divisions, 2 rings and depth 1, preset 3 gets 7, 3 and 3.
    const unsigned char divisions[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
    for (int preset = 0; preset < 4; ++preset) {
        avoidance.velBias = 0.5f;
        avoidance.adaptiveDivs = divisions[preset];
        avoidance.adaptiveRings = rings[preset];
        avoidance.adaptiveDepth = depth[preset];
        _crowd->setObstacleAvoidanceParams(preset, &avoidance);
    }
    // The crowd's filter 0 is given the same flags, so a point found by Nearest lies on a polygon
    // the crowd accepts too.
    _filter.setIncludeFlags(WalkPolyFlag);
    _filter.setExcludeFlags(0);
    *_crowd->getEditableFilter(0) = _filter;
    _polygons = header->polyCount;
    return true;
}

// Frees in reverse order of creation: the crowd and query refer to the mesh, and the mesh refers
// into _data, so the bytes go last. A half-built or empty world can be released as well, because
// Detour's free functions accept null. Agents still hold their old slot numbers afterwards;
// Navigation::ReattachAll resets them.
void DetourWorld::Release() {
    dtFreeCrowd(_crowd);
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_mesh);
    _crowd = nullptr;
    _query = nullptr;
    _mesh = nullptr;
    _data.clear();
    _polygons = 0;
    Slots.fill(nullptr);
    Placed = 0;
}

// `reach` holds half extents, so 2 on an axis searches 2 metres either way. Without a mesh or on a
// miss the result is 0 and `nearest` is left unwritten, so callers must test the ref first.
dtPolyRef DetourWorld::Nearest(glm::vec3 point, glm::vec3 reach, glm::vec3& nearest) const {
    if (!_query) return 0;
    const float center[3] = {point.x, point.y, point.z};
    const float extents[3] = {reach.x, reach.y, reach.z};
    float found[3] = {point.x, point.y, point.z};
    dtPolyRef ref = 0;
    // Detour answers success with ref 0 when the box holds no polygon: the ref is what tells.
    if (dtStatusFailed(_query->findNearestPoly(center, extents, &_filter, &ref, found)) || ref == 0) return 0;
    nearest = FromDetour(found);
    return ref;
}

// Measures what is left of the agent's path by pulling the corridor into straight legs and adding
// them up. For an agent at (0, 0, 0) with corners (0, 0, 0), (3, 0, 0) and (3, 0, 4) that is 0 + 3
// + 4 = 7. The corners go into a member buffer that the next call overwrites.
float DetourWorld::CorridorLength(const dtCrowdAgent& agent) {
    const dtPathCorridor& corridor = agent.corridor;
    int count = 0;
    const dtStatus status = _query->findStraightPath(agent.npos, corridor.getTarget(), corridor.getPath(),
                                                     corridor.getPathCount(), _corners.data(), nullptr, nullptr,
                                                     &count, MaxCorners);
    if (dtStatusFailed(status) || count == 0) return 0.f;
    // The path has more corners than the buffer holds, so a sum over the stored ones would come
    // out too short.
    if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) return std::numeric_limits<float>::infinity();
    float length = dtVdist(agent.npos, &_corners[0]);
    for (int i = 1; i < count; ++i) length += dtVdist(&_corners[(i - 1) * 3], &_corners[i * 3]);
    return length;
}

Navigation::Navigation(Engine& engine) : _engine(engine), _detour(std::make_unique<DetourWorld>()) {}

Navigation::~Navigation() {
    // Agents outliving the engine's navigation (a scene freed after it) must not call back.
    for (NavMeshAgent* agent : _enabled) {
        agent->_navigation = nullptr;
        agent->_slot = -1;
    }
}

bool Navigation::BuildFrom(const Scene& scene) {
    const NavMeshGeometry geometry = NavMeshGeometry::FromScene(scene, _settings);
    if (!BakedFile(scene.Name()).empty()) {
        // The key is taken from the current geometry and settings, the same inputs Bake uses, so
        // the two can be compared.
        std::vector<std::uint8_t> baked = ReadBaked(scene.Name(), NavMeshKey(geometry, _settings));
        if (!baked.empty()) {
            // A refusal leaves no mesh and no placed agents; the Build below then starts from that
            // state.
            if (Install(std::move(baked))) {
                _meshIsBaked = true;
                return true;
            }
            _engine.Log().Log("Navigation mesh of scene '" + scene.Name() + "': Detour refused the baked file " +
                              Quoted(BakedFile(scene.Name())) + "; the mesh is built from the level geometry instead");
        }
    }
    return Build(geometry);
}

bool Navigation::Build(const NavMeshGeometry& geometry) {
    NavMeshBuildResult result = BuildNavMeshData(geometry, _settings);
    if (!result.Error.empty()) {
        _engine.Log().LogError(result.Error);
        Clear();
        return false;
    }
    // No walkable surface counts as success, so a true result does not imply HasNavMesh().
    if (result.Data.empty()) {
        Clear();
        return true;
    }
    // No Clear is needed on refusal: Install has already emptied the world and detached the
    // agents.
    if (!Install(std::move(result.Data))) {
        _engine.Log().LogError("the navigation mesh could not be built: Detour refused its tile data");
        return false;
    }
    return true;
}

// ReattachAll runs even when loading fails, because the agents still carry slot numbers from the
// released crowd. The baked flag is reset here and set again only by BuildFrom, after this returns
// true.
bool Navigation::Install(std::vector<std::uint8_t> tileData) {
    _detour->Release();
    _meshIsBaked = false;
    const bool loaded = _detour->Load(std::move(tileData), MaxAgentRadius());
    ReattachAll();
    return loaded;
}

std::filesystem::path Navigation::BakedFile(const std::string& sceneName) const {
    // With the folder "nav", the scene "level_1" gives nav/level_1.navmesh. The name is checked
    // first because it becomes part of a path.
    if (_bakedFolder.empty() || !IsBakeableSceneName(sceneName)) return {};
    return _bakedFolder / (sceneName + ".navmesh");
}

// Each way of failing ends in an empty vector, which BuildFrom takes as the signal to build. Only
// a missing file does so silently; an unreadable or rejected one is logged with its reason.
std::vector<std::uint8_t> Navigation::ReadBaked(const std::string& sceneName, std::uint64_t key) const {
    const std::filesystem::path file = BakedFile(sceneName);
    const StoredFileRead stored = ReadStoredFile(file, MaxBakedBytes);
    // No file is the usual case for a scene nobody baked: it is built, as it always was, without a word.
    if (stored.Missing) return {};
    std::string problem;
    BakedNavMeshRead read;
    if (!stored.Read()) {
        problem = "cannot be read";
    } else {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(stored.Contents.data());
        read = DecodeBakedNavMesh({bytes, stored.Contents.size()}, key);
        problem = read.Problem;
    }
    if (problem.empty()) return std::move(read.TileData);
    _engine.Log().Log("Navigation mesh of scene '" + sceneName + "': the baked file " + Quoted(file) + " " + problem +
                      "; the mesh is built from the level geometry instead");
    return {};
}

// Runs the build on its own copy of the geometry and does not call Install, so the mesh in use and
// its agents stay as they are.
Navigation::BakeResult Navigation::Bake(const Scene& scene) {
    const std::filesystem::path file = BakedFile(scene.Name());
    if (file.empty()) {
        _engine.Log().LogError("Navigation mesh of scene '" + scene.Name() + "': " +
                               (_bakedFolder.empty() ? std::string("there is no folder to bake into")
                                                     : std::string("the name cannot name a baked file")));
        return BakeResult::Failed;
    }
    const NavMeshGeometry geometry = NavMeshGeometry::FromScene(scene, _settings);
    NavMeshBuildResult result = BuildNavMeshData(geometry, _settings);
    if (!result.Error.empty()) {
        _engine.Log().LogError("Navigation mesh of scene '" + scene.Name() + "': " + result.Error);
        return BakeResult::Failed;
    }
    std::error_code error;
    if (result.Data.empty()) {
        // A file that does not exist is no error for remove, so a scene that was never baked also
        // ends as NoMesh.
        std::filesystem::remove(file, error);
        if (error) {
            _engine.Log().LogError("Navigation mesh of scene '" + scene.Name() + "': the stale baked file " +
                                   Quoted(file) + " cannot be removed (" + error.message() + ")");
            return BakeResult::Failed;
        }
        return BakeResult::NoMesh;
    }
    const std::vector<std::uint8_t> bytes = EncodeBakedNavMesh(NavMeshKey(geometry, _settings), result.Data);
    // The sizes are compared before memcmp, which would otherwise read past the shorter buffer. A
    // file that is missing or unreadable counts as different and is written.
    const StoredFileRead existing = ReadStoredFile(file, MaxBakedBytes);
    if (existing.Read() && existing.Contents.size() == bytes.size() &&
        std::memcmp(existing.Contents.data(), bytes.data(), bytes.size()) == 0)
        return BakeResult::Unchanged;
    // Written beside the file under a name of this process's own (two builds may bake at once) and moved over
    // it, so a load never reads half a file.
    const std::filesystem::path temporary = file.string() + "." + std::to_string(::getpid()) + ".new";
    const StoredFileWrite written = WriteStoredFile(
        file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, temporary);
    if (!written.Written()) {
        _engine.Log().LogError("Navigation mesh of scene '" + scene.Name() + "': the baked file " + Quoted(file) +
                               " cannot be written (" + written.Reason + ")");
        return BakeResult::Failed;
    }
    return BakeResult::Written;
}

void Navigation::Clear() {
    _detour->Release();
    _meshIsBaked = false;
    ReattachAll();
}

bool Navigation::HasNavMesh() const { return _detour->HasMesh(); }

int Navigation::PolygonCount() const { return _detour->PolygonCount(); }

int Navigation::PlacedAgentCount() const { return _detour->Placed; }

// At least 1 metre: the default agent radius of 0.4 gives 1, while a radius of 1.5 gives 1.5.
float Navigation::MaxAgentRadius() const { return std::max(1.f, _settings.AgentRadius); }

NavMeshHit Navigation::SamplePosition(glm::vec3 source, float maxDistance) const {
    NavMeshHit hit;
    // Written as a negation so that NaN is turned away along with negative distances.
    if (!(maxDistance >= 0.f)) return hit;
    glm::vec3 nearest;
    if (!_detour->Nearest(source, glm::vec3(maxDistance), nearest)) return hit;
    // The search is a box; the answer must lie in the sphere.
    const float distance = glm::distance(source, nearest);
    // With maxDistance 2, a point offset by (1.5, 0, 1.5) is inside the box but about 2.12 away,
    // so it is a miss.
    if (distance > maxDistance) return hit;
    hit.Hit = true;
    hit.Position = nearest;
    hit.Distance = distance;
    return hit;
}

// Runs in three passes, so every placed agent has had its BeforeCrowdStep before the crowd moves
// anyone, and reads back only after the whole crowd has moved. Without a mesh Placed is 0, so the
// early return also keeps Crowd() from being used when there is none.
void Navigation::Step(float seconds) {
    if (_detour->Placed == 0) return;
    for (NavMeshAgent* agent : _detour->Slots) {
        if (agent) agent->BeforeCrowdStep();
    }
    _detour->Crowd().update(seconds, nullptr);
    ++_detour->Steps;
    for (NavMeshAgent* agent : _detour->Slots) {
        if (agent) agent->AfterCrowdStep(seconds);
    }
}

void Navigation::Enable(NavMeshAgent& agent) {
    agent._navigation = this;
    // Listed once however often it is enabled, and listed before placement is tried, so an agent
    // that finds no mesh now is picked up by ReattachAll after a later build.
    if (std::find(_enabled.begin(), _enabled.end(), &agent) == _enabled.end()) _enabled.push_back(&agent);
    if (!HasNavMesh()) {
        _engine.Log().LogWarning("NavMeshAgent on '" + agent.Object().Path() +
                                 "': there is no navigation mesh; the agent stays unplaced");
        return;
    }
    if (!Place(agent, agent.GetTransform().Position())) {
        _engine.Log().LogWarning("NavMeshAgent on '" + agent.Object().Path() + "': no navigation mesh within reach of " +
                                 Format::ToString(agent.GetTransform().Position()) + "; the agent stays unplaced");
    }
}

void Navigation::Disable(NavMeshAgent& agent) {
    Unplace(agent);
    std::erase(_enabled, &agent);
    agent._navigation = nullptr;
}

bool Navigation::Place(NavMeshAgent& agent, glm::vec3 at) {
    // The old slot is given up first, so an agent never holds two. If a later check fails, the
    // agent is left unplaced rather than back where it was.
    Unplace(agent);
    if (!HasNavMesh()) return false;
    glm::vec3 nearest;
    if (!_detour->Nearest(at, NavMeshAgent::Reach(agent._height), nearest)) return false;
    dtCrowdAgentParams params{};
    agent.FillParameters(params);
    const float position[3] = {nearest.x, nearest.y, nearest.z};
    const int slot = _detour->Crowd().addAgent(position, &params);
    if (slot < 0) {
        _engine.Log().LogWarning("NavMeshAgent on '" + agent.Object().Path() + "': the crowd already holds " +
                                 std::to_string(MaxAgents) + " agents; the agent stays unplaced");
        return false;
    }
    // The slot table and count are updated before the agent is told, so they are already right if
    // its Placed calls back.
    _detour->Slots[static_cast<std::size_t>(slot)] = &agent;
    ++_detour->Placed;
    agent.Placed(slot, nearest);
    return true;
}

// Does nothing for an agent without a slot, so Place and Disable can call it unconditionally. The
// slot is reset last because the lines before it still use it as an index.
void Navigation::Unplace(NavMeshAgent& agent) {
    if (agent._slot < 0) return;
    if (_detour->HasMesh()) _detour->Crowd().removeAgent(agent._slot);
    _detour->Slots[static_cast<std::size_t>(agent._slot)] = nullptr;
    --_detour->Placed;
    agent._slot = -1;
}

void Navigation::ReattachAll() {
    // The crowd died with the old mesh: every slot is gone already.
    for (NavMeshAgent* agent : _enabled) agent->_slot = -1;
    _detour->Slots.fill(nullptr);
    _detour->Placed = 0;
    if (!HasNavMesh()) return;
    // Looping over a copy keeps the iteration valid should _enabled change while agents are being
    // placed.
    const std::vector<NavMeshAgent*> agents = _enabled;
    for (NavMeshAgent* agent : agents) {
        // The request is saved before Place, which hands control to the agent and may change it.
        // An agent that had already arrived is not sent again.
        const bool wasRunning = agent->_hasRequest && !agent->_arrived;
        const glm::vec3 destination = agent->_destination;
        if (Place(*agent, agent->GetTransform().Position()) && wasRunning) agent->SetDestination(destination);
    }
}

}  // namespace hush::engine
