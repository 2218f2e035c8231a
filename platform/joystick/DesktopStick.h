#pragma once

#include <glm/vec2.hpp>

#include "engine/Container.h"
#include "platform/joystick/IJoystick.h"

namespace hush::engine {
class Engine;
class Input;
}  // namespace hush::engine

namespace hush::platform {

class OnScreenJoystick;

// The desktop's walking direction: the on-screen stick while it is off its rest, otherwise the keyboard's two axes
// ("Horizontal" as x, "Vertical" as y), shortened to length 1 on a diagonal.
class DesktopStick final : public IJoystick {
public:
    using Interfaces = engine::Implements<IJoystick>;
    using Inject = engine::Constructor<OnScreenJoystick&, engine::Engine&>;

    DesktopStick(const IJoystick& stick, const engine::Input& input);
    DesktopStick(OnScreenJoystick& stick, engine::Engine& engine);

    [[nodiscard]] glm::vec2 Direction() const override;

private:
    const IJoystick& _stick;
    const engine::Input& _input;
};

// Binds the desktop's stick app-wide: the on-screen control and its view, made at once so that they see the first
// touch, and the IJoystick the player reads (the control, or the two axes while it rests).
void BindDesktopStick(engine::Container& container);

}  // namespace hush::platform
