#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Cursor.h"
#include "engine/Event.h"
#include "engine/Time.h"
#include "engine/render/RenderSettings.h"

namespace hush::engine {

class AnimationSystem;
class AudioMixer;
class AudioSystem;
class ComponentRegistry;
class ContentLoader;
class Container;
class DebugLog;
class EventSystem;
class Gui;
class IInstaller;
class ILogSink;
class Input;
class IPreferencesBackend;
class IRenderer;
class MainThreadQueue;
class MeshLibrary;
class Microphone;
class Navigation;
class PhysicsWorld;
class PictureLibrary;
class Preferences;
class Random;
class RenderWorld;
class Scene;
class SceneManager;
class Screen;
class SequenceScheduler;
class TweenManager;

struct EngineOptions {
    std::uint32_t Seed = 0;
    // Where preferences live; empty keeps them in memory only (tests).
    std::filesystem::path DataDirectory;
    // The folder holding scenes/, templates/ and assets/.
    std::filesystem::path ContentRoot = "content";
    int ScreenWidth = 1280;
    int ScreenHeight = 720;
    // Attached to the debug log before any other part of the engine is made, so no line written while it starts
    // (a damaged preferences file set aside, say) is lost. Not owned: they must outlive the engine.
    std::vector<ILogSink*> LogSinks;
};

// Owns every service of one run. Nothing of it is global: two engines can live in one process.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    // Tears the active scene down, then writes changed preferences (the clean shutdown).
    ~Engine();

    [[nodiscard]] Time& GetTime() { return _time; }
    [[nodiscard]] const Time& GetTime() const { return _time; }
    [[nodiscard]] DebugLog& Log() const { return *_log; }
    [[nodiscard]] Random& GetRandom() const { return *_random; }
    [[nodiscard]] Preferences& Prefs() const { return *_preferences; }
    [[nodiscard]] TweenManager& Tweens() const { return *_tweens; }
    [[nodiscard]] SequenceScheduler& Sequences() const { return *_sequences; }
    [[nodiscard]] SceneManager& Scenes() const { return *_scenes; }
    [[nodiscard]] ComponentRegistry& Components() const { return *_components; }
    [[nodiscard]] ContentLoader& Content() const { return *_content; }
    [[nodiscard]] Container& AppContainer() const { return *_appContainer; }
    [[nodiscard]] MainThreadQueue& MainThread() const { return *_mainThread; }
    [[nodiscard]] Screen& GetScreen() const { return *_screen; }
    [[nodiscard]] EventSystem& Events() const { return *_eventSystem; }
    [[nodiscard]] IRenderer& Renderer() const { return *_renderer; }
    [[nodiscard]] PhysicsWorld& Physics() const { return *_physics; }
    // The navigation mesh and the agents' crowd; a scene load builds the mesh from the new scene's level geometry.
    [[nodiscard]] Navigation& GetNavigation() const { return *_navigation; }
    [[nodiscard]] Input& GetInput() const { return *_input; }
    [[nodiscard]] AnimationSystem& Animation() const { return *_animation; }
    [[nodiscard]] AudioSystem& Audio() const { return *_audio; }
    [[nodiscard]] Gui& GetGui() const { return *_gui; }
    [[nodiscard]] Microphone& GetMicrophone() const { return *_microphone; }
    [[nodiscard]] AudioMixer& Mixer() const { return *_mixer; }
    [[nodiscard]] Cursor& GetCursor() { return _cursor; }
    // Fog, ambient light and the shared sky material; see RenderSettings for what a scene load resets.
    [[nodiscard]] RenderSettings& GetRenderSettings() { return _renderSettings; }
    // The cameras, meshes and lights to draw, the pictures (generated and from files) and the meshes of the run.
    [[nodiscard]] RenderWorld& Rendering() const { return *_renderWorld; }
    [[nodiscard]] PictureLibrary& Pictures() const { return *_pictures; }
    [[nodiscard]] MeshLibrary& Meshes() const { return *_meshes; }
    // Frames a second the game asks for; 0 leaves the pace to the display. A window honours it; a headless run,
    // which runs as fast as it can, only keeps it.
    [[nodiscard]] int TargetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int framesPerSecond) { _targetFrameRate = framesPerSecond > 0 ? framesPerSecond : 0; }
    // The active scene, or null before the first load.
    [[nodiscard]] Scene* ActiveScene() const;

    void SetRenderer(std::unique_ptr<IRenderer> renderer);

    // Installers of the app-wide container. They run once per engine, in the order added, just before the first
    // scene is composed; the container then starts (its eager instances are made) and lives until the engine ends.
    void AddAppInstaller(std::unique_ptr<IInstaller> installer);
    // Runs the app-wide installers and starts the container, once; later calls do nothing.
    void StartAppContainer();
    [[nodiscard]] bool IsAppContainerStarted() const { return _appContainerStarted; }

    // Raised at the start of every frame, after the main-thread queue has run and before any physics step:
    // where platform stand-ins that live in real time deliver their events.
    Sink<> FrameBegun{_frameBegun};

    // One turn of the loop with `rawDeltaTime` seconds of real time since the previous one.
    void Frame(float rawDeltaTime);
    // A frame in its two halves, for a window that shows the last frame between them (see Window::RunFrame):
    // `Update` runs everything of a frame but drawing it, `Draw` draws it (the 3D picture, the GUI pass, the UI made
    // ready, the UI drawn) and then makes a scene load asked for during the frame. `Frame` is the two in a row.
    // `beforeUi`, when given, runs once before the UI is drawn (with no scene active, in its place): where a window
    // shows the last frame while the driver draws this one's picture.
    void Update(float rawDeltaTime);
    void Draw(const std::function<void()>& beforeUi = {});

    // Physics steps dispatched by the last frame (a frame of a slow machine runs several).
    [[nodiscard]] int StepsLastFrame() const { return _stepsLastFrame; }

