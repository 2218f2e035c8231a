/*
 * Declares the component that joins one button to the settings window, which it points to but does
 * not own.
 */
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"
#include "screens/SettingWindow.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// The settings button: opens the settings window at any time.
class Setting final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    engine::Handle<engine::Button> _buttonSetting;

    void Initialize(SettingWindow& settingWindow);
    void OnClickButtonSetting();

    void OnDestroy() override;

private:
    SettingWindow* _settingWindow = nullptr;
    // Set in Initialize and reset in OnDestroy, so that no press reaches a destroyed component.
    engine::Subscription _settingClicked;
};

}  // namespace hush
