/*
 * Funnels both a delivered click and a script's request through Press, which runs the
 * content-wired calls before raising the event for code subscribers.
 */
#include "engine/ui/Button.h"

#include "engine/ComponentRegistry.h"

namespace hush::engine {

void Button::Register(ComponentType& type) {
    type.Field("Interactable", &Button::Interactable);
    type.Field("OnClick", &Button::OnClickCalls);
    type.Validate<Button>([](const Button& button) {
        // A click carries no value, so wiring that expects one is refused during validation.
        for (const PersistentCall& call : button.OnClickCalls) {
            if (call.TakesEventValue()) {
                ThrowFieldError("field 'OnClick': " + call.ComponentName + "." + call.MethodName + " needs an argument (" +
                                CallArgumentKindName(call.Method->Kind) + "); a click has no value to give it");
            }
        }
    });
    type.Observable<Button>("visible", [](const Button& button) { return button.IsActiveAndEnabled(); });
}

void Button::Press() {
    // Tested once, so a wired call that disables the button does not stop this press from reaching
    // the subscribers.
    if (!Interactable || !IsActiveAndEnabled()) return;
    InvokeAll(OnClickCalls);
    _onClick.Raise();
}

void Button::OnPointerClick(const PointerEvent& /*event*/) { Press(); }

}  // namespace hush::engine
