#include "levels/ButtonHint.h"

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace hush {

namespace {

void Show(const engine::Handle<engine::SceneObject>& object, bool shown) {
    if (engine::SceneObject* target = object.Get()) target->SetActive(shown);
}

}  // namespace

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
    Show(Hint, true);
    Show(Arrow, false);
    if (engine::Image* picture = img.Get()) picture->SetEnabled(true);
    if (engine::Button* button = btn.Get()) button->Interactable = true;
}

void ButtonHint::ShowArrow() {
    Show(Hint, false);
    Show(Arrow, true);
    if (engine::Image* picture = img.Get()) picture->SetEnabled(false);
    if (engine::Button* button = btn.Get()) button->Interactable = true;
}

void ButtonHint::Hide() {
    Show(Hint, false);
    Show(Arrow, false);
}

}  // namespace hush
