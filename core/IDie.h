#pragma once

namespace hush {

// A mortal: something that dies when a game is lost and comes back with an extra life.
class IDie {
public:
    virtual ~IDie() = default;
    // The game was lost: stop and show death.
    virtual void Die() = 0;
    // The loss was undone: come back to life.
    virtual void ExtraLife() = 0;
};

// Carried by the components that stand still while the game is paused. Nothing asks for it.
class IPause {
public:
    virtual ~IPause() = default;
};

}  // namespace hush
