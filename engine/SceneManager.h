#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Event.h"

namespace hush::engine {

class Engine;
class Scene;

// Builds a scene's objects; composition (injection, waking) is the manager's job afterwards.
using SceneBuilder = std::function<void(Scene&)>;

// Scenes by name, the active scene and the replacing load.
class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    void Register(std::string name, SceneBuilder builder);
    [[nodiscard]] bool HasScene(const std::string& name) const;

    [[nodiscard]] Scene* ActiveScene() const { return _active.get(); }
    [[nodiscard]] bool IsLoadPending() const { return !_pendingLoad.empty(); }

    // Replacing load, completed at the end of a later frame: the rest of this frame runs as usual.
    // An unknown name is logged as an error and nothing changes.
    void LoadScene(const std::string& name);
    void ReloadActiveScene();
    // Loads at once (the first scene of a run, or a test's scene); throws what the builder throws.
    Scene& LoadSceneNow(const std::string& name);

    // Called by the loop at the very end of a frame.
    void ProcessPendingLoad();
    // Disables and destroys the active scene's objects.
    void UnloadActiveScene();

    // Raised after a load has composed the new scene.
    Sink<Scene&> SceneLoaded{_sceneLoaded};

private:
    Event<Scene&> _sceneLoaded;
    Engine& _engine;
    std::map<std::string, SceneBuilder, std::less<>> _builders;
    std::unique_ptr<Scene> _active;
    std::string _pendingLoad;
};

}  // namespace hush::engine
