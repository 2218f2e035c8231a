#include "levels/MurkwellCharacterController.h"

#include <glm/glm.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Format.h"
#include "engine/Random.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/Navigation.h"

namespace hush {

void MurkwellCharacterController::Register(engine::ComponentType& type) {
    type.Field("_navMeshAgent", &MurkwellCharacterController::_navMeshAgent);
    type.Field("anim", &MurkwellCharacterController::anim);
    type.Field("idleTime", &MurkwellCharacterController::idleTime).Range(0, 600);
    type.Field("stoppingDistanceToPoint", &MurkwellCharacterController::stoppingDistanceToPoint).Range(0, 100);
    type.Field("findMaxDistance", &MurkwellCharacterController::findMaxDistance).Range(0, 1000);
    type.Observable<MurkwellCharacterController>("targetPosition",
                                                 [](const MurkwellCharacterController& w) { return w.targetPosition; });
}

void MurkwellCharacterController::Awake() {
    if (!_navMeshAgent) _navMeshAgent = engine::MakeHandle(GetComponent<engine::NavMeshAgent>());
    if (!anim) anim = engine::MakeHandle(GetComponent<engine::Animator>());
}

// At the first frame rather than at creation: by then the agent has been placed on the mesh.
void MurkwellCharacterController::Start() {
    _started = true;
    GoSomewhere();
}

// Hiding the location ended a running idle (sequences do not come back) and the agent, placed afresh, has lost its
// path but kept its stop: left so, the wanderer would stand for good. It sets off again once its agent is back.
void MurkwellCharacterController::OnEnable() {
    if (_started) _resumePending = true;
}

void MurkwellCharacterController::Update() {
    engine::NavMeshAgent* agent = _navMeshAgent.Get();
    if (!agent || !agent->IsOnNavMesh()) return;
    if (_resumePending) {
        _resumePending = false;
        StopSequence("WaitIdle");
        agent->SetIsStopped(false);
        GoSomewhere();
    }
    if (engine::Animator* animator = anim.Get()) animator->SetBool("Idle", agent->IsStopped());
    if (agent->IsStopped()) return;
    if (glm::distance(GetTransform().Position(), targetPosition) <= stoppingDistanceToPoint) {
        agent->SetIsStopped(true);
        StartSequence(WaitIdle(), "WaitIdle");
    }
}

engine::Sequence MurkwellCharacterController::WaitIdle() {
    co_await engine::WaitForSecondsRealtime{idleTime};
    GoSomewhere();
    if (engine::NavMeshAgent* agent = _navMeshAgent.Get(); agent && agent->IsOnNavMesh()) agent->SetIsStopped(false);
}

void MurkwellCharacterController::GoSomewhere() {
    targetPosition = RandomNavSphere(GetTransform().Position(), findMaxDistance);
    if (engine::NavMeshAgent* agent = _navMeshAgent.Get(); agent && agent->IsOnNavMesh())
        agent->SetDestination(targetPosition);
}

glm::vec3 MurkwellCharacterController::RandomNavSphere(glm::vec3 origin, float distance) {
    const glm::vec3 p = origin + GetEngine().GetRandom().InsideUnitSphere() * distance;
    const engine::NavMeshHit found = GetEngine().GetNavigation().SamplePosition(p, distance);
    // A miss would be (inf, inf, inf): a destination never reached, and a wanderer that never idles again.
    const glm::vec3 position = found.Hit ? found.Position : origin;
    const auto f2 = [](float value) { return engine::Format::FormatNumber(value, "F2"); };
    GetEngine().Log().Log("pos: (" + f2(position.x) + ", " + f2(position.y) + ", " + f2(position.z) + ")");
    return position;
}

}  // namespace hush
