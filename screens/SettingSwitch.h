#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// An on/off setting of the settings window: each press of its button turns it over, and its label says which it
// is now (read again after every start of the scene, since another component may set it in its own start).
class SettingSwitch : public engine::Component {
public:
    engine::Handle<engine::Button> _button;
    engine::Handle<engine::Text> _label;

    void Toggle();
    void Start() override;

protected:
    SettingSwitch(const char* onText, const char* offText) : _onText(onText), _offText(offText) {}

    // The button and the label, for the registration of each switch.
    template <class T>
    static void RegisterSwitch(engine::ComponentType& type);
    // From the switch's Initialize, once what it sets is known.
    void Listen();

    // Whether what it sets is there to be set.
    [[nodiscard]] virtual bool HasSetting() const = 0;
    [[nodiscard]] virtual bool IsOn() const = 0;
    virtual void SetOn(bool on) = 0;

private:
    void ShowState();

    const char* _onText;
    const char* _offText;
    engine::Subscription _clicked;
};

}  // namespace hush
