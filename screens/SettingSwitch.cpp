/*
 * Flips a setting on each press and shows on the label what the derived switch then reports.
 */
#include "screens/SettingSwitch.h"

namespace hush {

void SettingSwitch::Listen() {
    if (engine::Button* button = _button.Get()) _clicked = button->OnClick.Subscribe(this, &SettingSwitch::Toggle);
}

void SettingSwitch::Start() { ShowState(); }

void SettingSwitch::Toggle() {
    if (!HasSetting()) return;
    SetOn(!IsOn());
    // Read back through IsOn, so the label follows the setting itself.
    ShowState();
}

void SettingSwitch::ShowState() {
    engine::Text* label = _label.Get();
    if (!label || !HasSetting()) return;
    label->SetText(IsOn() ? _onText : _offText);
}

}  // namespace hush
