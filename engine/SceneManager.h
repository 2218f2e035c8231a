#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/navigation/Navigation.h"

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

    // `source` names where the scene comes from (its content file) in messages; registering a name again
    // replaces it.
    void Register(std::string name, SceneBuilder builder, std::string source = {});
    [[nodiscard]] bool HasScene(const std::string& name) const;
    // Registered names, in order.
    [[nodiscard]] std::vector<std::string> SceneNames() const;

    [[nodiscard]] Scene* ActiveScene() const { return _active.get(); }
    [[nodiscard]] bool IsLoadPending() const { return !_pendingLoad.empty(); }

    // Replacing load, completed at the end of a later frame: the rest of this frame runs as usual.
    // An unknown name is logged as an error and nothing changes.
    void LoadScene(const std::string& name);
    void ReloadActiveScene();
    // Loads at once (the first scene of a run, or a test's scene). The new scene is built and its composition
    // checked (Scene::CheckComposition) before the active one is touched, so a faulty scene throws ContentError
    // (or what its builder throws) and leaves the running scene as it was.
    Scene& LoadSceneNow(const std::string& name);
    // Builds the scene into a scratch copy that never runs and checks its composition, as a load would; throws as
    // LoadSceneNow does. Nothing of the copy stays.
    void CheckScene(const std::string& name);
    // Builds the scene as CheckScene does and bakes its navigation mesh from it (Navigation::Bake); throws as
    // CheckScene does. Nothing of the scene stays, and the running scene's mesh is not touched.
    [[nodiscard]] Navigation::BakeResult BakeNavMesh(const std::string& name);

    // Called by the loop at the very end of a frame.
    void ProcessPendingLoad();
    // Disables and destroys the active scene's objects.
    void UnloadActiveScene();

    // Raised after a load has composed the new scene.
    Sink<Scene&> SceneLoaded{_sceneLoaded};

private:
    Event<Scene&> _sceneLoaded;
    Engine& _engine;
    struct Registered {
        SceneBuilder Builder;
        std::string Source;
    };
    // Built and checked, not yet composed.
    [[nodiscard]] std::unique_ptr<Scene> Prepare(const std::string& name);

    std::map<std::string, Registered, std::less<>> _builders;
    std::unique_ptr<Scene> _active;
    std::string _pendingLoad;
};

}  // namespace hush::engine
