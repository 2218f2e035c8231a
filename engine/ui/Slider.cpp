/*
 * Keeps a value in step with the pointer, the listeners and the rectangles that show it. A press
 * or drag becomes a fraction of the slider's width, then a value passed to SetValue, which
 * constrains it, moves the visuals and notifies only on a change.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace hush::engine {

void Slider::Register(ComponentType& type) {
    type.Field("MinValue", &Slider::MinValue);
    type.Field("MaxValue", &Slider::MaxValue);
    type.Field("Value", &Slider::_value);
    type.Field("WholeNumbers", &Slider::WholeNumbers);
    type.Field("Interactable", &Slider::Interactable);
    type.Field("FillRect", &Slider::FillRect);
    type.Field("HandleRect", &Slider::HandleRect);
    type.Field("OnValueChanged", &Slider::OnValueChangedCalls);
    type.Observable<Slider>("visible", [](const Slider& slider) { return slider.IsActiveAndEnabled(); });
}

float Slider::Constrain(float value) const {
    // Ordered here because std::clamp needs low not above high, while a reversed slider has
    // MinValue above MaxValue.
    const float low = std::min(MinValue, MaxValue);
    const float high = std::max(MinValue, MaxValue);
    // NaN would stick (no comparison moves it); the low end is the safe reading of a broken input.
    float constrained = std::isnan(value) ? low : std::clamp(value, low, high);
    if (WholeNumbers) constrained = std::round(constrained);
    return constrained;
}

void Slider::SetValue(float value) {
    const float constrained = Constrain(value);
    // Compared with the constrained value that callers see, not the raw stored one, which may lie
    // outside a range changed since.
    if (constrained == GetValue()) return;
    _value = constrained;
    // Value and visuals are updated before the listeners run, so a listener that reads the slider
    // finds the new state.
    UpdateVisuals();
    InvokeAll(OnValueChangedCalls, constrained);
    _onValueChanged.Raise(constrained);
}

float Slider::NormalizedValue() const {
    if (MinValue == MaxValue) return 0.f;
    // Also works reversed: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
    return std::clamp((GetValue() - MinValue) / (MaxValue - MinValue), 0.f, 1.f);
}

// Content may author a value outside the range; the stored value reads back as what the slider shows.
void Slider::Awake() {
    _value = Constrain(_value);
    UpdateVisuals();
}

void Slider::LateUpdate() { UpdateVisuals(); }

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    if (RectTransform* fill = FillRect.Get()) {
        fill->AnchorMin.x = 0.f;
        fill->AnchorMax.x = t;
    }
    if (RectTransform* handle = HandleRect.Get()) {
        // Both anchors meet at t, so the handle moves without stretching.
        handle->AnchorMin.x = t;
        handle->AnchorMax.x = t;
    }
}

void Slider::OnPointerDown(const PointerEvent& event) { SetFromPointer(event); }

void Slider::OnDrag(const PointerEvent& event) { SetFromPointer(event); }

void Slider::SetFromPointer(const PointerEvent& event) {
    // The slider still receives the event while not interactable, so a handler on a parent does
    // not get it instead.
    if (!Interactable) return;
    const RectTransform* rectTransform = GetComponent<RectTransform>();
    if (!rectTransform) return;
    const Rect rect = rectTransform->ScreenRect();
    if (rect.Width <= 0.f) return;
    const float t = std::clamp((event.Position.x - rect.X) / rect.Width, 0.f, 1.f);
    // With X 100, width 200 and a range of 0 to 10, a pointer at 150 gives t 0.25 and value 2.5,
    // which WholeNumbers rounds to 3. A drag past either edge holds that end's value.
    SetValue(MinValue + t * (MaxValue - MinValue));
}

}  // namespace hush::engine
