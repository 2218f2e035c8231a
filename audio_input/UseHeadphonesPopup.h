#pragma once

#include "audio_input/SessionFlags.h"
#include "core/IPopup.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// The headphones advice: shown at each start of the game scene until the player has closed it once in this run
// of the app.
class UseHeadphonesPopup final : public engine::Component, public IPopup {
public:
    static void Register(engine::ComponentType& type);

    engine::Handle<engine::Button> _okButton;

    // The run's flag, kept app-wide so that it survives reloads of the game scene.
    void Initialize(HeadphonesSessionFlag& session) { _session = &session; }
    void Show() override;
    void Hide();

    void Start() override;

private:
    [[nodiscard]] bool WasShownInThisSession() const { return _session && _session->WasShownInThisSession; }

    HeadphonesSessionFlag* _session = nullptr;
    engine::Subscription _okClicked;
};

}  // namespace hush
