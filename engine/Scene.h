#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/render/RenderSettings.h"

namespace hush::engine {

class Container;
class Engine;

// One loaded scene: a tree of scene objects, their per-hook dispatch lists and the scene's container.
class Scene {
public:
    Scene(Engine& engine, std::string name, Container* parentContainer);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    [[nodiscard]] const std::string& Name() const { return _name; }
    [[nodiscard]] Engine& GetEngine() const { return _engine; }
    [[nodiscard]] Container& GetContainer() const { return *_container; }
    // The fog and ambient light the engine takes when this scene loads (its file's "render" key).
    [[nodiscard]] const SceneRenderSettings& RenderAtLoad() const { return _renderAtLoad; }
    void SetRenderAtLoad(const SceneRenderSettings& settings) { _renderAtLoad = settings; }
    // Running once composed: objects created from then on wake at once.
    [[nodiscard]] bool IsRunning() const { return _running; }

    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // Built whole with no hook run, then released with Wake(); templates are instantiated this way.
    SceneObject& CreateDormantObject(std::string name, SceneObject* parent = nullptr);
    void Wake(SceneObject& dormantRoot);
    // Frees a dormant object that never woke (a copy that failed half-way), running no hook.
    void DiscardDormant(SceneObject& dormantRoot) { DestroyNow(dormantRoot); }

    // Deferred to the end of the frame (or `delaySeconds` of game time later); until then it stays queryable.
    void Destroy(SceneObject& object, float delaySeconds = 0.f);
    void Destroy(Component& component);

    [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return _roots; }
    // First object of that name in tree order; inactive objects only if asked.
    [[nodiscard]] SceneObject* Find(std::string_view name, bool includeInactive = false) const;
    [[nodiscard]] SceneObject* FindByPath(std::string_view path) const;
    // Calls `visit` for every object in tree order, inactive included, until it returns false.
    void ForEachObject(const std::function<bool(SceneObject&)>& visit) const;
    void ForEachComponent(const std::function<bool(Component&)>& visit) const;
    template <class T>
    [[nodiscard]] T* FindComponent(bool includeInactive = true) const;
    template <class T>
    [[nodiscard]] std::vector<T*> FindComponents(bool includeInactive = true) const;

    // Runs the installers, starts the container, injects every component, then wakes every active object.
    // Called once, by the scene manager.
    void Compose();
    // The composition without its effects (Container::SetCheckOnly), before anything is torn down for this scene:
    // throws what Compose would throw for a binding or dependency the scene gets wrong, and leaves it unchanged.
    void CheckComposition();

    // Loop phases, called by the engine.
    void RunPendingStarts();
    void DispatchFixedUpdate();
    void DispatchUpdate();
    void DispatchLateUpdate();
    void DispatchGui();
    void FlushDestroys(float scaledDeltaTime);
    // Disables and destroys every object (the replacing load's teardown).
    void Teardown();

    [[nodiscard]] std::size_t ObjectCount() const;

private:
    friend class SceneObject;
    friend class Component;

    struct DelayedDestroy {
        Handle<SceneObject> Target;
        float Remaining;
    };

    void InstallBindings();
    void MarkDispatchDirty() { _dispatchDirty = true; }
    void QueueStart(Component& component);
    void RebuildDispatch();
    void DestroyNow(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void RunDestroyHooks(SceneObject& object);
    void RunDestroyHooksMarked(SceneObject& object);
    void Dispatch(std::vector<Component*>& list, void (Component::*hook)());

    Engine& _engine;
    std::string _name;
    std::unique_ptr<Container> _container;
    std::vector<std::unique_ptr<SceneObject>> _roots;
    bool _running = false;
    SceneRenderSettings _renderAtLoad;

    bool _dispatchDirty = true;
    std::vector<Component*> _fixedUpdates;
    std::vector<Component*> _updates;
    std::vector<Component*> _lateUpdates;
    std::vector<Component*> _guis;

    std::vector<Component*> _pendingStarts;
    std::vector<Component*> _startsRunning;
    std::vector<Handle<SceneObject>> _destroyQueue;
    std::vector<Handle<Component>> _componentDestroyQueue;
    std::vector<DelayedDestroy> _delayedDestroys;
};

template <class T>
T* Scene::FindComponent(bool includeInactive) const {
    T* found = nullptr;
    ForEachComponent([&](Component& component) {
        if (!includeInactive && !component.Object().ActiveInHierarchy()) return true;
        found = dynamic_cast<T*>(&component);
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> Scene::FindComponents(bool includeInactive) const {
    std::vector<T*> found;
    ForEachComponent([&](Component& component) {
        if (includeInactive || component.Object().ActiveInHierarchy()) {
            if (auto* typed = dynamic_cast<T*>(&component)) found.push_back(typed);
        }
        return true;
    });
    return found;
}

}  // namespace hush::engine
