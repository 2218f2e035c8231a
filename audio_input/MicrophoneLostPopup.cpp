/*
 * Shows a popup and holds the game's pause from the loss of the microphone until the player
 * presses Continue. The loss takes the hold and hides the button; the return only changes the
 * message and reveals the button, so the game never resumes by itself.
 */
#include "audio_input/MicrophoneLostPopup.h"

#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"

namespace hush {

void MicrophoneLostPopup::Register(engine::ComponentType& type) {
    type.Field("_message", &MicrophoneLostPopup::_message);
    type.Field("_continueButton", &MicrophoneLostPopup::_continueButton);
    // _pause is null until Initialize has run, and the popup then reads as not holding.
    type.Observable<MicrophoneLostPopup>(
        "IsHolding", [](const MicrophoneLostPopup& popup) { return popup._pause && popup._pause->IsHeld(); });
}

void MicrophoneLostPopup::Initialize(MicrophoneLoudnessInfo& microphoneLoudnessInfo, Pause& pause) {
    _pause = &pause;
    // Subscribed here and not on enabling, because the object is switched off below and must still
    // hear the loss that switches it on.
    _lost = microphoneLoudnessInfo.OnMicrophoneLost.Subscribe(this, &MicrophoneLostPopup::OnMicrophoneLost);
    _back = microphoneLoudnessInfo.OnMicrophoneBack.Subscribe(this, &MicrophoneLostPopup::OnMicrophoneBack);
    if (engine::Button* button = _continueButton.Get()) {
        _continueClicked = button->OnClick.Subscribe(this, &MicrophoneLostPopup::Continue);
    }
    ShowContinue(false);
    Object().SetActive(false);
}

void MicrophoneLostPopup::OnMicrophoneLost() {
    _pause->Hold();
    if (engine::Text* message = _message.Get()) message->SetText(LostText);
    // A second loss may come before Continue was pressed, with the button still showing from the
    // last return.
    ShowContinue(false);
    Object().SetActive(true);
}

void MicrophoneLostPopup::OnMicrophoneBack() {
    if (engine::Text* message = _message.Get()) message->SetText(BackText);
    ShowContinue(true);
}

void MicrophoneLostPopup::Continue() {
    Object().SetActive(false);
    _pause->Release();
}

void MicrophoneLostPopup::ShowContinue(bool shown) const {
    if (engine::Button* button = _continueButton.Get()) button->Object().SetActive(shown);
}

}  // namespace hush
