/*
 * Switches a hint button between its looks through its two objects, the picture's enabled flag and
 * the button's Interactable flag. Each look sets both Hint and Arrow, so these two never depend on
 * the look before.
 */
#include "levels/ButtonHint.h"

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace hush {

void ButtonHint::Register(engine::ComponentType& type) {
    type.Field("btn", &ButtonHint::btn);
    type.Field("img", &ButtonHint::img);
    type.Field("Hint", &ButtonHint::Hint);
    type.Field("Arrow", &ButtonHint::Arrow);
    type.Method("ResetUI", &ButtonHint::ResetUI);
    type.Method("ShowArrow", &ButtonHint::ShowArrow);
    type.Method("Hide", &ButtonHint::Hide);
}

void ButtonHint::Start() { ResetUI(); }

void ButtonHint::ResetUI() {
    GetEngine().Log().Log("ResetUI");
    engine::SetShown(Hint, true);
    engine::SetShown(Arrow, false);
    // Each handle is checked by itself, so an empty picture does not keep the button from being
    // made interactable.
    if (engine::Image* picture = img.Get()) picture->SetEnabled(true);
    if (engine::Button* button = btn.Get()) button->Interactable = true;
}

void ButtonHint::ShowArrow() {
    engine::SetShown(Hint, false);
    engine::SetShown(Arrow, true);
    if (engine::Image* picture = img.Get()) picture->SetEnabled(false);
    if (engine::Button* button = btn.Get()) button->Interactable = true;
}

// After ShowArrow the picture is still off here; ResetUI turns it back on.
void ButtonHint::Hide() {
    engine::SetShown(Hint, false);
    engine::SetShown(Arrow, false);
}

}  // namespace hush
