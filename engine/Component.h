#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Authored.h"
#include "engine/Handle.h"
#include "engine/Sequence.h"
#include "engine/SequenceScheduler.h"

namespace hush::engine {

class Collider;
class ComponentType;
class Container;
class Engine;
class Scene;
class SceneObject;
class Transform;

class Component;

// Calls a component's Initialize(...) with collaborators resolved from a container; null when it has none.
using InjectFn = void (*)(Component&, Container&);

// Which per-step and per-frame hooks a component type overrides, so the loop walks only those.
enum ComponentHook : std::uint8_t {
    HookFixedUpdate = 1 << 0,
    HookUpdate = 1 << 1,
    HookLateUpdate = 1 << 2,
    HookGui = 1 << 3,
};

// Base of everything attached to a scene object. Hooks are called by the engine only, on the main thread,
// never for a component of an inactive object (trigger hooks excepted as noted).
class Component : public Authored {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    // Once in the component's life, when its object first becomes active, even if the component is disabled.
    virtual void Awake() {}
    // Each time the component becomes enabled on an active object (after Awake the first time).
    virtual void OnEnable() {}
    // Once, before the component's first physics step or frame, and only while it is enabled.
    virtual void Start() {}
    // Every physics step, while enabled on an active object; Time::DeltaTime() reads the step's duration.
    virtual void FixedUpdate() {}
    // Every frame, while enabled on an active object.
    virtual void Update() {}
    // Every frame after timed sequences and tweens have advanced.
    virtual void LateUpdate() {}
    // In the GUI pass of every frame, for immediate-mode overlays.
    virtual void OnGUI() {}
    // In the physics step that first finds the overlap; delivered to disabled components too.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    // In the physics step that finds the two apart; never for a collider disabled or destroyed inside.
    virtual void OnTriggerExit(Collider& /*other*/) {}
    // Each time the component stops being enabled on an active object, and before OnDestroy.
    virtual void OnDisable() {}
    // Once, when the component or its object is destroyed, if it was ever awake.
    virtual void OnDestroy() {}

    [[nodiscard]] SceneObject& Object() const { return *_object; }
    [[nodiscard]] Transform& GetTransform() const;
    [[nodiscard]] Scene& GetScene() const;
    [[nodiscard]] Engine& GetEngine() const;

    [[nodiscard]] bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    [[nodiscard]] bool IsActiveAndEnabled() const;
    [[nodiscard]] bool IsDestroyed() const { return _destroyRequested; }
    // The scene's destroy flush marks a dying subtree before running its hooks.
    void MarkDestroyRequested() { _destroyRequested = true; }

    template <class T>
    [[nodiscard]] T* GetComponent() const;

    [[nodiscard]] LifeWatch Watch() const { return _life.Watch(); }
    [[nodiscard]] Handle<Component> GetHandle() { return Handle<Component>(this, _life.Watch()); }
    // A typed handle to this component, as `T` (one of its own types or bases).
    template <class T>
    [[nodiscard]] Handle<T> HandleAs() {
        T* self = dynamic_cast<T*>(this);
        assert(self && "HandleAs names a type this component is not");
        return Handle<T>(self, _life.Watch());
    }

    // The registered type, or null for a component type that was never registered (built in code only).
    [[nodiscard]] const ComponentType* Type() const { return _type; }
    [[nodiscard]] std::string_view TypeName() const;

    // Timed sequences owned by this component: they stop when the object is deactivated or destroyed,
    // not when only the component is disabled.
    SequenceId StartSequence(Sequence sequence, std::string name = {});
    void StopSequence(std::string_view name);
    void StopAllSequences();

private:
    friend class Container;
    friend class SceneObject;
    friend class Scene;

    SceneObject* _object = nullptr;
    const ComponentType* _type = nullptr;
    LifeToken _life;
    std::uint8_t _hooks = 0;
    InjectFn _inject = nullptr;
    bool _injected = false;
    bool _enabled = true;
    bool _awoken = false;
    bool _enableCalled = false;  // OnEnable ran and OnDisable has not yet
    bool _started = false;
    bool _pendingStart = false;
    bool _destroyRequested = false;
};

template <class T>
Handle<T> MakeHandle(T* component) {
    return component ? Handle<T>(component, component->Watch()) : Handle<T>();
}

// The hooks T overrides, read from the types of its member-function pointers.
template <class T>
constexpr std::uint8_t HookMaskOf() {
    std::uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= HookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= HookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= HookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) mask |= HookGui;
    return mask;
}

}  // namespace hush::engine
