#pragma once

#include <glm/vec3.hpp>

namespace hush::engine {
class NavMeshAgent;
}

namespace hush {

// A creature's movement strategy.
class IMovable {
public:
    virtual ~IMovable() = default;
    // Starts moving towards `direction` (the target's world position) at `speed` metres per second.
    virtual void Move(engine::NavMeshAgent& agent, float speed, glm::vec3 direction) = 0;
    // Whether the run has arrived.
    [[nodiscard]] virtual bool IsDestinationComplete(const engine::NavMeshAgent& agent) const = 0;
};

}  // namespace hush
