/*
 * Builds the services of a run, wires them together and drives them through one frame at a time.
 * Update turns real time into scaled game time, runs as many fixed physics steps as that time has
 * filled, then updates the scene, sequences, tweens, animation and audio. Draw renders the result
 * and makes a pending scene load last. The services share the engine's Time, and the order of
 * construction, of the frame's phases and of shutdown matters throughout.
 */
#include "engine/Engine.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/Container.h"
#include "engine/ContentLoader.h"
#include "engine/DebugLog.h"
#include "engine/EngineComponents.h"
#include "engine/FilePreferencesBackend.h"
#include "engine/IInstaller.h"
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
#include "engine/animation/AnimationSystem.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/microphone/Microphone.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Gui.h"

namespace hush::engine {

namespace {

// Called once the sinks are attached, so what the file backend logs can reach them.
std::unique_ptr<IPreferencesBackend> MakePreferencesBackend(const EngineOptions& options, DebugLog& log) {
    if (options.DataDirectory.empty()) return std::make_unique<MemoryPreferencesBackend>();
    return std::make_unique<FilePreferencesBackend>(options.DataDirectory / "preferences.json", log);
}

}  // namespace

// Members are initialised in the order the header declares them, whatever the order here: the log
// precedes the services that take it, and the mixer precedes the audio system. Parts that take the
// engine itself are made in the body, and their accessors must not be used before that.
Engine::Engine(EngineOptions options)
    : _log(std::make_unique<DebugLog>()),
      _random(std::make_unique<Random>(options.Seed)),
      _tweens(std::make_unique<TweenManager>()),
      _sequences(std::make_unique<SequenceScheduler>(_log.get())),
      _mainThread(std::make_unique<MainThreadQueue>()),
      _screen(std::make_unique<Screen>(options.ScreenWidth, options.ScreenHeight)),
      _renderer(std::make_unique<NullRenderer>()),
      _components(std::make_unique<ComponentRegistry>()),
      _input(std::make_unique<Input>()),
      _animation(std::make_unique<AnimationSystem>()),
      _mixer(std::make_unique<AudioMixer>()),
      _microphone(std::make_unique<Microphone>(*_log)),
      _audio(std::make_unique<AudioSystem>(*_log, *_mixer)),
      _gui(std::make_unique<Gui>()),
      _renderWorld(std::make_unique<RenderWorld>()),
      _pictures(std::make_unique<PictureLibrary>(options.ContentRoot)),
      _meshes(std::make_unique<MeshLibrary>(options.ContentRoot)),
      _appContainer(std::make_unique<Container>()) {
    for (ILogSink* sink : options.LogSinks) _log->AddSink(*sink);
    _preferencesBackend = MakePreferencesBackend(options, *_log);
    _preferences = std::make_unique<Preferences>(*_preferencesBackend);
    _eventSystem = std::make_unique<EventSystem>(*this);
    // Mouse and touches press the UI too, as a finger does on a phone.
    _input->ForwardPointersTo(_eventSystem.get());
    _physics = std::make_unique<PhysicsWorld>(*this);
    _navigation = std::make_unique<Navigation>(*this);
    // A scene whose mesh was baked with the content loads it instead of running Recast (docs/content-format.md).
    _navigation->SetBakedFolder(options.ContentRoot / "navmeshes");
    // The callback uses the engine and its microphone. The subscription is declared after the
    // microphone and the audio system, so it is destroyed before either of them.
    _mixToMicrophone = _audio->MixRendered.Subscribe([this](std::span<const float> mono, int latencyFrames) {
        _microphone->PushOutputMix(mono, AudioSystem::Frequency, latencyFrames);
    });
    RegisterEngineComponents(*_components);
    _scenes = std::make_unique<SceneManager>(*this);
    _content = std::make_unique<ContentLoader>(*this, options.ContentRoot);
    // Comes last because it dereferences services made above, the scene manager among them.
    BindEngineServices();
}

Engine::~Engine() {
    // The scene goes first, while every service its objects may use still exists. Preferences are
    // saved after it, so values changed during the teardown are written too.
    _scenes->UnloadActiveScene();
    _preferences->SaveIfChanged();
    _scenes.reset();
    // What the app-wide container made may still hold the installers' objects: it goes first.
    _appContainer.reset();
    _appInstallers.clear();
}

void Engine::BindEngineServices() {
    // The engine's own services, for constructor injection of app-wide and scene objects.
    Container& app = *_appContainer;
    app.Bind<Engine>().FromInstance(*this);
    app.Bind<DebugLog>().FromInstance(*_log);
    app.Bind<SceneManager>().FromInstance(*_scenes);
    app.Bind<MainThreadQueue>().FromInstance(*_mainThread);
    app.Bind<Preferences>().FromInstance(*_preferences);
    app.Bind<Random>().FromInstance(*_random);
    app.Bind<TweenManager>().FromInstance(*_tweens);
    app.Bind<Microphone>().FromInstance(*_microphone);
    app.Bind<AudioMixer>().FromInstance(*_mixer);
    app.Bind<AudioSystem>().FromInstance(*_audio);
}

void Engine::AddAppInstaller(std::unique_ptr<IInstaller> installer) { _appInstallers.push_back(std::move(installer)); }

void Engine::StartAppContainer() {
    if (_appContainerStarted) return;
    // Set before the installers run, so a nested call from one of them returns at once instead of
    // installing twice.
    _appContainerStarted = true;
    for (const auto& installer : _appInstallers) installer->InstallBindings(*_appContainer);
    _appContainer->Start();
}

Scene* Engine::ActiveScene() const { return _scenes->ActiveScene(); }

void Engine::SetRenderer(std::unique_ptr<IRenderer> renderer) {
    // Null brings back the NullRenderer, so the pointer is never empty and Renderer() can
    // dereference it. The previous renderer is destroyed here, which ends any reference to it.
    _renderer = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
}

// One fixed step. It also runs without a scene, so the microphone, navigation, physics and
// sequences keep advancing; only the scene's own hooks are skipped.
void Engine::RunPhysicsStep(Scene* scene) {
    _time._inFixedStep = true;
    _microphone->Advance(_time._fixedDeltaTime);
    if (scene) {
        scene->RunPendingStarts();
        scene->DispatchFixedUpdate();
    }
    // Agents move before the physics world steps, so their colliders are where they are in this step.
    _navigation->Step(_time._fixedDeltaTime);
    _physics->Step(_time._fixedDeltaTime);
    // Resumed after the world has stepped, so a sequence waiting on physics sees this step's
    // result.
    _sequences->ResumeAfterPhysicsStep();
    ++_time._fixedStepCount;
    _time._inFixedStep = false;
}

void Engine::Frame(float rawDeltaTime) {
    Update(rawDeltaTime);
    Draw();
}

void Engine::Update(float rawDeltaTime) {
    Time& time = _time;
    ++time._frameCount;
    const float raw = std::max(rawDeltaTime, 0.f);
    time._unscaledDeltaTime = raw;
    // The cap applies before the scale, and only to game time. With a raw time of 0.5, a cap of
    // 0.25 and a scale of 0.5, game time advances by 0.125 while unscaled time advances by the
    // full 0.5.
    time._deltaTime = std::min(raw, time._maximumDeltaTime) * time._timeScale;
    time._time += time._deltaTime;
    time._unscaledTime += raw;
    time._accumulator += time._deltaTime;

    _mainThread->Drain();
    _frameBegun.Raise();
    // Devices that came or went since the last frame end their recordings before anything of this frame runs.
    _microphone->PollDevices();
    // Input gets the raw time, so it keeps running when the time scale is 0.
    _input->BeginFrame(raw);
    _eventSystem->ProcessPointers();

    _microphone->SetOutputLive(_audio->IsRendering());
    // Fetched once and used for the whole update; a load requested meanwhile waits for the end of
    // Draw.
    Scene* scene = ActiveScene();
    if (scene) scene->RunPendingStarts();
    // The clamp keeps the backlog under one step more than the cap allows; the count guards rounding.
    const double step = time._fixedDeltaTime;
    // With a cap of 0.25 and a step of 0.1 the quotient 2.5 is cut to 2, so at most 3 steps run in
    // a frame.
    const int maxSteps = static_cast<int>(time._maximumDeltaTime / time._fixedDeltaTime) + 1;
    _stepsLastFrame = 0;
    while (time._accumulator >= step && _stepsLastFrame < maxSteps) {
        RunPhysicsStep(scene);
        time._accumulator -= step;
        ++_stepsLastFrame;
    }
    // At the limit, no more than one step of backlog is carried over. With those numbers and a
    // time scale of 4, a full frame adds 1.0: three steps use 0.3, and the remaining 0.7 is cut to
    // 0.1.
    if (_stepsLastFrame == maxSteps) time._accumulator = std::min(time._accumulator, step);

    if (scene) {
        // Repeated before each dispatch, so objects that became pending in the phase before are
        // started ahead of their next hook.
        scene->RunPendingStarts();
        scene->DispatchUpdate();
    }
    // Sequences and tweens get both times, so they can follow either scaled or real time. All four
    // systems run before the late update, whose hooks therefore see this frame's results.
    _sequences->ResumeAfterFrame(time._deltaTime, raw);
    _tweens->Update(time._deltaTime, raw);
    _animation->Update(time._deltaTime, _renderer->DrawsPicture());
    _audio->Update(time._deltaTime, raw);
    if (scene) {
        scene->RunPendingStarts();
        scene->DispatchLateUpdate();
        // Destroys are flushed after the last hook of the update, so Draw works on the scene
        // without those objects.
        scene->FlushDestroys(time._deltaTime);
    }
}

void Engine::Draw(const std::function<void()>& beforeUi) {
    Scene* scene = ActiveScene();
    if (scene) {
        _renderer->Render(*scene);
        _gui->BeginPass();
        scene->DispatchGui();
        _renderer->PrepareUi(*scene, *_gui);
    }
    if (beforeUi) beforeUi();
    if (scene) _renderer->RenderUi();
    // Runs after all drawing, so the scene pointer held above is not replaced while in use. It
    // also runs with no active scene, which lets the first load happen.
    _scenes->ProcessPendingLoad();
}

}  // namespace hush::engine
