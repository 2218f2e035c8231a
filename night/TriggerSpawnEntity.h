#pragma once

#include "core/IPlayerBody.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "night/ModelScremWithPosition.h"

namespace hush::engine {
class Collider;
class ComponentType;
class SceneObject;
}  // namespace hush::engine

namespace hush {

class FactoryGameEntity;
class FactoryWindow;
class SpawnerEntity;

// A scare zone of the level: the player walking into its volume releases its scare once, by day or night, paused
// or not; the volume is then disabled (spent) until ActivateTrigger arms it again. Each release counts, and puts
// back a periodic release due within 5 s.
class TriggerSpawnEntity final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    void Initialize(FactoryGameEntity& factoryGameEntity, FactoryWindow& factoryWindow, IPlayerBody& player,
                    SpawnerEntity& spawnerEntity);

    void OnTriggerEnter(engine::Collider& other) override;

    // Enables the volume: the zone is armed.
    void ActivateTrigger();
    void OnTriggerPlayer();
    // Shows this trigger's own window (the argument is not consulted), whatever IsScreamWithWindow says.
    void ShowWindowScream(const ModelScream& modelScream);

    [[nodiscard]] bool IsArmed() const;

    engine::Handle<engine::SceneObject> _parentCanvas;
    engine::Handle<engine::Collider> _collider;
    ModelScremWithPosition _modelScream;

private:
    FactoryGameEntity* _factoryGameEntity = nullptr;
    FactoryWindow* _factoryWindow = nullptr;
    IPlayerBody* _player = nullptr;
    SpawnerEntity* _spawnerEntity = nullptr;
};

}  // namespace hush
