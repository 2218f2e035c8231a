/*
 * Connects a UI button's click to a stored, replaceable action, listening only between OnEnable
 * and OnDisable, while the action itself survives a disable.
 */
#include "night/ButtonAction.h"

#include "engine/ComponentRegistry.h"
#include "engine/ui/Button.h"

namespace hush {

void ButtonAction::Register(engine::ComponentType& type) {
    type.Field("_button", &ButtonAction::_button);
    type.Observable<ButtonAction>("hasAction", [](const ButtonAction& b) { return static_cast<bool>(b._onClick); });
}

void ButtonAction::SetCurrentAction(std::function<void()> onClick) { _onClick = std::move(onClick); }

void ButtonAction::OnEnable() {
    // With no button to be had nothing is subscribed, and clicks have no effect until a later
    // OnEnable finds one.
    if (engine::Button* button = _button.Get()) _clicked = button->OnClick.Subscribe(this, &ButtonAction::OnClick);
}

void ButtonAction::OnDisable() { _clicked.Reset(); }

void ButtonAction::OnClick() {
    // A copy: the action may replace itself or destroy its zone.
    const std::function<void()> action = _onClick;
    if (action) action();
}

}  // namespace hush
