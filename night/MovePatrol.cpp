#include "night/MovePatrol.h"

#include "engine/navigation/NavMeshAgent.h"

namespace hush {

void MovePatrol::Move(engine::NavMeshAgent& agent, float speed, glm::vec3 direction) {
    agent.SetSpeed(speed);
    agent.SetDestination(direction);
    _isHaveDestination = true;
}

bool MovePatrol::IsDestinationComplete(const engine::NavMeshAgent& agent) const {
    // Pending first: right after a request the distance says nothing yet.
    return _isHaveDestination && !agent.PathPending() && agent.RemainingDistance() <= agent.StoppingDistance();
}

}  // namespace hush
