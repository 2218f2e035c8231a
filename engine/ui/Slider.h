#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/PersistentCall.h"
#include "engine/ui/PointerEvent.h"

namespace hush::engine {

class ComponentType;
class RectTransform;

// A horizontal value from MinValue at its rectangle's left edge to MaxValue at its right edge. A press or a drag
// over its rectangle (its object's RectTransform) sets the value from the pointer's x.
//
// What shows the value are two optional rectangles inside it: the fill, stretched from the left edge to the
// value's place, and the handle, centred on it. The slider sets their horizontal anchors whenever its value may
// have changed and at every frame's end (its range can be changed by code), so they follow whatever moves it.
class Slider final : public Component, public IPointerDownHandler, public IDragHandler {
public:
    static void Register(ComponentType& type);

    // MinValue above MaxValue runs the slider from right to left.
    float MinValue = 0.f;
    float MaxValue = 1.f;
    // Rounds the value to whole numbers (half away from zero).
    bool WholeNumbers = false;
    bool Interactable = true;
    // The rectangles that show the value; either may be empty.
    Handle<RectTransform> FillRect;
    Handle<RectTransform> HandleRect;

    // Raised with the new value, only when a change of value actually changes it.
    Sink<float> OnValueChanged{_onValueChanged};
    // Content's wiring of a change ("OnValueChanged" in content): a call without an argument gets the new value.
    std::vector<PersistentCall> OnValueChangedCalls;

    // Always inside the range (and whole if asked), even after the range itself was changed.
    [[nodiscard]] float GetValue() const { return Constrain(_value); }
    void SetValue(float value);
    // For showing a stored setting: moves the slider without telling the listeners.
    void SetValueWithoutNotify(float value) {
        _value = Constrain(value);
        UpdateVisuals();
    }
    // 0 at MinValue, 1 at MaxValue; 0 when the range is empty.
    [[nodiscard]] float NormalizedValue() const;

    void Awake() override;
    void LateUpdate() override;
    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;

private:
    Event<float> _onValueChanged;
    [[nodiscard]] float Constrain(float value) const;
    void UpdateVisuals();
    void SetFromPointer(const PointerEvent& event);

    float _value = 0.f;
};

}  // namespace hush::engine
