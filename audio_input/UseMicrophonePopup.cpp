/*
 * Ties the OK button's click to the time the popup is enabled: OnEnable subscribes HandleOk, and
 * OnDisable drops the subscription.
 */
#include "audio_input/UseMicrophonePopup.h"

#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"

namespace hush {

void UseMicrophonePopup::Register(engine::ComponentType& type) { type.Field("_okButton", &UseMicrophonePopup::_okButton); }

void UseMicrophonePopup::Show() { Object().SetActive(true); }

void UseMicrophonePopup::HandleOk() {
    // Null until Initialize has run; OK then only closes the popup.
    if (_microphoneLoudnessInfo) _microphoneLoudnessInfo->TryStartMicrophone();
    Object().SetActive(false);
}

void UseMicrophonePopup::OnEnable() {
    if (engine::Button* button = _okButton.Get()) _okClicked = button->OnClick.Subscribe([this] { HandleOk(); });
}

void UseMicrophonePopup::OnDisable() { _okClicked.Reset(); }

}  // namespace hush
