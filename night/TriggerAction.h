#pragma once

#include "core/IPlayerBody.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace hush::engine {
class AudioSource;
class Collider;
class ComponentType;
}  // namespace hush::engine

namespace hush {

class ButtonAction;
class TriggerSpawnEntity;

// An action zone: while something stands in its volume the action button is shown and set to this zone; the
// press arms the zone's scare trigger, hides the button, plays the zone's sound and removes the zone.
class TriggerAction final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    void Initialize(IPlayerBody& player);

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    void ActivateButton();
    void DisableButton();
    void OnClickButton();

    engine::Handle<engine::AudioSource> _audioSource;
    engine::Handle<TriggerSpawnEntity> _triggerSpawnEntity;
    engine::Handle<ButtonAction> _actionButton;

private:
    IPlayerBody* _player = nullptr;
    float _minDistance = 2.f;
};

}  // namespace hush
