#pragma once

#include "audio_input/MicrophoneLoudnessInfo.h"
#include "core/IPopup.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// Asks the player for the microphone when the settings window's complete button finds no permission; OK runs the
// permission-aware start and closes the popup whatever came of it.
class UseMicrophonePopup final : public engine::Component, public IPopup {
public:
    static void Register(engine::ComponentType& type);

    engine::Handle<engine::Button> _okButton;

    void Initialize(MicrophoneLoudnessInfo& loudnessInfo) { _microphoneLoudnessInfo = &loudnessInfo; }
    void Show() override;
    void HandleOk();

    void OnEnable() override;
    void OnDisable() override;

private:
    MicrophoneLoudnessInfo* _microphoneLoudnessInfo = nullptr;
    engine::Subscription _okClicked;
};

}  // namespace hush
