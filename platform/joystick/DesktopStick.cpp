/*
 * Answers every direction query by polling two sources in a fixed order, the wrapped joystick and
 * then the input axes, and caches nothing between calls.
 */
#include "platform/joystick/DesktopStick.h"

#include <glm/geometric.hpp>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "platform/joystick/OnScreenJoystick.h"
#include "platform/joystick/OnScreenJoystickView.h"

namespace hush::platform {

DesktopStick::DesktopStick(const IJoystick& stick, const engine::Input& input) : _stick(stick), _input(input) {}

DesktopStick::DesktopStick(OnScreenJoystick& stick, engine::Engine& engine)
    : DesktopStick(static_cast<const IJoystick&>(stick), engine.GetInput()) {}

glm::vec2 DesktopStick::Direction() const {
    const glm::vec2 stick = _stick.Direction();
    // An exact comparison is enough here, because a joystick at rest returns exactly (0, 0).
    if (stick != glm::vec2(0.f)) return stick;
    const glm::vec2 axes(_input.GetAxis("Horizontal"), _input.GetAxis("Vertical"));
    const float length = glm::length(axes);
    // Axes of (1, 1) have length 1.41 and become about (0.71, 0.71); (0.5, 0) passes unchanged,
    // and a zero length is never divided by.
    return length > 1.f ? axes / length : axes;
}

void BindDesktopStick(engine::Container& container) {
    container.Bind<OnScreenJoystick>().FromNew().NonLazy();
    container.Bind<OnScreenJoystickView>().FromNew().NonLazy();
    container.BindInterfacesTo<DesktopStick>().FromNew();
}

}  // namespace hush::platform
