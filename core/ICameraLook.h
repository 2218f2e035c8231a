#pragma once

namespace hush {

// What the level mode asks of the player's touch look: re-read its sensitivity from the look-speed control when the
// settings menu closes, and face the way the body faces when the player is put back at a location's start.
class ICameraLook {
public:
    virtual ~ICameraLook() = default;
    // sensitivity <- the look-speed control's value x 0.75.
    virtual void ApplySettings() = 0;
    // Forgets the pitch and yaw the look eases towards (and the finger's last movement), so a body and camera turned
    // back to their start stay there instead of easing back to where the player last looked.
    virtual void ResetLook() = 0;
};

}  // namespace hush
