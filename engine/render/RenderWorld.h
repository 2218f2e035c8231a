#pragma once

#include <algorithm>
#include <vector>

namespace hush::engine {

class Camera;
class Light;
class MeshRenderer;

// What the renderer draws: the cameras, meshes and lights enabled on active objects, in the order they were
// enabled. Each component adds itself when enabled and leaves when disabled or destroyed, so the renderer never
// walks the scene and an idle headless run pays only for the bookkeeping.
class RenderWorld {
public:
    void Add(Camera& camera) { Insert(_cameras, &camera); }
    void Remove(Camera& camera) { Erase(_cameras, &camera); }
    void Add(MeshRenderer& mesh) { Insert(_meshes, &mesh); }
    void Remove(MeshRenderer& mesh) { Erase(_meshes, &mesh); }
    void Add(Light& light) { Insert(_lights, &light); }
    void Remove(Light& light) { Erase(_lights, &light); }

    [[nodiscard]] const std::vector<Camera*>& Cameras() const { return _cameras; }
    [[nodiscard]] const std::vector<MeshRenderer*>& Meshes() const { return _meshes; }
    [[nodiscard]] const std::vector<Light*>& Lights() const { return _lights; }
    // The camera the picture is drawn from: the first enabled, or null.
    [[nodiscard]] Camera* MainCamera() const { return _cameras.empty() ? nullptr : _cameras.front(); }

private:
    template <class T>
    static void Insert(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    template <class T>
    static void Erase(std::vector<T*>& list, T* item) {
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }

    std::vector<Camera*> _cameras;
    std::vector<MeshRenderer*> _meshes;
    std::vector<Light*> _lights;
};

// A component's place in the render world: joined while it is enabled, left when it is disabled or destroyed (also a
// component freed without its teardown hooks, as a test's scene may be, leaves nothing pointing at it).
template <class T>
class RenderWorldEntry {
public:
    RenderWorldEntry() = default;
    RenderWorldEntry(const RenderWorldEntry&) = delete;
    RenderWorldEntry& operator=(const RenderWorldEntry&) = delete;
    ~RenderWorldEntry() { Leave(); }

    void Join(RenderWorld& world, T& item) {
        Leave();
        _world = &world;
        _item = &item;
        world.Add(item);
    }
    void Leave() {
        if (_world) _world->Remove(*_item);
        _world = nullptr;
    }

private:
    RenderWorld* _world = nullptr;
    T* _item = nullptr;
};

}  // namespace hush::engine
