#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/Handle.h"

namespace hush {

// A callback that carries the name of the operation it calls, so an ad outcome can be reported under that name.
class NamedAction {
public:
    NamedAction() = default;
    NamedAction(std::string name, std::function<void()> call) : _name(std::move(name)), _call(std::move(call)) {}

    // Calls `method` on `owner`, named after the method.
    template <class Owner>
    static NamedAction Of(std::string name, Owner* owner, void (Owner::*method)()) {
        return NamedAction(std::move(name), [owner, method] { (owner->*method)(); });
    }

    // Calls `method` on the object behind `owner` while it lives, and nothing once it has gone: an ad may end after
    // the scene that asked for it was unloaded.
    template <class Owner>
    static NamedAction Guarded(std::string name, engine::Handle<Owner> owner, void (Owner::*method)()) {
        return NamedAction(std::move(name), [owner = std::move(owner), method] {
            if (Owner* alive = owner.Get()) (alive->*method)();
        });
    }

    [[nodiscard]] const std::string& Name() const { return _name; }
    [[nodiscard]] explicit operator bool() const { return static_cast<bool>(_call); }
    // An empty action does nothing rather than fail: an ad outcome must never take the game down.
    void operator()() const {
        if (_call) _call();
    }

private:
    std::string _name;
    std::function<void()> _call;
};

}  // namespace hush
