#pragma once

#include <glm/vec2.hpp>

namespace hush::platform {

// A source of the player's walking direction: x to the right, y forward.
class IJoystick {
public:
    virtual ~IJoystick() = default;
    // Length at most 1; exactly (0, 0) at rest.
    [[nodiscard]] virtual glm::vec2 Direction() const = 0;
};

}  // namespace hush::platform
