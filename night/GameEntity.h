#pragma once

#include <functional>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "night/IMovable.h"
#include "night/ModelScream.h"

namespace hush::engine {
class ComponentType;
class NavMeshAgent;
class SceneObject;
}  // namespace hush::engine

namespace hush {

// A scare creature, made from its template by the creature factory and started by its release: it runs over the
// navigation mesh to its target (or stands and stares), then removes itself and hands its scare to the release's
// completion callback, which shows the scream window. Its object must carry a NavMeshAgent.
//
// Creatures keep running while the game is paused. One started off the navigation mesh (its spawn point too far
// from it) is reclaimed at once with a warning; one whose target cannot be reached runs to the nearest reachable
// point and is reclaimed there.
class GameEntity : public engine::Component {
public:
    // Started by its release, not by the container.
    static constexpr bool InitializedByCode = true;
    using OnComplete = std::function<void(const ModelScream&)>;

    static void Register(engine::ComponentType& type);

    // Starts a creature a factory has just made: moves it to `startPosition` and out from under its parent,
    // attaches its agent there and sets off towards `direction`. `lookAt` is what a standing creature stares at.
    void Initialize(std::unique_ptr<IMovable> movable, glm::vec3 startPosition,
                    engine::Handle<engine::SceneObject> direction, std::shared_ptr<const ModelScream> modelScream,
                    OnComplete onComplete, engine::Handle<engine::SceneObject> lookAt);
    // Ends the run: "ReclaimEntity", the completion callback, the object destroyed. Once only.
    void ReclaimEntity();

    void FixedUpdate() override;

    bool IsNotMove = false;
    [[nodiscard]] float Speed() const { return _speed; }
    [[nodiscard]] bool IsReclaimed() const { return _reclaimed; }

protected:
    // Sets off, or not, as the variant does.
    virtual void Move() = 0;
    // The strategy's run towards the current position of the target.
    void RunToTarget();

    float _speed = 5.f;
    float _minTimeLife = 1.f;

private:
    void FaceLookAt();

    engine::Handle<engine::SceneObject> _direction;
    std::unique_ptr<IMovable> _movable;
    engine::NavMeshAgent* _navMeshAgent = nullptr;
    std::shared_ptr<const ModelScream> _modelScream;
    OnComplete _onCompleteMove;
    float _fixedTime = 0.f;
    engine::Handle<engine::SceneObject> _player;
    bool _started = false;
    bool _reclaimed = false;
};

// Runs to its target, or with IsNotMove stands and stares until its time is up.
class DefaultEntity final : public GameEntity {
public:
    static void Register(engine::ComponentType& type) { GameEntity::Register(type); }

protected:
    void Move() override;
};

// Always runs, IsNotMove or not; with it set it also stares while it runs and ends at whichever comes first,
// arrival or its time.
class Zombie final : public GameEntity {
public:
    static void Register(engine::ComponentType& type) { GameEntity::Register(type); }

protected:
    void Move() override;
};

}  // namespace hush
