#pragma once

#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Sequence.h"

namespace hush::engine {
class Animator;
class ComponentType;
class NavMeshAgent;
}  // namespace hush::engine

namespace hush {

// A wanderer: walks to a random reachable point within `findMaxDistance` of itself, idles there for `idleTime`
// seconds of real time (so also while time stands still) and picks the next. It meets neither the player nor the
// level manager. Where no point of the mesh lies within reach it stays put and tries again after its idle time.
// Shown again after its location was hidden, it sets off for a new point.
class MurkwellCharacterController final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    // A point of the navigation mesh near a random point of the ball of radius `distance` round `origin`; logs
    // "pos: (x, y, z)". With no mesh point within `distance`, `origin` itself.
    [[nodiscard]] glm::vec3 RandomNavSphere(glm::vec3 origin, float distance);

    [[nodiscard]] glm::vec3 TargetPosition() const { return targetPosition; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    // Seconds of real time at each reached point.
    float idleTime = 0.f;
    float stoppingDistanceToPoint = 0.f;
    // Metres round itself within which the next point is looked for.
    float findMaxDistance = 30.f;
    // The agent and the animation controller; its own object's when not authored.
    engine::Handle<engine::NavMeshAgent> _navMeshAgent;
    engine::Handle<engine::Animator> anim;

private:
    engine::Sequence WaitIdle();
    void GoSomewhere();

    glm::vec3 targetPosition{0.f};
    bool _started = false;
    // Enabled again after it started: sets off for a new point in the first frame its agent is on the mesh.
    bool _resumePending = false;
};

}  // namespace hush
