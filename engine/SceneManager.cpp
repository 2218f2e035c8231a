#include "engine/SceneManager.h"

#include <exception>
#include <stdexcept>

#include "engine/Container.h"
#include "engine/ContentLoader.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/navigation/Navigation.h"

namespace hush::engine {

SceneManager::SceneManager(Engine& engine) : _engine(engine) {}

SceneManager::~SceneManager() { UnloadActiveScene(); }

void SceneManager::Register(std::string name, SceneBuilder builder, std::string source) {
    _builders[std::move(name)] = Registered{std::move(builder), std::move(source)};
}

bool SceneManager::HasScene(const std::string& name) const { return _builders.contains(name); }

std::vector<std::string> SceneManager::SceneNames() const {
    std::vector<std::string> names;
    for (const auto& [name, registered] : _builders) names.push_back(name);
    return names;
}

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

std::unique_ptr<Scene> SceneManager::Prepare(const std::string& name) {
    const auto found = _builders.find(name);
    if (found == _builders.end()) throw std::runtime_error("scene '" + name + "' has not been registered");
    // The app-wide bindings are what a scene's composition falls back to.
    _engine.StartAppContainer();
    auto next = std::make_unique<Scene>(_engine, name, &_engine.AppContainer());
    found->second.Builder(*next);
    try {
        next->CheckComposition();
    } catch (const ContainerError& error) {
        const std::string& source = found->second.Source;
        throw ContentError((source.empty() ? std::string() : source + ": ") + "scene '" + name +
                           "' cannot be composed: " + error.what());
    }
    return next;
}

Scene& SceneManager::LoadSceneNow(const std::string& name) {
    // Built whole and checked first, held back from every hook, so a faulty scene leaves the old one standing;
    // the old one is torn down before the new one is composed.
    std::unique_ptr<Scene> next = Prepare(name);
    UnloadActiveScene();
    // The new scene's look and navigation mesh are in place before anything of it wakes: its components see
    // the look they will play in, and agents attach to the mesh as they are enabled.
    _engine.GetRenderSettings().ApplyScene(next->RenderAtLoad());
    _engine.GetNavigation().BuildFrom(*next);
    _active = std::move(next);
    try {
        _active->Compose();
    } catch (...) {
        // Only code can fail here, once the check passed (a constructor or Initialize that throws): no
        // half-composed scene is left running.
        UnloadActiveScene();
        throw;
    }
    _sceneLoaded.Raise(*_active);
    return *_active;
}

void SceneManager::CheckScene(const std::string& name) { (void)Prepare(name); }

Navigation::BakeResult SceneManager::BakeNavMesh(const std::string& name) {
    const std::unique_ptr<Scene> scene = Prepare(name);
    return _engine.GetNavigation().Bake(*scene);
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
