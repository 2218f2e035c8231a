/*
 * Takes a creature from its start to its removal. Initialize stores the parts of the run, places
 * the object and calls the variant's Move; FixedUpdate then watches for the end, which is arrival
 * as the movement strategy reports it or, with IsNotMove set, the time limit. Both ends, and a
 * failed start, go through ReclaimEntity, whose flag keeps the completion callback and the
 * destruction to a single run.
 */
#include "night/GameEntity.h"

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Format.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/navigation/NavMeshAgent.h"

namespace hush {

void GameEntity::Register(engine::ComponentType& type) {
    type.Field("_speed", &GameEntity::_speed).Range(1, 25);
    type.Field("_minTimeLife", &GameEntity::_minTimeLife).Range(0.1, 5);
    type.Field("IsNotMove", &GameEntity::IsNotMove);
    type.Validate<GameEntity>([](const GameEntity& entity) {
        if (!entity.Object().GetComponent<engine::NavMeshAgent>())
            engine::ThrowFieldError("needs a NavMeshAgent on its own object (the creature runs on the mesh)");
    });
    type.Observable<GameEntity>("_fixedTime", [](const GameEntity& e) { return e._fixedTime; });
    type.Observable<GameEntity>("target", [](const GameEntity& e) -> nlohmann::json {
        const engine::SceneObject* target = e._direction.Get();
        return target ? nlohmann::json(target->Path()) : nlohmann::json();
    });
}

void GameEntity::Initialize(std::unique_ptr<IMovable> movable, glm::vec3 startPosition,
                            engine::Handle<engine::SceneObject> direction,
                            std::shared_ptr<const ModelScream> modelScream, OnComplete onComplete,
                            engine::Handle<engine::SceneObject> lookAt) {
    // Stored before anything can fail: the early exits below end in ReclaimEntity, which needs the
    // callback and the scare to report completion.
    _player = std::move(lookAt);
    _onCompleteMove = std::move(onComplete);
    _modelScream = std::move(modelScream);

    GetTransform().SetPosition(startPosition);
    Object().SetParent(nullptr, true);

    _navMeshAgent = GetComponent<engine::NavMeshAgent>();
    _movable = std::move(movable);
    _direction = std::move(direction);
    _started = true;
    if (!_navMeshAgent) {
        ReclaimEntity();
        return;
    }
    // Off and on again: the agent attaches where the creature now stands.
    _navMeshAgent->SetEnabled(false);
    _navMeshAgent->SetEnabled(true);
    if (!_navMeshAgent->IsOnNavMesh()) {
        GetEngine().Log().LogWarning(Object().Name() + " started off the navigation mesh at " +
                                     engine::Format::ToString(startPosition) + ": reclaimed at once");
        ReclaimEntity();
        return;
    }
    // A creature that stares while it runs turns by its stare, not by its path.
    if (IsNotMove && _player) _navMeshAgent->SetUpdateRotation(false);
    Move();
}

void GameEntity::RunToTarget() {
    const engine::SceneObject* target = _direction.Get();
    if (!_movable || !_navMeshAgent || !target) return;
    // The position is read once per call, so the creature runs to where the target stood when it
    // set off and does not follow it.
    _movable->Move(*_navMeshAgent, _speed, target->GetTransform().Position());
}

void GameEntity::FixedUpdate() {
    if (!_started || _reclaimed) return;
    if (IsNotMove) {
        FaceLookAt();
        _fixedTime += GetEngine().GetTime().DeltaTime();
        // With the default limit of 1 and steps of 0.02, about fifty updates pass before the
        // creature is removed.
        if (_fixedTime >= _minTimeLife) {
            _fixedTime = 0.f;
            ReclaimEntity();
            return;
        }
    }
    // A standing DefaultEntity never starts its strategy, so a MovePatrol keeps answering false
    // here and only the time limit ends it.
    if (_movable && _navMeshAgent && _movable->IsDestinationComplete(*_navMeshAgent)) ReclaimEntity();
}

void GameEntity::FaceLookAt() {
    const engine::SceneObject* target = _player.Get();
    if (!target) return;
    // Turned about the vertical only: a creature does not tip over to look up at a camera.
    engine::Transform& transform = GetTransform();
    glm::vec3 at = target->GetTransform().Position();
    at.y = transform.Position().y;
    transform.LookAt(at);
}

void GameEntity::ReclaimEntity() {
    if (_reclaimed) return;
    // Set before the callback runs, so a callback that leads back here returns at once instead of
    // completing the scare twice.
    _reclaimed = true;
    GetEngine().Log().Log("ReclaimEntity");
    if (_onCompleteMove && _modelScream) _onCompleteMove(*_modelScream);
    GetScene().Destroy(Object());
}

void DefaultEntity::Move() {
    if (IsNotMove) return;
    RunToTarget();
}

void Zombie::Move() { RunToTarget(); }

}  // namespace hush
