/*
 * Turns the player's entry into a volume into one scare. OnTriggerEnter filters the body, then
 * OnTriggerPlayer informs the spawner, disables the volume and chooses between a creature and a
 * window alone. The collider's enabled flag is the whole armed state: a release clears it,
 * ActivateTrigger sets it and IsArmed reads it, so there is no second flag to keep in step.
 */
#include "night/TriggerSpawnEntity.h"

#include "core/FactoryGameObject.h"
#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/physics/Collider.h"
#include "night/ScareRelease.h"
#include "night/SpawnerEntity.h"

namespace hush {

void TriggerSpawnEntity::Register(engine::ComponentType& type) {
    type.Field("_parentCanvas", &TriggerSpawnEntity::_parentCanvas);
    type.Field("_collider", &TriggerSpawnEntity::_collider);
    type.Field("_modelScream", &TriggerSpawnEntity::_modelScream);
    // The canvas is not required here; without it ShowWindowScream returns early, while a creature
    // can still be released.
    type.Validate<TriggerSpawnEntity>([](const TriggerSpawnEntity& trigger) {
        if (!trigger._collider) engine::ThrowFieldError("field '_collider' must name the zone's trigger volume");
        if (!trigger._modelScream.ModelScream) engine::ThrowFieldError("field '_modelScream' must name its scare");
    });
    type.Observable<TriggerSpawnEntity>("armed", [](const TriggerSpawnEntity& t) { return t.IsArmed(); });
    type.Method("ActivateTrigger", &TriggerSpawnEntity::ActivateTrigger);
}

void TriggerSpawnEntity::Initialize(FactoryGameEntity& factoryGameEntity, FactoryWindow& factoryWindow,
                                    IPlayerBody& player, SpawnerEntity& spawnerEntity) {
    _factoryGameEntity = &factoryGameEntity;
    _factoryWindow = &factoryWindow;
    _player = &player;
    _spawnerEntity = &spawnerEntity;
}

void TriggerSpawnEntity::OnTriggerEnter(engine::Collider& other) {
    // Only the player releases a scare; a body that is not the player's is ignored.
    if (!other.Object().GetComponent<IPlayerBody>()) return;
    OnTriggerPlayer();
}

void TriggerSpawnEntity::ActivateTrigger() {
    if (engine::Collider* collider = _collider.Get()) collider->SetEnabled(true);
}

bool TriggerSpawnEntity::IsArmed() const {
    const engine::Collider* collider = _collider.Get();
    return collider && collider->Enabled();
}

void TriggerSpawnEntity::OnTriggerPlayer() {
    // Comes before the checks on the model, so the entry is counted and the periodic release put
    // back whatever the scare turns out to be.
    if (_spawnerEntity) {
        _spawnerEntity->IncreaseSpawnEntityAmount();
        _spawnerEntity->IncreaseWaitSpawn();
    }
    if (engine::Collider* collider = _collider.Get()) collider->SetEnabled(false);
    const std::shared_ptr<ModelScream>& model = _modelScream.ModelScream;
    if (!model) return;
    const Position* position = _modelScream.Position.Get();
    // A creature needs the model's flag, a spawn point that still exists and the factory. If one
    // of them is missing, the scare falls back to its window.
    if (model->IsScreamWithEntity && position && _factoryGameEntity) {
        ScareRelease::StartCreature(*_factoryGameEntity, model, Object(), *position,
                                    ScareRelease::Calling(HandleAs<TriggerSpawnEntity>(), &TriggerSpawnEntity::ShowWindowScream),
                                    _player ? _player->Body().GetHandle() : engine::Handle<engine::SceneObject>());
    } else {
        ShowWindowScream(*model);
    }
}

void TriggerSpawnEntity::ShowWindowScream(const ModelScream&) {
    // Looked up at the time of showing, not at release, since on the creature's path this runs as
    // a callback and the canvas may be gone by then.
    engine::SceneObject* canvas = _parentCanvas.Get();
    if (!canvas || !_factoryWindow || !_modelScream.ModelScream) return;
    ScareRelease::ShowWindow(*_factoryWindow, *_modelScream.ModelScream, *canvas);
}

}  // namespace hush
