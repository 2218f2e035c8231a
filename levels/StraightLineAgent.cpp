/*
 * Moves an object straight towards a requested point. SetDestination only stores the goal, and
 * FixedUpdate does the walking until arrival drops the path. A stop keeps the path, so movement
 * resumes once released.
 */
#include "levels/StraightLineAgent.h"

#include <glm/glm.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace hush {

namespace {

constexpr float Arrived = 0.05f;

}  // namespace

void StraightLineAgent::Register(engine::ComponentType& type) {
    type.Field("speed", &StraightLineAgent::speed).Range(0, 100);
}

bool StraightLineAgent::SetDestination(glm::vec3 target) {
    ++_requests;
    _destination = target;
    _hasPath = true;
    return true;
}

glm::vec3 StraightLineAgent::Destination() const { return _hasPath ? _destination : GetTransform().Position(); }

bool StraightLineAgent::Warp(glm::vec3 position) {
    GetTransform().SetPosition(position);
    // Otherwise the next physics step would walk back towards the old destination.
    _hasPath = false;
    return true;
}

// The ground is wherever the agent stands: the point at its own height.
std::optional<glm::vec3> StraightLineAgent::SamplePosition(glm::vec3 source, float) const {
    return glm::vec3(source.x, GetTransform().Position().y, source.z);
}

void StraightLineAgent::FixedUpdate() {
    if (!_hasPath || _isStopped) return;
    engine::Transform& transform = GetTransform();
    // Over the ground: it keeps its own height.
    glm::vec3 to = _destination - transform.Position();
    to.y = 0.f;
    const float remaining = glm::length(to);
    const float step = speed * GetEngine().GetTime().DeltaTime();
    // The second test prevents overshoot: with 0.06 left and a step of 0.07, the agent lands
    // exactly on the goal. The first also keeps a zero distance from reaching the division below.
    if (remaining <= Arrived || remaining <= step) {
        transform.SetPosition(transform.Position() + to);
        _hasPath = false;
        return;
    }
    transform.SetPosition(transform.Position() + to / remaining * step);
}

}  // namespace hush
