/*
 * Keeps an object's effective active state in step with its own flag, its parent and the scene,
 * and turns changes of it into component hooks. SetActive and SetParent change an input, then call
 * RefreshActive, which recomputes the state, wakes or puts to sleep the object's components and
 * goes on to its children. AddComponent wakes a new component at once if the object is already
 * active. Hooks run inside these calls and may change the same object again, so the state flags
 * are set before a hook is called.
 */
#include "engine/SceneObject.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Scene.h"

namespace hush::engine {

SceneObject::SceneObject(Scene& scene, std::string name) : _scene(scene), _name(std::move(name)) {}

SceneObject::~SceneObject() {
    _life.End();
    for (auto& component : _components) component->_life.End();
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshActive();
}

void SceneObject::ComputeActive() {
    // A root takes the running scene as its parent, so one built before the scene runs stays
    // inactive even with its own flag set.
    const bool parentLive = _parent ? _parent->_activeInHierarchy : _scene.IsRunning();
    _activeInHierarchy = _activeSelf && !_dormant && !_destroyRequested && parentLive;
}

void SceneObject::RefreshActive() {
    const bool was = _activeInHierarchy;
    ComputeActive();
    if (was != _activeInHierarchy) {
        _scene.MarkDispatchDirty();
        // Indexes, not iterators: a hook may add components or children, which wake on their own.
        for (std::size_t i = 0; i < _components.size(); ++i) {
            Component& component = *_components[i];
            if (_activeInHierarchy) {
                WakeComponent(component);
            } else {
                SleepComponent(component);
                component.StopAllSequences();
            }
            // A hook above may have deactivated this object again; the nested call has done the rest.
            if (_activeInHierarchy != !was) return;
        }
    }
    // Children read this object's state in ComputeActive, so they must come after it; a child
    // whose own state stays the same runs no hook.
    for (std::size_t i = 0; i < _children.size(); ++i) {
        _children[i]->RefreshActive();
    }
}

void SceneObject::WakeComponent(Component& component) {
    if (component._destroyRequested) return;
    if (!component._awoken) {
        component._awoken = true;
        component.Awake();
        // Awake may have deactivated this object; OnEnable then waits for the next wake, which
        // skips Awake.
        if (!_activeInHierarchy) return;
    }
    if (component._enabled && !component._enableCalled) {
        component._enableCalled = true;
        component.OnEnable();
        if (!component._started) _scene.QueueStart(component);
    }
}

void SceneObject::SleepComponent(Component& component) {
    // Pairs OnDisable with an earlier OnEnable: a component never enabled, or already asleep, gets
    // no hook.
    if (!component._enableCalled) return;
    component._enableCalled = false;
    component.OnDisable();
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    for (const SceneObject* up = parent; up; up = up->_parent) {
        if (up == this) return;  // never under one's own subtree
    }
    auto& from = _parent ? _parent->_children : _scene._roots;
    auto found = std::find_if(from.begin(), from.end(), [&](const auto& owned) { return owned.get() == this; });
    if (found == from.end()) return;
    // Ownership leaves the list before the erase, which would otherwise destroy this object.
    std::unique_ptr<SceneObject> self = std::move(*found);
    from.erase(found);
    _transform.SetParentInternal(parent ? &parent->_transform : nullptr, worldPositionStays);
    _parent = parent;
    (parent ? parent->_children : _scene._roots).push_back(std::move(self));
    _scene.MarkDispatchDirty();
    RefreshActive();
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (const auto& child : _children) {
        if (child->_name == name) return child.get();
    }
    return nullptr;
}

SceneObject* SceneObject::FindByPath(std::string_view path) const {
    const SceneObject* current = this;
    while (current && !path.empty()) {
        const std::size_t slash = path.find('/');
        // For "A/B" the first pass looks up "A" and leaves "B"; the second finds no slash, so
        // substr takes the whole rest and the path becomes empty. An empty path gives this object
        // itself, and a missing child ends the loop with null.
        current = current->FindChild(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(current);
}

void SceneObject::ForEachInSubtree(const std::function<void(SceneObject&)>& visit) {
    visit(*this);
    for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->ForEachInSubtree(visit);
}

std::string SceneObject::Path() const { return _parent ? _parent->Path() + "/" + _name : _name; }

Component& SceneObject::AddComponent(std::unique_ptr<Component> component, std::uint8_t hooks, InjectFn inject,
                                     const ComponentType* type) {
    Component& added = *component;
    added._object = this;
    added._hooks = hooks;
    added._inject = inject;
    // Components made in code find their registered type, when there is one, by their dynamic type.
    added._type = type ? type : _scene.GetEngine().Components().Find(std::type_index(typeid(added)));
    _components.push_back(std::move(component));
    _scene.MarkDispatchDirty();
    if (_activeInHierarchy) WakeComponent(added);
    return added;
}

}  // namespace hush::engine
