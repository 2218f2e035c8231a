#pragma once

#include "audio_input/SessionFlags.h"
#include "core/IPopup.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/audio/AudioSystem.h"
#include "engine/microphone/Microphone.h"
#include "engine/ui/Button.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// The headphones advice: shown at each start of the game scene until the player has closed it once in this run
// of the app. Its first showing in a run sets the sound for speakers (the echo canceller on, no HRTF); the
// answer "I use headphones" sets it for headphones (HRTF on, the canceller off) for the rest of the run. The
// engine keeps both across reloads of the game scene.
class UseHeadphonesPopup final : public engine::Component, public IPopup {
public:
    static void Register(engine::ComponentType& type);

    engine::Handle<engine::Button> _okButton;
    engine::Handle<engine::Button> _headphonesButton;

    // The run's flag, kept app-wide so that it survives reloads of the game scene; the engine's sound output
    // and microphone, whose switches the answer sets.
    void Initialize(HeadphonesSessionFlag& session, engine::AudioSystem& audio, engine::Microphone& microphone);
    void Show() override;
    void Hide();
    // The answer "I use headphones"; then the popup closes.
    void UseHeadphones();

    void Start() override;

private:
    [[nodiscard]] bool WasShownInThisSession() const { return _session && _session->WasShownInThisSession; }

    HeadphonesSessionFlag* _session = nullptr;
    engine::AudioSystem* _audio = nullptr;
    engine::Microphone* _microphone = nullptr;
    engine::Subscription _okClicked;
    engine::Subscription _headphonesClicked;
};

}  // namespace hush
