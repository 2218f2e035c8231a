#include "engine/Engine.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/Container.h"
#include "engine/ContentLoader.h"
#include "engine/DebugLog.h"
#include "engine/FilePreferencesBackend.h"
#include "engine/IRenderer.h"
#include "engine/MainThreadQueue.h"
#include "engine/MemoryPreferencesBackend.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/SequenceScheduler.h"
#include "engine/Tween.h"
#include "engine/EngineComponents.h"
#include "engine/ui/EventSystem.h"

namespace hush::engine {

namespace {

std::unique_ptr<IPreferencesBackend> MakePreferencesBackend(const EngineOptions& options, DebugLog& log) {
    if (options.DataDirectory.empty()) return std::make_unique<MemoryPreferencesBackend>();
    return std::make_unique<FilePreferencesBackend>(options.DataDirectory / "preferences.json", log);
}

}  // namespace

Engine::Engine(EngineOptions options)
    : _log(std::make_unique<DebugLog>()),
      _random(std::make_unique<Random>(options.Seed)),
      _tweens(std::make_unique<TweenManager>()),
      _sequences(std::make_unique<SequenceScheduler>(_log.get())),
      _mainThread(std::make_unique<MainThreadQueue>()),
      _screen(std::make_unique<Screen>(options.ScreenWidth, options.ScreenHeight)),
      _renderer(std::make_unique<NullRenderer>()),
      _components(std::make_unique<ComponentRegistry>()),
      _appContainer(std::make_unique<Container>()) {
    _preferencesBackend = MakePreferencesBackend(options, *_log);
    _preferences = std::make_unique<Preferences>(*_preferencesBackend);
    _eventSystem = std::make_unique<EventSystem>(*this);
    RegisterEngineComponents(*_components);
    _scenes = std::make_unique<SceneManager>(*this);
    _content = std::make_unique<ContentLoader>(*this, options.ContentRoot);
}

Engine::~Engine() {
    _scenes->UnloadActiveScene();
    _preferences->SaveIfChanged();
    _scenes.reset();
    _appContainer.reset();
}

Scene* Engine::ActiveScene() const { return _scenes->ActiveScene(); }

void Engine::SetRenderer(std::unique_ptr<IRenderer> renderer) {
    _renderer = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
}

void Engine::RunPhysicsStep(Scene* scene) {
    _time._inFixedStep = true;
    if (scene) {
        scene->RunPendingStarts();
        scene->DispatchFixedUpdate();
    }
    _sequences->ResumeAfterPhysicsStep();
    ++_time._fixedStepCount;
    _time._inFixedStep = false;
}

void Engine::Frame(float rawDeltaTime) {
    Time& time = _time;
    ++time._frameCount;
    const float raw = std::max(rawDeltaTime, 0.f);
    time._unscaledDeltaTime = raw;
    time._deltaTime = std::min(raw, time._maximumDeltaTime) * time._timeScale;
    time._time += time._deltaTime;
    time._unscaledTime += raw;
    time._accumulator += time._deltaTime;

    _mainThread->Drain();
    _eventSystem->ProcessPointers();

    Scene* scene = ActiveScene();
    if (scene) scene->RunPendingStarts();
    // The clamp keeps the backlog under one step more than the cap allows; the count guards rounding.
    const double step = time._fixedDeltaTime;
    const int maxSteps = static_cast<int>(time._maximumDeltaTime / time._fixedDeltaTime) + 1;
    _stepsLastFrame = 0;
    while (time._accumulator >= step && _stepsLastFrame < maxSteps) {
        RunPhysicsStep(scene);
        time._accumulator -= step;
        ++_stepsLastFrame;
    }
    if (_stepsLastFrame == maxSteps) time._accumulator = std::min(time._accumulator, step);

    if (scene) {
        scene->RunPendingStarts();
        scene->DispatchUpdate();
    }
    _sequences->ResumeAfterFrame(time._deltaTime, raw);
    _tweens->Update(time._deltaTime, raw);
    if (scene) {
        scene->RunPendingStarts();
        scene->DispatchLateUpdate();
        scene->FlushDestroys(time._deltaTime);
        _renderer->Render(*scene);
        scene->DispatchGui();
    }
    _scenes->ProcessPendingLoad();
}

}  // namespace hush::engine
