#pragma once

#include <memory>

#include "engine/Handle.h"
#include "night/GameEntity.h"

namespace hush::engine {
class SceneObject;
}

namespace hush {

class FactoryGameEntity;
class FactoryWindow;
class ModelScream;
class Position;

// What both releases (the sequence's and a trigger's) do with a scare's parts.
namespace ScareRelease {

// Copies the model's creature template under `parent` and starts it with a fresh MovePatrol from `position`
// towards its Direction. A template whose copy carries no creature is logged and removed, and `onComplete` runs
// at once, so the scare's window still shows.
void StartCreature(const FactoryGameEntity& factory, const std::shared_ptr<ModelScream>& model,
                   engine::SceneObject& parent, const Position& position, const GameEntity::OnComplete& onComplete,
                   engine::Handle<engine::SceneObject> lookAt);

// A completion callback that calls `method` on `target` while it lives: a creature may outlive its release.
template <class T>
[[nodiscard]] GameEntity::OnComplete Calling(engine::Handle<T> target, void (T::*method)(const ModelScream&)) {
    return [target, method](const ModelScream& done) {
        if (T* alive = target.Get()) (alive->*method)(done);
    };
}

// Copies the model's window template under `parent`, if it names one.
void ShowWindow(const FactoryWindow& factory, const ModelScream& model, engine::SceneObject& parent);

}  // namespace ScareRelease

}  // namespace hush
