#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/PersistentCall.h"
#include "engine/ui/PointerEvent.h"

namespace hush::engine {

class ComponentType;

// Raises OnClick when a pointer goes down and then up over it. Its rectangle is that of the Image (or other
// raycast target) on its object or its children; a press there reaches the button even while it is not
// interactable, so nothing under it reacts.
class Button final : public Component, public IPointerClickHandler {
public:
    static void Register(ComponentType& type);

    bool Interactable = true;

    Sink<> OnClick{_onClick};
    // Content's wiring of the click ("OnClick" in content): run before the code's subscribers, in order.
    std::vector<PersistentCall> OnClickCalls;

    // Clicks a script or a test asks for; does what a real click would (nothing while not interactable).
    void Press();

    void OnPointerClick(const PointerEvent& event) override;

private:
    Event<> _onClick;
};

}  // namespace hush::engine
