#include "engine/SceneManager.h"

#include <exception>
#include <stdexcept>

#include "engine/Container.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/navigation/Navigation.h"

namespace hush::engine {

SceneManager::SceneManager(Engine& engine) : _engine(engine) {}

SceneManager::~SceneManager() { UnloadActiveScene(); }

void SceneManager::Register(std::string name, SceneBuilder builder) { _builders[std::move(name)] = std::move(builder); }

bool SceneManager::HasScene(const std::string& name) const { return _builders.contains(name); }

void SceneManager::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        _engine.Log().LogError("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return;
    }
    _pendingLoad = name;
}

void SceneManager::ReloadActiveScene() {
    if (_active) LoadScene(_active->Name());
}

Scene& SceneManager::LoadSceneNow(const std::string& name) {
    const auto found = _builders.find(name);
    if (found == _builders.end()) throw std::runtime_error("scene '" + name + "' has not been registered");
    // Build the new scene's objects first, held back from every hook, so a faulty scene leaves the old one
    // standing; the old one is torn down before the new one is composed.
    auto next = std::make_unique<Scene>(_engine, name, &_engine.AppContainer());
    found->second(*next);
    UnloadActiveScene();
    // The new scene's look and navigation mesh are in place before anything of it wakes: its components see
    // the look they will play in, and agents attach to the mesh as they are enabled.
    _engine.GetRenderSettings().ApplyScene(next->RenderAtLoad());
    _engine.GetNavigation().BuildFrom(*next);
    _engine.StartAppContainer();
    _active = std::move(next);
    _active->Compose();
    _sceneLoaded.Raise(*_active);
    return *_active;
}

void SceneManager::ProcessPendingLoad() {
    if (_pendingLoad.empty()) return;
    const std::string name = std::move(_pendingLoad);
    _pendingLoad.clear();
    try {
        LoadSceneNow(name);
    } catch (const std::exception& error) {
        _engine.Log().LogError("Scene '" + name + "' couldn't be loaded: " + error.what());
    }
}

void SceneManager::UnloadActiveScene() {
    if (!_active) return;
    _active->Teardown();
    _active.reset();
}

}  // namespace hush::engine
