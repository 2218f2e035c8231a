#include "engine/ui/Button.h"

#include "engine/ComponentRegistry.h"

namespace hush::engine {

void Button::Register(ComponentType& type) {
    type.Field("Interactable", &Button::Interactable);
    type.Observable<Button>("visible", [](const Button& button) { return button.IsActiveAndEnabled(); });
}

void Button::Press() {
    if (Interactable && IsActiveAndEnabled()) OnClick.Raise();
}

void Button::OnPointerClick(const PointerEvent& /*event*/) { Press(); }

}  // namespace hush::engine
