/*
 * Turns presses of the settings button into calls that open the settings window, from Initialize
 * until OnDestroy.
 */
#include "screens/Setting.h"

#include "engine/ComponentRegistry.h"

namespace hush {

void Setting::Register(engine::ComponentType& type) { type.Field("_buttonSetting", &Setting::_buttonSetting); }

void Setting::Initialize(SettingWindow& settingWindow) {
    _settingWindow = &settingWindow;
    // An empty handle leaves the component without a subscription, and nothing else here depends
    // on one.
    if (engine::Button* button = _buttonSetting.Get()) _settingClicked = button->OnClick.Subscribe(this, &Setting::OnClickButtonSetting);
}

void Setting::OnClickButtonSetting() {
    if (_settingWindow) _settingWindow->EnableView();
}

void Setting::OnDestroy() {
    _settingClicked.Reset();
}

}  // namespace hush
