#pragma once

#include "night/IMovable.h"

namespace hush {

// Runs once to a destination: arrived when the agent's path is ready and its remaining distance is within its
// stopping distance. A new one is made for every creature.
class MovePatrol final : public IMovable {
public:
    void Move(engine::NavMeshAgent& agent, float speed, glm::vec3 direction) override;
    [[nodiscard]] bool IsDestinationComplete(const engine::NavMeshAgent& agent) const override;

private:
    bool _isHaveDestination = false;
};

}  // namespace hush
