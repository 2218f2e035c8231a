#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/Component.h"

struct dtCrowdAgentParams;

namespace hush::engine {

class ComponentType;
class Navigation;

enum class NavMeshPathStatus {
    // The path reaches the destination.
    Complete,
    // The destination cannot be reached: the path ends at a reachable point near it.
    Partial,
    // No path (none asked for, none found, or the agent is not on the mesh).
    Invalid,
};

// A path follower on the engine's navigation mesh, moved by Detour's crowd once per physics step. The crowd's
// position is the truth: the agent writes it to its object's Transform after every step (and turns the object
// towards where it walks, unless UpdateRotation is off), so a Transform moved by code is put back at the next
// step; Warp teleports.
//
// Enabling the agent on an active object attaches it at the nearest mesh point within reach of where its object
// stands (2 m sideways, its Height up or down); disabling it detaches it. Switching it off and on again is how code
// attaches it somewhere new. An agent that finds no mesh within reach stays unplaced with a warning.
//
// SetDestination is asynchronous: PathPending stays true until the path exists (often the same step, a few
// steps on a large level). Arrival: the agent stops once its remaining distance is within StoppingDistance
// (or 5 cm), and its move target is cleared; so "arrived" reads !PathPending() && RemainingDistance() <=
// StoppingDistance. A path to an unreachable point is partial: the agent runs to its end, and arrives there.
//
// The path and distance queries on a disabled or unplaced agent log one warning (once until the agent is placed
// again) and return defaults: false, +inf distance, (inf, inf, inf) points.
class NavMeshAgent final : public Component {
public:
    static void Register(ComponentType& type);
    ~NavMeshAgent() override;

    // Metres per second, the most the agent runs; changes apply at the next step.
    [[nodiscard]] float Speed() const { return _speed; }
    void SetSpeed(float speed);
    // Metres per second squared.
    [[nodiscard]] float Acceleration() const { return _acceleration; }
    void SetAcceleration(float acceleration);
    // Degrees per second the object turns towards its walking direction.
    [[nodiscard]] float AngularSpeed() const { return _angularSpeed; }
    void SetAngularSpeed(float angularSpeed) { _angularSpeed = angularSpeed; }
    // Metres from the destination at which the agent stops.
    [[nodiscard]] float StoppingDistance() const { return _stoppingDistance; }
    void SetStoppingDistance(float distance) { _stoppingDistance = distance; }
    // Metres, for keeping clear of other agents; the mesh itself is cut for the build's agent radius.
    [[nodiscard]] float Radius() const { return _radius; }
    [[nodiscard]] float Height() const { return _height; }
    // Slows down on the last 2 radii before the destination (on), or runs through at full speed (off).
    [[nodiscard]] bool AutoBraking() const { return _autoBraking; }
    void SetAutoBraking(bool autoBraking) { _autoBraking = autoBraking; }
    [[nodiscard]] bool UpdateRotation() const { return _updateRotation; }
    void SetUpdateRotation(bool updateRotation) { _updateRotation = updateRotation; }

    // Asks for a path to the nearest mesh point to `target`; false, and nothing asked, if there is none within
    // reach (or the agent is not placed).
    bool SetDestination(glm::vec3 target);
    // The requested point snapped to the mesh; with no request, the agent's own position on the mesh;
    // (inf, inf, inf) off the mesh.
    [[nodiscard]] glm::vec3 Destination() const;
    [[nodiscard]] bool PathPending() const;
    [[nodiscard]] bool HasPath() const;
    [[nodiscard]] NavMeshPathStatus PathStatus() const;
    // Metres along the path from the agent to its end: 0 with no path (none asked for, arrived, or none found);
    // +inf while the path is pending or too long to measure, and off the mesh.
    [[nodiscard]] float RemainingDistance() const;
    // Halts the agent where it is and keeps its path; false resumes along it.
    [[nodiscard]] bool IsStopped() const;
    void SetIsStopped(bool stopped);
    // Teleports to the nearest mesh point to `position` (within reach) and clears the path; false if none.
    bool Warp(glm::vec3 position);
    // Drops the path and the request; the agent slows to a stop.
    void ResetPath();
    [[nodiscard]] glm::vec3 Velocity() const;
    [[nodiscard]] bool IsOnNavMesh() const { return _slot >= 0; }

    // The same readings without the warning, for snapshots and tools.
    [[nodiscard]] glm::vec3 DestinationQuiet() const;
    [[nodiscard]] bool PathPendingQuiet() const;
    [[nodiscard]] float RemainingDistanceQuiet() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Navigation;

    // Which query warned, so each warns once until the agent is placed again.
    enum Query : std::uint16_t {
        QuerySetDestination = 1 << 0,
        QueryDestination = 1 << 1,
        QueryPathPending = 1 << 2,
        QueryHasPath = 1 << 3,
        QueryPathStatus = 1 << 4,
        QueryRemainingDistance = 1 << 5,
        QueryIsStopped = 1 << 6,
        QueryResetPath = 1 << 7,
        QueryVelocity = 1 << 8,
        QueryWarp = 1 << 9,
    };
    // Half extents of the box in which the agent finds the mesh: where it stands, where it is sent.
    [[nodiscard]] static glm::vec3 Reach(float height);
    void FillParameters(dtCrowdAgentParams& params) const;
    // True when placed; otherwise warns for `query` once.
    bool Usable(Query query, std::string_view name) const;
    // Called by Navigation around each crowd update.
    void BeforeCrowdStep();
    void AfterCrowdStep(float seconds);
    void Arrive(float remaining);
    // Zero velocity at once: stopped and arrived agents do not coast.
    void Halt();
    void Turn(glm::vec3 velocity, float seconds);
    void Placed(int slot, glm::vec3 position);
    void ParametersChanged();
    // Measured once per step (and after every change), since snapshots and game code read it often.
    [[nodiscard]] float MeasureRemaining() const;

    float _speed = 3.5f;
    float _acceleration = 8.f;
    float _angularSpeed = 120.f;
    float _stoppingDistance = 0.f;
    float _radius = 0.4f;
    float _height = 1.8f;
    bool _autoBraking = true;
    bool _updateRotation = true;

    Navigation* _navigation = nullptr;
    int _slot = -1;
    bool _hasRequest = false;
    bool _arrived = false;
    // Running the last stretch in a straight line at full speed (AutoBraking off).
    bool _finalApproach = false;
    bool _partial = false;  // of the path whose final approach runs
    bool _isStopped = false;
    bool _parametersDirty = false;
    bool _avoiding = true;  // steering round other agents (off on the last stretch)
    glm::vec3 _destination{std::numeric_limits<float>::infinity()};
    glm::vec3 _pathEnd{0.f};  // where the final approach runs to
    float _arrivedRemaining = 0.f;
    mutable std::uint16_t _warned = 0;
    mutable float _remaining = 0.f;
    mutable std::uint64_t _remainingAt = 0;  // step (+1) whose remaining distance is cached; 0 none
};

}  // namespace hush::engine
