/*
 * Shows the headphones advice at scene start unless the session flag says it was already closed,
 * and sets that flag when the OK button hides it.
 */
#include "audio_input/UseHeadphonesPopup.h"

#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"

namespace hush {

void UseHeadphonesPopup::Register(engine::ComponentType& type) {
    type.Field("_okButton", &UseHeadphonesPopup::_okButton);
    type.Observable<UseHeadphonesPopup>("WasShownInThisSession",
                                        [](const UseHeadphonesPopup& popup) { return popup.WasShownInThisSession(); });
}

void UseHeadphonesPopup::Start() {
    if (WasShownInThisSession()) {
        Object().SetActive(false);
        return;
    }
    Show();
}

void UseHeadphonesPopup::Show() {
    Object().SetActive(true);
    if (engine::Button* button = _okButton.Get())
        _okClicked = button->OnClick.Subscribe(this, &UseHeadphonesPopup::Hide);
}

void UseHeadphonesPopup::Hide() {
    _okClicked.Reset();
    Object().SetActive(false);
    // Set on closing, not on showing, so a scene reloaded with the popup still open shows it
    // again.
    if (_session) _session->WasShownInThisSession = true;
}

}  // namespace hush
