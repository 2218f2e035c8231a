#include "audio_input/UseHeadphonesPopup.h"

#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioSystem.h"
#include "engine/microphone/Microphone.h"

namespace hush {

void UseHeadphonesPopup::Register(engine::ComponentType& type) {
    type.Field("_okButton", &UseHeadphonesPopup::_okButton);
    type.Field("_headphonesButton", &UseHeadphonesPopup::_headphonesButton);
    type.Observable<UseHeadphonesPopup>("WasShownInThisSession",
                                        [](const UseHeadphonesPopup& popup) { return popup.WasShownInThisSession(); });
    type.Observable<UseHeadphonesPopup>("UsesHeadphones", [](const UseHeadphonesPopup& popup) {
        return popup._session && popup._session->UsesHeadphones;
    });
}

void UseHeadphonesPopup::Initialize(HeadphonesSessionFlag& session, engine::AudioSystem& audio,
                                    engine::Microphone& microphone) {
    _session = &session;
    _audio = &audio;
    _microphone = &microphone;
}

void UseHeadphonesPopup::Start() {
    if (WasShownInThisSession()) {
        Object().SetActive(false);
        return;
    }
    // Until the player says otherwise the game's sound comes from speakers, and the microphone hears it.
    if (_microphone) _microphone->SetEchoCancellation(true);
    if (_audio) _audio->SetHrtf(false);
    Show();
}

void UseHeadphonesPopup::Show() {
    Object().SetActive(true);
    if (engine::Button* button = _okButton.Get()) _okClicked = button->OnClick.Subscribe(this, &UseHeadphonesPopup::Hide);
    if (engine::Button* button = _headphonesButton.Get()) {
        _headphonesClicked = button->OnClick.Subscribe(this, &UseHeadphonesPopup::UseHeadphones);
    }
}

void UseHeadphonesPopup::UseHeadphones() {
    if (_session) _session->UsesHeadphones = true;
    if (_audio) _audio->SetHrtf(true);
    if (_microphone) _microphone->SetEchoCancellation(false);
    Hide();
}

void UseHeadphonesPopup::Hide() {
    _okClicked.Reset();
    _headphonesClicked.Reset();
    Object().SetActive(false);
    if (_session) _session->WasShownInThisSession = true;
}

}  // namespace hush
