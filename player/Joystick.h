#pragma once

#include <glm/vec2.hpp>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/PointerEvent.h"

namespace hush::engine {
class ComponentType;
class Image;
}  // namespace hush::engine

namespace hush {

// A small stick control of the game's own, on a UI image (the background) whose first child's image is the knob.
// A press or drag sets the direction from the pointer's offset from the background's pivot over the background's
// size, shortened to length 1; the knob follows at half the background's size per unit. Letting go returns both
// to zero. It stands alone: the player reads the platform's on-screen stick, not this one.
class Joystick final : public engine::Component,
                       public engine::IPointerDownHandler,
                       public engine::IDragHandler,
                       public engine::IPointerUpHandler {
public:
    static void Register(engine::ComponentType& type);

    // Logs "dir: (x, y)" with two decimals, and returns the direction.
    glm::vec2 GetDirection();

    void Start() override;
    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent& event) override;

private:
    void PlaceKnob(glm::vec2 offset) const;

    engine::Handle<engine::Image> joystickBg;
    engine::Handle<engine::Image> joystick;
    glm::vec2 direction{0.f};
};

}  // namespace hush
