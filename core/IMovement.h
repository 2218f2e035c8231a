#pragma once

namespace hush {

// Whether the player is walking right now, and the speed bonus a rewarded video buys. The clocks of the game
// (night, scares, survival) advance only while IsMovement() is true.
class IMovement {
public:
    virtual ~IMovement() = default;
    // True when the last movement step read a non-zero stick direction; false before the first step.
    [[nodiscard]] virtual bool IsMovement() const = 0;
    // Both apply the standing camera height, speed and icons, whatever the duck toggle says.
    virtual void ActivateBonusSpeed() = 0;
    virtual void DisableBonusSpeed() = 0;
};

}  // namespace hush