private:
    Event<> _frameBegun;
    void BindEngineServices();
    void RunPhysicsStep(Scene* scene);

    Time _time;
    std::unique_ptr<DebugLog> _log;
    std::unique_ptr<Random> _random;
    std::unique_ptr<IPreferencesBackend> _preferencesBackend;
    std::unique_ptr<Preferences> _preferences;
    std::unique_ptr<TweenManager> _tweens;
    std::unique_ptr<SequenceScheduler> _sequences;
    std::unique_ptr<MainThreadQueue> _mainThread;
    std::unique_ptr<Screen> _screen;
    std::unique_ptr<EventSystem> _eventSystem;
    std::unique_ptr<IRenderer> _renderer;
    std::unique_ptr<ComponentRegistry> _components;
    std::unique_ptr<ContentLoader> _content;
    std::unique_ptr<PhysicsWorld> _physics;
    std::unique_ptr<Navigation> _navigation;
    std::unique_ptr<Input> _input;
    std::unique_ptr<AnimationSystem> _animation;
    std::unique_ptr<AudioMixer> _mixer;
    std::unique_ptr<Microphone> _microphone;
    std::unique_ptr<AudioSystem> _audio;
    // The rendered mix, handed to the microphone as its echo reference.
    Subscription _mixToMicrophone;
    std::unique_ptr<Gui> _gui;
    Cursor _cursor;
    RenderSettings _renderSettings;
    std::unique_ptr<RenderWorld> _renderWorld;
    std::unique_ptr<PictureLibrary> _pictures;
    std::unique_ptr<MeshLibrary> _meshes;
    int _targetFrameRate = 0;
    std::vector<std::unique_ptr<IInstaller>> _appInstallers;
    std::unique_ptr<Container> _appContainer;
    bool _appContainerStarted = false;
    std::unique_ptr<SceneManager> _scenes;
    int _stepsLastFrame = 0;
};

}  // namespace hush::engine
