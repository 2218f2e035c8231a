#include "app/App.h"

#include <cstdint>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>

#include "app/EventsFile.h"
#include "app/Script.h"
#include "app/WindowRun.h"
#include "composition/GameRegistration.h"
#include "core/LaunchOptions.h"
#include "engine/ContentLoader.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/input/Touch.h"
#include "engine/microphone/Microphone.h"
#include "engine/microphone/MicrophoneBackends.h"
#include "platform/PlatformInstaller.h"
#include "platform/analytics/DesktopAnalyticsSdk.h"
#include "platform/android/PermissionMode.h"
#include "platform/joystick/OnScreenJoystick.h"

namespace hush::app {

namespace {

constexpr const char* FirstSceneName = "Boot";
// A headless run with nothing to stop it ends after this much game time.
constexpr double LongestHeadlessRun = 600.0;

// The command line's words were checked by the parser; these cannot fail for them.
platform::PlatformOptions PlatformOptionsOf(const AppOptions& options) {
    platform::PlatformOptions platform;
    platform.Analytics = platform::ParseAnalyticsOutcome(options.Analytics).value_or(platform.Analytics);
    platform.Ads.Interstitial =
        platform::ParseInterstitialOutcome(options.Interstitial).value_or(platform.Ads.Interstitial);
    platform.Ads.Rewarded = platform::ParseRewardedOutcome(options.Rewarded).value_or(platform.Ads.Rewarded);
    platform.Ads.NetworkState = platform::ParseNetwork(options.Network).value_or(platform.Ads.NetworkState);
    platform.Ads.AdSeconds = options.AdSeconds;
    platform.Android.Permission =
        platform::ParsePermissionMode(options.Permission).value_or(platform::DefaultPermissionMode(options.Headless));
    return platform;
}

// The script's input actions, fed to the engine's input layer and the on-screen joystick; screenshots from the
// window, when the run has one.
ScriptInput ScriptInputOf(engine::Engine& engine, const WindowRun* window) {
    ScriptInput input;
    input.Stick = [&engine](glm::vec2 direction) {
        auto* stick = engine.AppContainer().TryResolve<platform::OnScreenJoystick>("the script's stick");
        if (!stick) throw std::runtime_error("this run has no on-screen joystick");
        stick->SetScriptDirection(direction.x, direction.y);
    };
    input.Axes = [&engine](glm::vec2 axes) { engine.GetInput().SetScriptAxes(axes.x, axes.y); };
    input.Touch = [&engine](const TouchStep& step) {
        engine.GetInput().QueueTouch(step.Finger, step.Phase, step.Position, step.Delta);
    };
    input.Key = [&engine](std::string_view name) {
        const std::optional<engine::Key> key = engine::KeyFromName(name);
        if (!key) return false;
        // A tap: down and up in the next frame, so both read true in it.
        engine.GetInput().QueueKeyDown(*key);
        engine.GetInput().QueueKeyUp(*key);
        return true;
    };
    if (window) {
        input.Screenshot = [&engine, window](const std::filesystem::path& file) { window->Screenshot(engine, file); };
    }
    return input;
}

}  // namespace

int RunApp(const AppOptions& options) {
    std::error_code ignored;
    std::filesystem::create_directories(options.DataDirectory, ignored);

    // The sinks and their files outlive the engine, whose teardown still logs.
    engine::Engine* running = nullptr;
    const auto stamp = [&running] {
        if (!running) return engine::LogStamp{};
        return engine::LogStamp{running->GetTime().TimeSinceStart(), running->GetTime().FrameCount()};
    };
    std::unique_ptr<EventsFile> events;
    if (!options.EventsFile.empty()) {
        events = std::make_unique<EventsFile>(options.EventsFile, stamp);
        if (!events->Good()) {
            std::cerr << "hush: cannot write the events file " << options.EventsFile << '\n';
            return ExitSetupError;
        }
    }
    std::optional<Script> script;
    if (!options.ScriptFile.empty()) {
        try {
            script = LoadScript(options.ScriptFile);
        } catch (const ScriptError& error) {
            std::cerr << "hush: " << error.what() << '\n';
            if (events) events->Write(engine::LogLevel::Error, error.what());
            return ExitScriptError;
        }
    }
    // The window comes first: the engine's screen takes its size.
    std::unique_ptr<WindowRun> window;
    if (!options.Headless) {
        std::string error;
        window = WindowRun::Open(options, error);
        if (!window) {
            std::cerr << "hush: cannot open the game's window: " << error
                      << "; run with --headless to play without a window\n";
            return ExitSetupError;
        }
    }
    std::ofstream logFile(options.DataDirectory / "hush.log", std::ios::trunc);
    engine::ConsoleLogSink console(std::cerr);
    engine::ConsoleLogSink logFileSink(logFile);

    engine::EngineOptions engineOptions;
    engineOptions.Seed = options.Seed;
    engineOptions.DataDirectory = options.DataDirectory;
    engineOptions.ContentRoot = options.ContentRoot;
    engineOptions.ScreenWidth = window ? window->Width() : options.ScreenWidth;
    engineOptions.ScreenHeight = window ? window->Height() : options.ScreenHeight;
    engine::Engine engine(engineOptions);
    running = &engine;
    // The microphone is chosen before anything can record: a bad --mic stops the run before the game starts.
    try {
        const std::string microphone = !options.Microphone.empty() ? options.Microphone
                                       : options.Headless          ? "none"
                                                                   : "default";
        engine.GetMicrophone().SetBackend(engine::MakeMicrophoneBackend(microphone, engine.Log()));
    } catch (const std::exception& error) {
        std::cerr << "hush: --mic " << options.Microphone << ": " << error.what() << '\n';
        return ExitSetupError;
    }
    engine.Log().AddSink(console);
    if (logFile) engine.Log().AddSink(logFileSink);
    if (events) engine.Log().AddSink(*events);

    if (options.Touch) engine.GetInput().SetPlayDevice(engine::PlayDevice::TouchScreen);
    if (window) {
        std::string error;
        if (!window->Attach(engine, error)) {
            std::cerr << "hush: cannot draw in the game's window: " << error
                      << "; run with --headless to play without a window\n";
            return ExitSetupError;
        }
    }

    engine.AddAppInstaller(std::make_unique<platform::PlatformInstaller>(PlatformOptionsOf(options), options.DataDirectory));
    const std::string first = options.Scene.empty() ? FirstSceneName : options.Scene;
    LaunchOptions launch;
    launch.Debug = options.Debug;
    // A run started directly in a scene stays there when the services report ready.
    if (first != FirstSceneName) launch.GateScene = first;
    RegisterGame(engine, launch);

    engine::Subscription analyticsLines;
    engine::Subscription sceneLines;
    try {
        engine.Content().RegisterScenes();
        if (!engine.Scenes().HasScene(first)) {
            std::cerr << "hush: --scene " << first << ": no such scene in " << options.ContentRoot << "\n"
                      << "Run 'hush --help' for the usage.\n";
            return ExitUsage;
        }
        // Made before the first scene so that what the services log and send at start-up is in the events file.
        engine.StartAppContainer();
        if (events) {
            auto& analytics = engine.AppContainer().Resolve<platform::DesktopAnalyticsSdk>();
            analyticsLines = analytics.EventLogged.Subscribe([&events](std::string_view name) { events->Analytics(name); });
            sceneLines = engine.Scenes().SceneLoaded.Subscribe([&events](engine::Scene& scene) {
                events->SceneLoaded(scene.Name());
            });
        }
        engine.Scenes().LoadSceneNow(first);
    } catch (const engine::ContentError& error) {
        std::cerr << "hush: " << error.what() << '\n';
        return ExitSetupError;
    } catch (const std::exception& error) {
        std::cerr << "hush: the first scene could not be set up: " << error.what() << '\n';
        return ExitSetupError;
    }

    std::optional<ScriptRunner> runner;
    if (script) runner.emplace(engine, std::move(*script), ScriptInputOf(engine, window.get()), events.get());

    // The run's length counts real (unscaled) time, so a time scale of 0 cannot make it endless. Without
    // --seconds, a scripted run ends once its script has run out, and a window's run when the player closes it.
    const double seconds =
        options.Seconds.value_or(window ? std::numeric_limits<double>::infinity() : LongestHeadlessRun);
    const auto timeLeft = [&] {
        return engine.GetTime().UnscaledTimeSinceStart() + options.FrameDeltaTime / 2.0 < seconds;
    };
    // A window's frames keep pace with the display and the clock: real devices (the microphone) deliver in real
    // time. A headless run goes as fast as it can.
    while (timeLeft()) {
        if (runner) {
            runner->RunDue();
            if (runner->Error()) return ExitScriptError;
        }
        float frameTime = options.FrameDeltaTime;
        if (window) {
            if (!window->TakeDueScreenshots(engine)) return ExitSetupError;
            if (!window->NextFrame(engine)) break;
            frameTime = window->FrameTime(engine);
        }
        engine.Frame(frameTime);
        if (runner && (runner->QuitRequested() || (!options.Seconds && runner->Finished()))) break;
    }
    if (runner && !runner->Finished()) {
        runner->RunEnded();
        if (runner->Error()) return ExitScriptError;
    }
    if (events && !events->Good()) {
        std::cerr << "hush: the events file " << options.EventsFile << " could not be written to the end\n";
        return ExitSetupError;
    }
    return ExitCompleted;
}

}  // namespace hush::app
