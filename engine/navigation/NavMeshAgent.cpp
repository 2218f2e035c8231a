/*
 * Walks one object over the navigation mesh through its slot in Detour's crowd. SetDestination
 * snaps a target to the mesh and hands it to the crowd; BeforeCrowdStep then passes on changed
 * parameters and steers the last stretch itself when braking is off, and AfterCrowdStep tests for
 * arrival and copies the crowd's position and heading to the Transform. A slot below 0 means
 * unplaced, and the public queries check it through Usable before they touch the crowd. Anything
 * that changes the request must also clear _remainingAt, or the cached distance of the old path
 * would be read for the new one.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include <DetourCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/navigation/DetourWorld.h"
#include "engine/navigation/Navigation.h"

namespace hush::engine {

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();
// Metres from the destination that count as there: the crowd's braking only ever nears it.
constexpr float ArrivalTolerance = 0.05f;
// Metres per second below which an agent keeps its heading.
constexpr float TurningSpeed = 0.05f;

// Readings are infinite off the mesh and JSON has no number for that, so they appear as null.
nlohmann::json NumberOrNull(float value) { return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(); }

// The states between a request and its answer. A failed, absent or velocity target is not pending,
// so callers must tell those apart themselves.
bool Pending(const dtCrowdAgent& agent) {
    return agent.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           agent.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           agent.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

void NavMeshAgent::Register(ComponentType& type) {
    type.Field("Speed", &NavMeshAgent::_speed).Range(0, 100);
    type.Field("Acceleration", &NavMeshAgent::_acceleration).Range(0, 1000);
    type.Field("AngularSpeed", &NavMeshAgent::_angularSpeed).Range(0, 3600);
    type.Field("StoppingDistance", &NavMeshAgent::_stoppingDistance).Range(0, 100);
    type.Field("Radius", &NavMeshAgent::_radius).Range(0.05, 5);
    type.Field("Height", &NavMeshAgent::_height).Range(0.1, 10);
    type.Field("AutoBraking", &NavMeshAgent::_autoBraking);
    type.Field("UpdateRotation", &NavMeshAgent::_updateRotation);
    // The observables use the quiet readings, so a snapshot of an unplaced agent neither logs nor
    // uses up the one warning that game code would get.
    type.Observable<NavMeshAgent>("isOnNavMesh", [](const NavMeshAgent& agent) { return agent.IsOnNavMesh(); });
    type.Observable<NavMeshAgent>("destination", [](const NavMeshAgent& agent) {
        const glm::vec3 at = agent.DestinationQuiet();
        return nlohmann::json::array({NumberOrNull(at.x), NumberOrNull(at.y), NumberOrNull(at.z)});
    });
    type.Observable<NavMeshAgent>("remainingDistance",
                                  [](const NavMeshAgent& agent) { return NumberOrNull(agent.RemainingDistanceQuiet()); });
    type.Observable<NavMeshAgent>("pathPending", [](const NavMeshAgent& agent) { return agent.PathPendingQuiet(); });
}

NavMeshAgent::~NavMeshAgent() {
    // A scene freed without its teardown hooks (a test's scene, say) must not leave the crowd pointing at us.
    if (_navigation) _navigation->Disable(*this);
}

// The vertical half extent has a floor: an agent 0.1 m high still searches 0.5 m up and down, one
// of 1.8 m searches 1.8 m.
glm::vec3 NavMeshAgent::Reach(float height) { return {2.f, std::max(height, 0.5f), 2.f}; }

void NavMeshAgent::OnEnable() { GetEngine().GetNavigation().Enable(*this); }

void NavMeshAgent::OnDisable() {
    if (_navigation) _navigation->Disable(*this);
}

void NavMeshAgent::SetSpeed(float speed) {
    _speed = std::max(speed, 0.f);
    ParametersChanged();
}

void NavMeshAgent::SetAcceleration(float acceleration) {
    _acceleration = std::max(acceleration, 0.f);
    ParametersChanged();
}

// Only marks the change. BeforeCrowdStep passes the parameters on, so several changes between two
// steps cost one crowd update.
void NavMeshAgent::ParametersChanged() { _parametersDirty = true; }

void NavMeshAgent::FillParameters(dtCrowdAgentParams& params) const {
    params.radius = _radius;
    params.height = _height;
    params.maxAcceleration = _acceleration;
    // A stopped agent gets a top speed of 0 instead of losing its target, which lets it resume
    // along the same path.
    params.maxSpeed = _isStopped ? 0.f : _speed;
    // Both ranges grow with the agent: a radius of 0.4 m looks 4.8 m around for neighbours and 12
    // m ahead for path shortcuts.
    params.collisionQueryRange = _radius * 12.f;
    params.pathOptimizationRange = _radius * 30.f;
    params.separationWeight = 2.f;
    // No separation: agents that have stopped push a late one away from its goal for good.
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         (_avoiding ? DT_CROWD_OBSTACLE_AVOIDANCE : 0);
    params.obstacleAvoidanceType = 1;
    params.queryFilterType = 0;
    params.userData = nullptr;
}

bool NavMeshAgent::Usable(Query query, std::string_view name) const {
    if (_slot >= 0) return true;
    // Each query has its own bit, so polling PathPending while unplaced logs once, and a first
    // RemainingDistance call still logs its own warning.
    if (!(_warned & query)) {
        _warned |= query;
        GetEngine().Log().LogWarning("NavMeshAgent on '" + Object().Path() + "': " + std::string(name) +
                                     " can only be used on an active agent placed on a navigation mesh");
    }
    return false;
}

// Starts the agent afresh in a slot: requests and cached distances from an earlier placement do
// not carry over. Clearing the dirty flag means the crowd must already hold this agent's current
// parameters for the slot.
void NavMeshAgent::Placed(int slot, glm::vec3 position) {
    _slot = slot;
    _warned = 0;
    _hasRequest = false;
    _arrived = false;
    _finalApproach = false;
    _parametersDirty = false;
    _remainingAt = 0;
    _destination = position;
    GetTransform().SetPosition(position);
}

bool NavMeshAgent::SetDestination(glm::vec3 target) {
    if (!Usable(QuerySetDestination, "SetDestination")) return false;
    DetourWorld& detour = *_navigation->_detour;
    glm::vec3 nearest;
    const dtPolyRef ref = detour.Nearest(target, Reach(_height), nearest);
    if (!ref) return false;
    const float position[3] = {nearest.x, nearest.y, nearest.z};
    // The agent's own state changes only after the crowd has accepted the target, so a refused
    // call leaves the earlier destination and its progress as they were.
    if (!detour.Crowd().requestMoveTarget(_slot, ref, position)) return false;
    _hasRequest = true;
    _arrived = false;
    _finalApproach = false;
    _destination = nearest;
    _remainingAt = 0;
    return true;
}

glm::vec3 NavMeshAgent::Destination() const {
    if (!Usable(QueryDestination, "Destination")) return glm::vec3(Infinity);
    return DestinationQuiet();
}

glm::vec3 NavMeshAgent::DestinationQuiet() const {
    if (_slot < 0) return glm::vec3(Infinity);
    // Arrival keeps _hasRequest set, so an arrived agent still reports where it was sent; only
    // without a request does its own position stand in.
    if (_hasRequest) return _destination;
    return FromDetour(_navigation->_detour->Crowd().getAgent(_slot)->npos);
}

bool NavMeshAgent::PathPending() const {
    if (!Usable(QueryPathPending, "PathPending")) return false;
    return PathPendingQuiet();
}

bool NavMeshAgent::PathPendingQuiet() const {
    if (_slot < 0 || !_hasRequest || _arrived || _finalApproach) return false;
    return Pending(*_navigation->_detour->Crowd().getAgent(_slot));
}

bool NavMeshAgent::HasPath() const {
    if (!Usable(QueryHasPath, "HasPath")) return false;
    if (!_hasRequest || _arrived) return false;
    // The final approach replaces the crowd's target with a velocity, so the crowd no longer
    // reports a valid path and the flag has to answer for it.
    return _finalApproach ||
           _navigation->_detour->Crowd().getAgent(_slot)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

NavMeshPathStatus NavMeshAgent::PathStatus() const {
    if (!Usable(QueryPathStatus, "PathStatus")) return NavMeshPathStatus::Invalid;
    if (!_hasRequest || _arrived) return NavMeshPathStatus::Invalid;
    // _partial was saved before the switch to a velocity, when the crowd's own flag still
    // described this path.
    if (_finalApproach) return _partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    const dtCrowdAgent& agent = *_navigation->_detour->Crowd().getAgent(_slot);
    if (agent.targetState != DT_CROWDAGENT_TARGET_VALID) return NavMeshPathStatus::Invalid;
    return agent.partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
}

float NavMeshAgent::RemainingDistance() const {
    if (!Usable(QueryRemainingDistance, "RemainingDistance")) return Infinity;
    return RemainingDistanceQuiet();
}

float NavMeshAgent::RemainingDistanceQuiet() const {
    if (_slot < 0) return Infinity;
    // The key is one more than the step count so that 0 can mean nothing is cached, even before
    // the first step. Steps must advance between BeforeCrowdStep and AfterCrowdStep, or the
    // arrival test would read the distance from before the move.
    const std::uint64_t now = _navigation->_detour->Steps + 1;
    if (_remainingAt != now) {
        _remaining = MeasureRemaining();
        _remainingAt = now;
    }
    return _remaining;
}

float NavMeshAgent::MeasureRemaining() const {
    if (!_hasRequest) return 0.f;
    if (_arrived) return _arrivedRemaining;
    DetourWorld& detour = *_navigation->_detour;
    const dtCrowdAgent& agent = *detour.Crowd().getAgent(_slot);
    // Has to come before the target state tests: under a velocity target they would fall through
    // to 0, and the agent would count as arrived at once.
    if (_finalApproach) return glm::distance(FromDetour(agent.npos), _pathEnd);
    if (Pending(agent)) return Infinity;
    if (agent.targetState != DT_CROWDAGENT_TARGET_VALID) return 0.f;
    return detour.CorridorLength(agent);
}

bool NavMeshAgent::IsStopped() const {
    if (!Usable(QueryIsStopped, "IsStopped")) return false;
    return _isStopped;
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    if (!Usable(QueryIsStopped, "IsStopped")) return;
    if (_isStopped == stopped) return;
    _isStopped = stopped;
    ParametersChanged();
    // The new top speed reaches the crowd only at the next step; halting here makes Velocity read
    // zero straight away.
    if (stopped) Halt();
}

// Clears the actual, the avoidance-adjusted and the desired velocity, but leaves the target and
// corridor alone, so a stopped agent keeps its path.
void NavMeshAgent::Halt() {
    dtCrowdAgent& agent = *_navigation->_detour->Crowd().getEditableAgent(_slot);
    dtVset(agent.vel, 0.f, 0.f, 0.f);
    dtVset(agent.nvel, 0.f, 0.f, 0.f);
    dtVset(agent.dvel, 0.f, 0.f, 0.f);
}

bool NavMeshAgent::Warp(glm::vec3 position) {
    // Tests for the attachment and not for a slot, so an attached agent without a slot can still
    // be placed by a warp. Usable is called here just for its warning.
    if (!_navigation) {
        Usable(QueryWarp, "Warp");
        return false;
    }
    return _navigation->Place(*this, position);
}

void NavMeshAgent::ResetPath() {
    if (!Usable(QueryResetPath, "ResetPath")) return;
    // Unlike Arrive this does not halt, so the agent brakes at its own acceleration.
    _navigation->_detour->Crowd().resetMoveTarget(_slot);
    _hasRequest = false;
    _arrived = false;
    _finalApproach = false;
    _remainingAt = 0;
}

glm::vec3 NavMeshAgent::Velocity() const {
    if (!Usable(QueryVelocity, "Velocity")) return glm::vec3(0.f);
    return FromDetour(_navigation->_detour->Crowd().getAgent(_slot)->vel);
}

void NavMeshAgent::BeforeCrowdStep() {
    dtCrowd& crowd = _navigation->_detour->Crowd();
    const dtCrowdAgent& agent = *crowd.getAgent(_slot);
    // Avoidance keeps an agent a radius from the mesh's edges as well as from other agents, so on the last stretch
    // it is off: an end by an edge (a partial path's, often) is reached instead of circled.
    const bool endInSight = _hasRequest && !_arrived && agent.targetState == DT_CROWDAGENT_TARGET_VALID &&
                            agent.ncorners > 0 && (agent.cornerFlags[agent.ncorners - 1] & DT_STRAIGHTPATH_END) &&
                            RemainingDistanceQuiet() <= 2.f * _radius;
    // Equal values mean the avoidance setting is out of date. With a radius of 0.4 m it goes off
    // once the end is among the known corners and at most 0.8 m away; arrival makes endInSight
    // false, so the next step turns it on again.
    if (endInSight == _avoiding) {
        _avoiding = !endInSight;
        _parametersDirty = true;
    }
    if (_parametersDirty) {
        dtCrowdAgentParams params{};
        FillParameters(params);
        crowd.updateAgentParameters(_slot, &params);
        _parametersDirty = false;
    }
    // Returning here keeps a stopped agent from starting or renewing a final approach; its saved
    // end point waits until it resumes.
    if (_isStopped) {
        Halt();
        return;
    }
    if (_autoBraking || !_hasRequest || _arrived) return;
    // Without braking the last stretch is run at full speed in a straight line (the crowd would slow down within
    // two radii of the end); the end is the last corner of the path, so nothing stands between.
    if (!_finalApproach) {
        if (!endInSight) return;
        _finalApproach = true;
        // Both values must be saved before the velocity request below replaces the path target.
        // For a partial path the corridor's target is the reachable end, which can differ from
        // _destination.
        _partial = agent.partial;
        _pathEnd = FromDetour(agent.corridor.getTarget());
    }
    glm::vec3 toEnd = _pathEnd - FromDetour(agent.npos);
    const float length = glm::length(toEnd);
    // Scales the offset to full speed: 0.5 m away at speed 3.5 multiplies by 7. An agent exactly
    // on the end keeps a zero vector instead of dividing by zero.
    if (length > 0.f) toEnd *= _speed / length;
    const float velocity[3] = {toEnd.x, toEnd.y, toEnd.z};
    crowd.requestMoveVelocity(_slot, velocity);
}

void NavMeshAgent::AfterCrowdStep(float seconds) {
    const dtCrowdAgent& agent = *_navigation->_detour->Crowd().getAgent(_slot);
    if (_hasRequest && !_arrived && !PathPendingQuiet()) {
        const bool running = _finalApproach || agent.targetState == DT_CROWDAGENT_TARGET_VALID;
        // A failed path measures 0, which would pass for arrival; infinity keeps such an agent
        // from arriving.
        const float remaining = running ? RemainingDistanceQuiet() : Infinity;
        // Without braking an agent covers speed * step at once, so it is there once the next step would pass it.
        const float there = std::max({_stoppingDistance, ArrivalTolerance, _finalApproach ? _speed * seconds : 0.f});
        // With a speed of 3.5 and a step of 0.02 s, a final approach ends within 0.07 m; with
        // braking and no stopping distance the 0.05 m tolerance decides.
        if (remaining <= there) Arrive(remaining);
    }
    GetTransform().SetPosition(FromDetour(agent.npos));
    // The reference sees the crowd's live data, so after Arrive the velocity is already zero and
    // the object keeps its heading.
    if (_updateRotation) Turn(FromDetour(agent.vel), seconds);
}

// Freezes the distance that later readings return, so that it passes the StoppingDistance test:
// with a stopping distance of 0, 0.04 m left reads as 0; with 2, 1.9 m left stays 1.9.
void NavMeshAgent::Arrive(float remaining) {
    // Within the tolerance but short of the stopping distance counts as on the spot.
    _arrivedRemaining = remaining <= _stoppingDistance ? remaining : 0.f;
    _arrived = true;
    _finalApproach = false;
    _remainingAt = 0;
    // Without the reset the crowd only slows the agent down near the end and it keeps creeping on.
    _navigation->_detour->Crowd().resetMoveTarget(_slot);
    Halt();
}

void NavMeshAgent::Turn(glm::vec3 velocity, float seconds) {
    // Only horizontal speed counts, since the direction of a near-zero velocity is too unsteady to
    // face.
    if (glm::length(glm::vec2(velocity.x, velocity.z)) < TurningSpeed) return;
    Transform& transform = GetTransform();
    const glm::vec3 forward = transform.Forward();
    const float current = glm::degrees(std::atan2(forward.x, forward.z));
    const float wanted = glm::degrees(std::atan2(velocity.x, velocity.z));
    // Takes the short way round: from 170 to -170 degrees the difference of -340 becomes 20.
    const float turn = std::remainder(wanted - current, 360.f);
    const float step = _angularSpeed * seconds;
    // At 120 degrees per second and a step of 0.02 s the object turns at most 2.4 degrees, and the
    // clamp keeps it from overshooting a smaller turn.
    const float yaw = current + std::clamp(turn, -step, step);
    // The rotation is rebuilt from yaw alone, so any pitch or roll the object had is dropped.
    transform.SetRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0.f, 1.f, 0.f)));
}

}  // namespace hush::engine
