#pragma once

#include <memory>

namespace hush::engine {

// Observes whether an owner is still alive without keeping it alive.
using LifeWatch = std::weak_ptr<const void>;

// Held by anything that handles may outlive (scene objects, components).
// End() is called when the owner is destroyed; every watch then reads as expired.
class LifeToken {
public:
    [[nodiscard]] LifeWatch Watch() const { return _alive; }
    [[nodiscard]] bool IsAlive() const { return _alive != nullptr; }
    void End() { _alive.reset(); }

private:
    std::shared_ptr<const void> _alive = std::make_shared<const char>('\0');
};

// A reference that reads as empty once its target is destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(T* target, LifeWatch watch) : _target(target), _watch(std::move(watch)) {}

    [[nodiscard]] T* Get() const { return _watch.expired() ? nullptr : _target; }
    [[nodiscard]] explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    [[nodiscard]] const LifeWatch& Watch() const { return _watch; }

    template <class U>
    [[nodiscard]] Handle<U> As() const {
        return Handle<U>(dynamic_cast<U*>(Get()), _watch);
    }

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }

private:
    T* _target = nullptr;
    LifeWatch _watch;
};

}  // namespace hush::engine
