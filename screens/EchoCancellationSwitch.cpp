#include "screens/EchoCancellationSwitch.h"

#include "engine/ComponentRegistry.h"
#include "engine/microphone/Microphone.h"

namespace hush {

void EchoCancellationSwitch::Register(engine::ComponentType& type) {
    type.Field("_button", &EchoCancellationSwitch::_button);
    type.Field("_label", &EchoCancellationSwitch::_label);
    type.Observable<EchoCancellationSwitch>("On", [](const EchoCancellationSwitch& toggle) {
        return toggle._microphone && toggle._microphone->IsEchoCancellationOn();
    });
}

void EchoCancellationSwitch::Initialize(engine::Microphone& microphone) {
    _microphone = &microphone;
    if (engine::Button* button = _button.Get())
        _clicked = button->OnClick.Subscribe(this, &EchoCancellationSwitch::Toggle);
}

// The headphones popup may set the canceller in its own start: the label is read after every start of the scene.
void EchoCancellationSwitch::Start() { ShowState(); }

void EchoCancellationSwitch::Toggle() {
    if (!_microphone) return;
    _microphone->SetEchoCancellation(!_microphone->IsEchoCancellationOn());
    ShowState();
}

void EchoCancellationSwitch::ShowState() {
    engine::Text* label = _label.Get();
    if (!label || !_microphone) return;
    label->SetText(_microphone->IsEchoCancellationOn() ? OnText : OffText);
}

}  // namespace hush
