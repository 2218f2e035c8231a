#pragma once

#include <optional>

#include <glm/vec3.hpp>

namespace hush {

// The path follower the monster and the wanderer drive on their own object: a speed, a stop that keeps the path,
// a destination planned by the platform, and the navigation mesh's nearest-point query.
class INavigationAgent {
public:
    virtual ~INavigationAgent() = default;

    // Metres per second, the most the agent moves.
    [[nodiscard]] virtual float Speed() const = 0;
    virtual void SetSpeed(float speed) = 0;
    // A stopped agent keeps its path and does not move; false lets it go on along it.
    [[nodiscard]] virtual bool IsStopped() const = 0;
    virtual void SetIsStopped(bool stopped) = 0;
    // Asks for a path to the mesh point nearest `target`; false (and nothing asked) when there is none near it.
    virtual bool SetDestination(glm::vec3 target) = 0;
    // Where the agent was last sent, snapped to the mesh; its own position when it was sent nowhere.
    [[nodiscard]] virtual glm::vec3 Destination() const = 0;
    // Teleports onto the mesh at the point nearest `position` and drops the path; false when there is none.
    virtual bool Warp(glm::vec3 position) = 0;
    // The mesh point nearest `source` within `maxDistance` metres, whatever stands on it; none when there is none.
    [[nodiscard]] virtual std::optional<glm::vec3> SamplePosition(glm::vec3 source, float maxDistance) const = 0;
};

}  // namespace hush
