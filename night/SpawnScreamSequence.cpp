/*
 * Releases the authored scares one by one in list order and starts over after the last. Initialize
 * supplies the factories and the pause provider; OnSpawn then takes the entry at _sequenceValue
 * and either starts its creature or goes straight to the window. With a creature,
 * SpawnScreamWindow runs as the completion callback, so a pause counts at the end of the run and
 * not at the release.
 */
#include "night/SpawnScreamSequence.h"

#include "core/FactoryGameObject.h"
#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "night/ScareRelease.h"

namespace hush {

void SpawnScreamSequence::Register(engine::ComponentType& type) {
    type.Field("_modelsScreamSequence", &SpawnScreamSequence::_modelsScreamSequence);
    type.Field("_parentToWindow", &SpawnScreamSequence::_parentToWindow);
    type.Field("_lookAt", &SpawnScreamSequence::_lookAt);
    type.Validate<SpawnScreamSequence>([](const SpawnScreamSequence& sequence) {
        if (sequence._modelsScreamSequence.empty())
            engine::ThrowFieldError("field '_modelsScreamSequence' is empty: the night's releases need at least one scare");
    });
    type.Observable<SpawnScreamSequence>("_sequenceValue", [](const SpawnScreamSequence& s) { return s._sequenceValue; });
}

void SpawnScreamSequence::Initialize(FactoryGameEntity& factoryGameEntity, FactoryWindow& factoryWindow,
                                     IPauseProvider& pauseProvider) {
    _factoryGameEntity = &factoryGameEntity;
    _factoryWindow = &factoryWindow;
    _pauseProvider = &pauseProvider;
}

void SpawnScreamSequence::OnSpawn() {
    engine::DebugLog& log = GetEngine().Log();
    log.Log("OnSpawn");
    if (_modelsScreamSequence.empty()) return;
    // The wrap is done here and not at the increment: after the last of three scares the value
    // reads 3 until the next release sets it to 0.
    if (_sequenceValue > static_cast<int>(_modelsScreamSequence.size()) - 1) _sequenceValue = 0;
    const ModelScremWithPosition& entry = _modelsScreamSequence[static_cast<std::size_t>(_sequenceValue)];
    const std::shared_ptr<ModelScream> model = entry.ModelScream;
    const Position* position = entry.Position.Get();
    if (model->IsScreamWithEntity && position && _factoryGameEntity) {
        ScareRelease::StartCreature(
            *_factoryGameEntity, model, position->Object(), *position,
            ScareRelease::Calling(HandleAs<SpawnScreamSequence>(), &SpawnScreamSequence::SpawnScreamWindow), _lookAt);
    } else {
        SpawnScreamWindow(*model);
    }
    // Advances even if a pause kept the window from showing, so that scare is not tried again
    // until the list comes round.
    ++_sequenceValue;
}

void SpawnScreamSequence::SpawnScreamWindow(const ModelScream& currentScreamModel) {
    if (!currentScreamModel.IsScreamWithWindow || (_pauseProvider && _pauseProvider->IsPause())) return;
    engine::RectTransform* parent = _parentToWindow.Get();
    if (!parent || !_factoryWindow) return;
    ScareRelease::ShowWindow(*_factoryWindow, currentScreamModel, parent->Object());
}

}  // namespace hush
