#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Injector.h"
#include "engine/Transform.h"

namespace hush::engine {

class Scene;

// An entity placed in a scene: a name, a tag, a layer, an active flag, a placement and components.
// The scene owns root objects, objects own their children and components.
class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    [[nodiscard]] const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    [[nodiscard]] const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    [[nodiscard]] bool CompareTag(std::string_view tag) const { return _tag == tag; }
    [[nodiscard]] int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }

    [[nodiscard]] bool ActiveSelf() const { return _activeSelf; }
    // Active itself, under active parents, in a running scene.
    [[nodiscard]] bool ActiveInHierarchy() const { return _activeInHierarchy; }
    // Takes effect at once: OnEnable/OnDisable (and Awake the first time) run inside this call.
    void SetActive(bool active);

    [[nodiscard]] Transform& GetTransform() { return _transform; }
    [[nodiscard]] const Transform& GetTransform() const { return _transform; }
    [[nodiscard]] Scene& GetScene() const { return _scene; }

    [[nodiscard]] SceneObject* Parent() const { return _parent; }
    [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& Children() const { return _children; }
    // Moves this object under another parent (null: to the scene's roots), keeping its world placement if asked.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    [[nodiscard]] SceneObject* FindChild(std::string_view name) const;
    // "A/B/C" relative to this object.
    [[nodiscard]] SceneObject* FindByPath(std::string_view path) const;
    // "Root/Child/Grandchild" from the scene's root.
    [[nodiscard]] std::string Path() const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    // Adds an already built component (the content loader's path); hooks and injector come from its type.
    Component& AddComponent(std::unique_ptr<Component> component, std::uint8_t hooks, InjectFn inject,
                            const ComponentType* type);

    template <class T>
    [[nodiscard]] T* GetComponent() const;
    template <class T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponents() const;
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // This object and every descendant, parents before children.
    void ForEachInSubtree(const std::function<void(SceneObject&)>& visit);

    [[nodiscard]] LifeWatch Watch() const { return _life.Watch(); }
    [[nodiscard]] Handle<SceneObject> GetHandle() { return Handle<SceneObject>(this, _life.Watch()); }
    [[nodiscard]] bool IsDestroyed() const { return _destroyRequested; }

private:
    friend class Scene;
    friend class Component;

    // Re-reads the active-in-hierarchy flag of this subtree and runs the hooks of what changed.
    void RefreshActive();
    void WakeComponent(Component& component);
    void SleepComponent(Component& component);
    void ComputeActive();

    Scene& _scene;
    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroyRequested = false;
    // Held back from the lifecycle until the builder releases it (templates are built whole, then woken).
    bool _dormant = false;
    SceneObject* _parent = nullptr;
    Transform _transform;
    std::vector<std::unique_ptr<SceneObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    LifeToken _life;
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& added = *component;
    AddComponent(std::move(component), HookMaskOf<T>(), InjectorOf<T>(), nullptr);
    return added;
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& component : _components) {
        if (component->_destroyRequested) continue;
        if (auto* found = dynamic_cast<T*>(component.get())) return found;
    }
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy && !_dormant) return nullptr;
    if (auto* found = GetComponent<T>()) return found;
    for (const auto& child : _children) {
        if (!includeInactive && !child->_activeSelf) continue;
        if (auto* found = child->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : _components) {
        if (auto* typed = dynamic_cast<T*>(component.get()); typed && !component->_destroyRequested)
            found.push_back(typed);
    }
    return found;
}

template <class T>
T* Component::GetComponent() const {
    return _object->GetComponent<T>();
}

// Shows or hides the object a handle names (activates or deactivates it); for a component's handle, the component's
// own object. A handle never set, or whose target is gone, does nothing.
inline void SetShown(const Handle<SceneObject>& object, bool shown) {
    if (SceneObject* target = object.Get()) target->SetActive(shown);
}

template <class T>
void SetShown(const Handle<T>& component, bool shown) {
    if (T* target = component.Get()) target->Object().SetActive(shown);
}

}  // namespace hush::engine
