#pragma once

#include <glm/vec2.hpp>

namespace hush::engine {

// One pointer (a finger, or the mouse) as the event system delivers it. Positions are screen pixels from the
// bottom-left corner.
struct PointerEvent {
    int PointerId = 0;
    glm::vec2 Position{0.f};
    // Where the pointer went down; for a down, the same as Position.
    glm::vec2 PressPosition{0.f};
    // Movement since the previous delivered event of this pointer.
    glm::vec2 Delta{0.f};
};

// Components implement these to receive pointer input. The event system finds the receiver by walking from the
// hit UI element up through its parents to the first enabled component that implements the interface; all calls
// come from EventSystem::ProcessPointers at the start of a frame, on the main thread.

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    // The pointer went down over this element (or over a child without a handler of its own).
    virtual void OnPointerDown(const PointerEvent& event) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    // The pointer that went down over this element moved, wherever it is now, until it goes up.
    virtual void OnDrag(const PointerEvent& event) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    // The pointer that went down over this element went up, wherever it is now.
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    // The pointer went down and up over this same element.
    virtual void OnPointerClick(const PointerEvent& event) = 0;
};

}  // namespace hush::engine
