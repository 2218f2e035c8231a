#pragma once

#include <vector>

#include "core/IPauseProvider.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "night/ModelScremWithPosition.h"

namespace hush::engine {
class ComponentType;
class RectTransform;
class SceneObject;
}  // namespace hush::engine

namespace hush {

class FactoryGameEntity;
class FactoryWindow;

// The authored order of the night's scares: each OnSpawn releases the next entry, from the first again after the
// last. The list must hold at least one entry (content with none is refused at load).
class SpawnScreamSequence final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    void Initialize(FactoryGameEntity& factoryGameEntity, FactoryWindow& factoryWindow, IPauseProvider& pauseProvider);

    // "OnSpawn", then the entry at the current index: its creature (under the entry's spawn point, the window on
    // completion) or straight away its window.
    void OnSpawn();
    // The model's window under `_parentToWindow`, if the model asks for one and the game is not paused.
    void SpawnScreamWindow(const ModelScream& currentScreamModel);

    [[nodiscard]] int SequenceValue() const { return _sequenceValue; }

    std::vector<ModelScremWithPosition> _modelsScreamSequence;
    engine::Handle<engine::RectTransform> _parentToWindow;
    // What a standing creature of the sequence stares at; the game scene names the player's camera.
    engine::Handle<engine::SceneObject> _lookAt;

private:
    FactoryGameEntity* _factoryGameEntity = nullptr;
    FactoryWindow* _factoryWindow = nullptr;
    IPauseProvider* _pauseProvider = nullptr;
    int _sequenceValue = 0;
};

}  // namespace hush
