/*
 * Ties a trigger volume to an on-screen button: entry shows the button and hands it a callback,
 * exit hides it, and a press runs OnClickButton, which ends by destroying the zone's object. A
 * zone is therefore good for one press. The button, the scare trigger and the sound are looked up
 * through their handles at each use, and one that is gone is skipped.
 */
#include "night/TriggerAction.h"

#include "engine/ComponentRegistry.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"
#include "night/ButtonAction.h"
#include "night/TriggerSpawnEntity.h"

namespace hush {

void TriggerAction::Register(engine::ComponentType& type) {
    type.Field("_audioSource", &TriggerAction::_audioSource);
    type.Field("_triggerSpawnEntity", &TriggerAction::_triggerSpawnEntity);
    // The name older scene data gives the same reference.
    type.Field("_trigger", &TriggerAction::_triggerSpawnEntity);
    type.Field("_actionButton", &TriggerAction::_actionButton);
    type.Field("_minDistance", &TriggerAction::_minDistance).Range(0, 100);
    // The sound is not checked here, so a zone may go without one.
    type.Validate<TriggerAction>([](const TriggerAction& action) {
        if (!action._triggerSpawnEntity)
            engine::ThrowFieldError("field '_triggerSpawnEntity' must name the scare trigger the zone arms");
        if (!action._actionButton) engine::ThrowFieldError("field '_actionButton' must name the action button");
    });
}

void TriggerAction::Initialize(IPlayerBody& player) { _player = &player; }

void TriggerAction::OnTriggerEnter(engine::Collider&) { ActivateButton(); }

void TriggerAction::OnTriggerExit(engine::Collider&) { DisableButton(); }

void TriggerAction::ActivateButton() {
    ButtonAction* button = _actionButton.Get();
    if (!button) return;
    // Only the showing is conditional: the callback is handed over on each entry, even when
    // another zone already has the button up.
    if (!button->Object().ActiveSelf()) button->Object().SetActive(true);
    // Through a handle: the button outlives the zone that set it.
    const engine::Handle<TriggerAction> self = HandleAs<TriggerAction>();
    button->SetCurrentAction([self] {
        if (TriggerAction* zone = self.Get()) zone->OnClickButton();
    });
}

void TriggerAction::DisableButton() {
    ButtonAction* button = _actionButton.Get();
    if (button && button->Object().ActiveSelf()) button->Object().SetActive(false);
}

void TriggerAction::OnClickButton() {
    if (TriggerSpawnEntity* trigger = _triggerSpawnEntity.Get()) trigger->ActivateTrigger();
    DisableButton();
    if (engine::AudioSource* sound = _audioSource.Get()) sound->Play();
    // Last, because the steps above still read this component's handles.
    GetScene().Destroy(Object());
}

}  // namespace hush
