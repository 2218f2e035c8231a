/*
 * Holds the template that registers a switch's handles and its on state under the derived type.
 */
#pragma once

#include "engine/ComponentRegistry.h"
#include "screens/SettingSwitch.h"

namespace hush {

template <class T>
void SettingSwitch::RegisterSwitch(engine::ComponentType& type) {
    type.Field("_button", &T::_button);
    type.Field("_label", &T::_label);
    // HasSetting comes first because IsOn may follow a pointer that is still null.
    type.Observable<T>("On", [](const T& toggle) { return toggle.HasSetting() && toggle.IsOn(); });
}

}  // namespace hush
