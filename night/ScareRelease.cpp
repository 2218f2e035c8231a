/*
 * Carries out the two halves of a scare, starting its creature and putting up its window. Neither
 * function calls the other: the completion callback handed to StartCreature is what lets a caller
 * show the window once the creature is done.
 */
#include "night/ScareRelease.h"

#include "core/FactoryGameObject.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "night/ModelScream.h"
#include "night/MovePatrol.h"
#include "night/Position.h"
#include "night/Window.h"

namespace hush::ScareRelease {

void StartCreature(const FactoryGameEntity& factory, const std::shared_ptr<ModelScream>& model,
                   engine::SceneObject& parent, const Position& position, const GameEntity::OnComplete& onComplete,
                   engine::Handle<engine::SceneObject> lookAt) {
    const CreatedObject<GameEntity> made = factory.CreateGameEntity<GameEntity>(model->GameEntityTemplate, parent);
    GameEntity* creature = made.Component;
    if (!creature) {
        engine::Scene& scene = parent.GetScene();
        scene.GetEngine().Log().LogWarning("scare '" + model->AssetName() + "': template '" +
                                           model->GameEntityTemplate.Name + "' has no creature; its copy is removed");
        scene.Destroy(made.Copy);
        // Normally the creature makes this call from ReclaimEntity; with no creature it has to be
        // made here.
        if (onComplete) onComplete(*model);
        return;
    }
    // The run can end inside this call, when the creature starts off the mesh, so onComplete may
    // fire before StartCreature returns.
    creature->Initialize(std::make_unique<MovePatrol>(), position.WorldPosition(), position.Direction, model,
                         onComplete, std::move(lookAt));
}

void ShowWindow(const FactoryWindow& factory, const ModelScream& model, engine::SceneObject& parent) {
    if (!model.GameEntityWindowScream) return;
    factory.CreateWindow<Window>(model.GameEntityWindowScream, parent);
}

}  // namespace hush::ScareRelease
