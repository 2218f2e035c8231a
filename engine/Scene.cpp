/*
 * Owns the object tree through _roots and runs the life of its objects: creation, composition,
 * frame hooks and deferred destruction. Compose installs bindings, starts the container, injects
 * the scene and then activates the roots. RunPendingStarts sets _started, and Dispatch skips
 * components without it, so starts must run before a component can get its first update. Destroy
 * only queues handles; FlushDestroys later runs the hooks and frees the memory. Creating or
 * freeing objects marks the dispatch lists dirty, and the next Dispatch rebuilds them.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/IInstaller.h"

namespace hush::engine {

Scene::Scene(Engine& engine, std::string name, Container* parentContainer)
    : _engine(engine), _name(std::move(name)), _container(std::make_unique<Container>(parentContainer)) {
    _container->SetScene(this);
}

Scene::~Scene() {
    // Objects must die before the container that holds references to them, hooks or not.
    _roots.clear();
    _container.reset();
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    // Taken before the move: ownership goes to the parent's or the scene's list, while the object
    // stays at this address until it is destroyed.
    SceneObject& created = *object;
    created._parent = parent;
    if (parent) {
        created._transform.SetParentInternal(&parent->_transform, false);
        parent->_children.push_back(std::move(object));
    } else {
        _roots.push_back(std::move(object));
    }
    MarkDispatchDirty();
    created.ComputeActive();
    return created;
}

SceneObject& Scene::CreateDormantObject(std::string name, SceneObject* parent) {
    SceneObject& created = CreateObject(std::move(name), parent);
    created._dormant = true;
    // CreateObject has already computed the active state with _dormant still false, so it is
    // cleared by hand.
    created._activeInHierarchy = false;
    return created;
}

void Scene::Wake(SceneObject& dormantRoot) {
    dormantRoot._dormant = false;
    dormantRoot.RefreshActive();
}

void Scene::Destroy(SceneObject& object, float delaySeconds) {
    if (object._destroyRequested) return;
    // A delayed request leaves _destroyRequested clear, so a later call without a delay still
    // takes effect; the delayed entry then finds its handle empty and is dropped.
    if (delaySeconds > 0.f) {
        _delayedDestroys.push_back({object.GetHandle(), delaySeconds});
        return;
    }
    object._destroyRequested = true;
    _destroyQueue.push_back(object.GetHandle());
}

void Scene::Destroy(Component& component) {
    if (component._destroyRequested) return;
    // The flag is not set here, so a component may be queued twice. The second handle reads empty
    // once DestroyComponentNow has ended the component's life.
    _componentDestroyQueue.push_back(component.GetHandle());
}

SceneObject* Scene::Find(std::string_view name, bool includeInactive) const {
    SceneObject* found = nullptr;
    ForEachObject([&](SceneObject& object) {
        if (object.Name() == name && (includeInactive || object.ActiveInHierarchy())) found = &object;
        // Returning false stops the walk, so the first match in depth-first order wins, parents
        // before their children.
        return found == nullptr;
    });
    return found;
}

SceneObject* Scene::FindByPath(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    // Roots may share a name, so a root that lacks the rest of the path does not end the search.
    // For "Menu/Panel/Title", each root named "Menu" is asked for "Panel/Title" until one has it.
    for (const auto& root : _roots) {
        if (root->Name() != rootName) continue;
        if (slash == std::string_view::npos) return root.get();
        if (SceneObject* found = root->FindByPath(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

namespace {

bool VisitTree(SceneObject& object, const std::function<bool(SceneObject&)>& visit) {
    if (!visit(object)) return false;
    // The size is read again on each pass, so children appended by the visitor are visited too,
    // and no iterator is left dangling when the list grows.
    for (std::size_t i = 0; i < object.Children().size(); ++i) {
        if (!VisitTree(*object.Children()[i], visit)) return false;
    }
    return true;
}

}  // namespace

void Scene::ForEachObject(const std::function<bool(SceneObject&)>& visit) const {
    for (std::size_t i = 0; i < _roots.size(); ++i) {
        if (!VisitTree(*_roots[i], visit)) return;
    }
}

void Scene::ForEachComponent(const std::function<bool(Component&)>& visit) const {
    ForEachObject([&](SceneObject& object) {
        for (std::size_t i = 0; i < object.Components().size(); ++i) {
            // This false also makes ForEachObject stop, so the visitor ends the whole walk and not
            // just this object's part.
            if (!visit(*object.Components()[i])) return false;
        }
        return true;
    });
}

std::size_t Scene::ObjectCount() const {
    std::size_t count = 0;
    ForEachObject([&](SceneObject&) {
        ++count;
        return true;
    });
    return count;
}

void Scene::InstallBindings() {
    for (IInstaller* installer : FindComponents<IInstaller>()) {
        try {
            installer->InstallBindings(*_container);
        } catch (const ContainerError& error) {
            // Name the installer: two of them binding one type is a fault of the scene, not of either's code.
            const auto* component = dynamic_cast<const Component*>(installer);
            throw ContainerError("installer " + (component ? Container::DescribeComponent(*component) : "?") + ": " +
                                 error.what());
        }
    }
}

// Takes the same steps as Compose up to injection, but activates no object and leaves _running
// false, so Compose can still follow.
void Scene::CheckComposition() {
    if (_running) return;
    // The dry run binds and makes into the scene's container; a fresh one takes its place whatever happens, so
    // the real composition starts from nothing.
    struct Renew {
        Scene& Checked;
        ~Renew() {
            // Read before the old container is replaced, since the new one needs the same parent.
            Container* parent = Checked._container->Parent();
            Checked._container = std::make_unique<Container>(parent);
            Checked._container->SetScene(&Checked);
        }
    } renew{*this};
    _container->SetCheckOnly();
    InstallBindings();
    _container->Start();
    _container->InjectScene();
}

void Scene::Compose() {
    if (_running) return;
    InstallBindings();
    _container->Start();
    _container->InjectScene();
    _running = true;
    // Awake and OnEnable interleave per component; every Start waits for the first dispatch.
    for (std::size_t i = 0; i < _roots.size(); ++i) _roots[i]->RefreshActive();
}

void Scene::QueueStart(Component& component) {
    // The flag keeps a component from being listed twice while it waits.
    if (component._pendingStart) return;
    component._pendingStart = true;
    _pendingStarts.push_back(&component);
}

void Scene::RunPendingStarts() {
    // A Start may create objects whose components queue their own Start: run until none is left.
    while (!_pendingStarts.empty()) {
        // Starts queued during the loop land in the other vector, so the one being walked never
        // changes; the outer loop picks them up.
        _startsRunning.swap(_pendingStarts);
        for (Component* component : _startsRunning) {
            // Cleared before the checks, so a component skipped for being inactive can be queued
            // again later; it has lost its place in this round.
            component->_pendingStart = false;
            if (component->_started || !component->IsActiveAndEnabled()) continue;
            component->_started = true;
            component->Start();
        }
        _startsRunning.clear();
    }
}

void Scene::RebuildDispatch() {
    _dispatchDirty = false;
    _fixedUpdates.clear();
    _updates.clear();
    _lateUpdates.clear();
    _guis.clear();
    // Tree order, then component order within an object, sets the order in which hooks run. A
    // component with both HookUpdate and HookGui lands in both lists.
    ForEachObject([&](SceneObject& object) {
        if (!object.ActiveInHierarchy()) return true;
        for (const auto& owned : object.Components()) {
            Component* component = owned.get();
            // _started is not checked here but in Dispatch, so a component that starts later needs
            // no rebuild.
            if (!component->_enabled || component->_destroyRequested) continue;
            if (component->_hooks & HookFixedUpdate) _fixedUpdates.push_back(component);
            if (component->_hooks & HookUpdate) _updates.push_back(component);
            if (component->_hooks & HookLateUpdate) _lateUpdates.push_back(component);
            if (component->_hooks & HookGui) _guis.push_back(component);
        }
        return true;
    });
}

void Scene::Dispatch(std::vector<Component*>& list, void (Component::*hook)()) {
    // Freed components may still be in the old lists, so the rebuild has to come before any entry
    // is read.
    if (_dispatchDirty) RebuildDispatch();
    // The list may be rebuilt by a hook (an object activated, say); walk by index over a stable size and
    // re-check each entry, since a hook may also disable one further down.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count && i < list.size(); ++i) {
        Component* component = list[i];
        if (!component->_enabled || !component->_started || !component->_object->_activeInHierarchy ||
            component->_destroyRequested)
            continue;
        (component->*hook)();
    }
}

void Scene::DispatchFixedUpdate() { Dispatch(_fixedUpdates, &Component::FixedUpdate); }

void Scene::DispatchUpdate() { Dispatch(_updates, &Component::Update); }

void Scene::DispatchLateUpdate() { Dispatch(_lateUpdates, &Component::LateUpdate); }

void Scene::DispatchGui() { Dispatch(_guis, &Component::OnGUI); }

namespace {

void MarkDestroyed(SceneObject& object) {
    object.ForEachInSubtree([](SceneObject& each) {
        for (const auto& component : each.Components()) component->MarkDestroyRequested();
    });
}

}  // namespace

void Scene::RunDestroyHooks(SceneObject& object) {
    // Mark the whole subtree first, so no hook below can queue a part of it that is about to be freed.
    MarkDestroyed(object);
    RunDestroyHooksMarked(object);
}

void Scene::RunDestroyHooksMarked(SceneObject& object) {
    // Remembered because the flag is cleared before any hook runs, yet SleepComponent is due only
    // if the object was active.
    const bool wasActive = object._activeInHierarchy;
    object._activeInHierarchy = false;
    object._destroyRequested = true;
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Component& component = *object._components[i];
        if (wasActive) object.SleepComponent(component);
        component.StopAllSequences();
        // A component that never awoke gets no OnDestroy. Its life ends after the hook, so handles
        // to it still resolve while OnDestroy runs.
        if (component._awoken) component.OnDestroy();
        component._life.End();
    }
    // The object's life ends before its children are handled, so a child's OnDestroy already finds
    // handles to this parent empty.
    object._life.End();
    for (std::size_t i = 0; i < object._children.size(); ++i) RunDestroyHooksMarked(*object._children[i]);
}

void Scene::DestroyNow(SceneObject& object) {
    RunDestroyHooks(object);
    auto& siblings = object._parent ? object._parent->_children : _roots;
    // Looked up only after the hooks, which may have changed the list.
    auto found = std::find_if(siblings.begin(), siblings.end(), [&](const auto& owned) { return owned.get() == &object; });
    if (found != siblings.end()) {
        // Keep the object alive while it leaves the list: its destructor must not run under the erase.
        std::unique_ptr<SceneObject> dying = std::move(*found);
        siblings.erase(found);
        // _pendingStarts holds raw pointers, so entries from this subtree must go while their
        // flags can still be read, before the reset below frees them.
        std::erase_if(_pendingStarts, [](Component* component) { return component->_destroyRequested; });
        dying.reset();
    }
    MarkDispatchDirty();
}

// Follows the per-component order of RunDestroyHooksMarked for a single component, leaving its
// object and siblings alive.
void Scene::DestroyComponentNow(Component& component) {
    SceneObject& object = *component._object;
    component._destroyRequested = true;
    if (object._activeInHierarchy) object.SleepComponent(component);
    component.StopAllSequences();
    if (component._awoken) component.OnDestroy();
    component._life.End();
    std::erase(_pendingStarts, &component);
    auto found = std::find_if(object._components.begin(), object._components.end(),
                              [&](const auto& owned) { return owned.get() == &component; });
    if (found != object._components.end()) {
        // Moved out first, so the component is freed at the end of this block, after the erase is
        // complete.
        std::unique_ptr<Component> dying = std::move(*found);
        object._components.erase(found);
    }
    MarkDispatchDirty();
}

void Scene::FlushDestroys(float scaledDeltaTime) {
    for (auto& delayed : _delayedDestroys) {
        // With a delay of 0.5 and steps of 0.2, Remaining goes 0.3, 0.1, -0.1: the third flush
        // queues the object, and the loop below destroys it in that same call.
        delayed.Remaining -= scaledDeltaTime;
        if (delayed.Remaining <= 0.f && delayed.Target) Destroy(*delayed.Target);
    }
    std::erase_if(_delayedDestroys, [](const DelayedDestroy& delayed) { return delayed.Remaining <= 0.f || !delayed.Target; });

    // OnDestroy hooks may destroy more: drain until both queues are empty.
    while (!_destroyQueue.empty() || !_componentDestroyQueue.empty()) {
        std::vector<Handle<Component>> components;
        // Swapped into a local so that hooks can queue more without disturbing the walk; the outer
        // loop takes those on its next pass.
        components.swap(_componentDestroyQueue);
        for (const Handle<Component>& handle : components) {
            if (Component* component = handle.Get(); component && !component->_destroyRequested)
                DestroyComponentNow(*component);
        }
        std::vector<Handle<SceneObject>> objects;
        objects.swap(_destroyQueue);
        for (const Handle<SceneObject>& handle : objects) {
            // An object whose ancestor went first is already gone, and its handle reads empty.
            if (SceneObject* object = handle.Get()) DestroyNow(*object);
        }
    }
}

void Scene::Teardown() {
    for (auto& root : _roots) MarkDestroyed(*root);
    // Every root's hooks run before any root is freed, so the memory of all objects outlasts the
    // last OnDestroy.
    for (std::size_t i = 0; i < _roots.size(); ++i) RunDestroyHooksMarked(*_roots[i]);
    // Whatever the hooks queued is dropped here, before clearing _roots frees the components that
    // _pendingStarts points at.
    _pendingStarts.clear();
    _destroyQueue.clear();
    _componentDestroyQueue.clear();
    _delayedDestroys.clear();
    _roots.clear();
    _running = false;
    MarkDispatchDirty();
}

}  // namespace hush::engine
