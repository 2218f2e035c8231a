#include "app/App.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <utility>

#include "app/MicrophoneSetup.h"
#include "app/Monkey.h"
#include "app/ScriptParser.h"
#include "app/WindowRun.h"
#include "composition/GameRegistration.h"
#include "core/LaunchOptions.h"
#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundFile.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/input/Touch.h"
#include "engine/microphone/Microphone.h"
#include "engine/microphone/SimulatedDevices.h"
#include "engine/microphone/SynthMicrophone.h"
#include "engine/navigation/Navigation.h"
#include "platform/PlatformInstaller.h"
#include "platform/analytics/DesktopAnalyticsSdk.h"
#include "platform/android/PermissionMode.h"
#include "platform/joystick/OnScreenJoystick.h"

namespace hush::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* FirstSceneName = "Boot";
// The level mode opens in its own scene, with the same app-wide services.
constexpr const char* LevelSceneName = "Level";
// A headless run with nothing to stop it ends after this much game time.
constexpr double LongestHeadlessRun = 600.0;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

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
    input.Microphone = [&engine](engine::MicrophoneFault fault, std::string_view device) {
        engine::MicrophoneFaults* faults = engine.GetMicrophone().Backend().Faults();
        if (!faults)
            throw std::runtime_error("this run's microphone is not simulated (give --mic file:, synth: or loopback:)");
        faults->Inject(fault, device);
    };
    return input;
}

}  // namespace

AppSession::AppSession(AppOptions options) : _options(std::move(options)) {}

AppSession::~AppSession() {
    // What the engine logs while it goes must still reach the sinks: it dies first, they after it.
    _monkey.reset();
    _runner.reset();
    _analyticsLines = {};
    _sceneLines = {};
    _engine.reset();
    _window.reset();
}

void AppSession::WriteEarly(engine::LogLevel level, std::string_view text) {
    if (_console) _console->Write(level, text);
    if (_logFileSink) _logFileSink->Write(level, text);
    if (_events) _events->Write(level, text);
}

int AppSession::Fail(int code, const std::string& text) {
    std::cerr << "hush: " << text << '\n';
    if (_logFileSink) _logFileSink->Write(engine::LogLevel::Error, text);
    if (_events) _events->Write(engine::LogLevel::Error, text);
    return code;
}

std::optional<int> AppSession::OpenDataDirectory() {
    const fs::path& directory = _options.DataDirectory;
    std::error_code error;
    const fs::file_status status = fs::status(directory, error);
    // Preferences, the log and the analytics file all live there: a run without it would lose them at the end.
    if (fs::exists(status) && !fs::is_directory(status))
        return Fail(ExitSetupError, "the data directory " + Quoted(directory) + " is not a folder");
    fs::create_directories(directory, error);
    if (error)
        return Fail(ExitSetupError,
                    "the data directory " + Quoted(directory) + " cannot be made (" + error.message() + ")");
    return std::nullopt;
}

std::optional<int> AppSession::OpenSinks() {
    // The sinks' stamp reads the engine once it exists; lines written before carry time 0, frame 0.
    const auto stamp = [this] {
        if (!_engine) return engine::LogStamp{};
        return engine::LogStamp{_engine->GetTime().TimeSinceStart(), _engine->GetTime().FrameCount()};
    };
    _console = std::make_unique<engine::ConsoleLogSink>(std::cerr);
    if (!_options.EventsFile.empty()) {
        _events = std::make_unique<EventsFile>(_options.EventsFile, stamp);
        if (!_events->Good()) {
            _events.reset();
            return Fail(ExitSetupError, "cannot write the events file " + _options.EventsFile.string());
        }
    }
    return std::nullopt;
}

void AppSession::OpenLogFile() {
    const fs::path path = _options.DataDirectory / "hush.log";
    _logFile.open(path, std::ios::trunc);
    const int error = errno;
    if (_logFile) {
        _logFileSink = std::make_unique<engine::ConsoleLogSink>(_logFile);
        return;
    }
    std::error_code ignored;
    const std::string reason = fs::is_directory(path, ignored) ? "it is a folder" : std::string(std::strerror(error));
    WriteEarly(engine::LogLevel::Warning, "The log file " + Quoted(path) + " cannot be written (" + reason +
                                              "); this run logs only to the console" +
                                              (_events ? " and the events file" : ""));
}

std::optional<int> AppSession::LoadContent() {
    const fs::path& root = _options.ContentRoot;
    std::error_code error;
    if (!fs::exists(root, error)) return Fail(ExitSetupError, "the content folder " + Quoted(root) + " does not exist");
    if (!fs::is_directory(root, error))
        return Fail(ExitSetupError, "the content folder " + Quoted(root) + " is not a folder");

    const std::string first = FirstScene();
    try {
        _engine->Content().RegisterScenes();
        if (!_engine->Scenes().HasScene(first)) {
            if (!_options.Scene.empty()) {
                std::cerr << "hush: --scene " << first << ": no such scene in " << root << "\n"
                          << "Run 'hush --help' for the usage.\n";
                return ExitUsage;
            }
            return Fail(ExitSetupError, "the content folder " + Quoted(root) + " has no scene '" + first +
                                            "', the scene the game opens first (no file of scenes/ declares it)");
        }
        // Made before the first scene so that what the services log and send at start-up is in the events file.
        _engine->StartAppContainer();
        if (_events) {
            auto& analytics = _engine->AppContainer().Resolve<platform::DesktopAnalyticsSdk>();
            _analyticsLines =
                analytics.EventLogged.Subscribe([this](std::string_view name) { _events->Analytics(name); });
            _sceneLines = _engine->Scenes().SceneLoaded.Subscribe(
                [this](engine::Scene& scene) { _events->SceneLoaded(scene.Name()); });
        }
        // Every scene, template and asset, before the first frame: a fault in a scene that only loads later (the
        // game scene behind the boot gate) stops the run now, whichever scene comes first.
        _engine->Content().CheckAll();
        if (_options.BakeNavMeshes) return BakeNavMeshes();
        _engine->Scenes().LoadSceneNow(first);
    } catch (const engine::ContentError& fault) {
        return Fail(ExitSetupError, fault.what());
    } catch (const std::exception& fault) {
        return Fail(ExitSetupError, std::string("the first scene could not be set up: ") + fault.what());
    }
    return std::nullopt;
}

int AppSession::BakeNavMeshes() {
    engine::SceneManager& scenes = _engine->Scenes();
    const fs::path& folder = _engine->GetNavigation().BakedFolder();
    bool failed = false;
    for (const std::string& name : scenes.SceneNames()) {
        switch (scenes.BakeNavMesh(name)) {
            using Result = engine::Navigation::BakeResult;
            case Result::Written:
                std::cout << "hush: baked the navigation mesh of scene '" << name << "' into "
                          << _engine->GetNavigation().BakedFile(name).string() << "\n";
                break;
            case Result::Unchanged:
                std::cout << "hush: the baked navigation mesh of scene '" << name << "' is current\n";
                break;
            case Result::NoMesh:
                std::cout << "hush: scene '" << name << "' has no navigation mesh\n";
                break;
            case Result::Failed:
                failed = true;
                break;
        }
    }
    // A file no scene bakes any more (a scene renamed or removed) would only ever be stale.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".navmesh" || scenes.HasScene(entry.path().stem().string())) continue;
        std::error_code removeError;
        fs::remove(entry.path(), removeError);
        if (removeError) {
            _engine->Log().LogError("the stale baked navigation mesh " + Quoted(entry.path()) + " cannot be removed (" +
                                    removeError.message() + ")");
            failed = true;
        } else {
            std::cout << "hush: removed the stale baked navigation mesh " << entry.path().string() << "\n";
        }
    }
    return failed ? ExitSetupError : ExitCompleted;
}

std::optional<int> AppSession::SetUp() {
    if (_options.ListMicrophones) return ListMicrophones(_options);
    if (auto stop = OpenSinks()) return stop;
    if (auto stop = OpenDataDirectory()) return stop;
    OpenLogFile();
    if (!_options.ScriptFile.empty()) {
        try {
            _script = LoadScript(_options.ScriptFile);
        } catch (const ScriptError& error) {
            return Fail(ExitScriptError, error.what());
        }
    }

    // The window comes before the engine: the engine's screen takes its size.
    if (!_options.Headless) {
        std::string error;
        _window = WindowRun::Open(_options, error);
        if (!_window)
            return Fail(ExitSetupError,
                        "cannot open the game's window: " + error + "; run with --headless to play without a window");
    }

    engine::EngineOptions engineOptions;
    engineOptions.Seed = _options.Seed;
    engineOptions.DataDirectory = _options.DataDirectory;
    engineOptions.ContentRoot = _options.ContentRoot;
    engineOptions.ScreenWidth = _window ? _window->Width() : _options.ScreenWidth;
    engineOptions.ScreenHeight = _window ? _window->Height() : _options.ScreenHeight;
    engineOptions.LogSinks.push_back(_console.get());
    if (_logFileSink) engineOptions.LogSinks.push_back(_logFileSink.get());
    if (_events) engineOptions.LogSinks.push_back(_events.get());
    _engine = std::make_unique<engine::Engine>(engineOptions);

    // The microphone is chosen before anything can record: a bad --mic stops the run before the game starts.
    const std::string microphone = !_options.Microphone.empty() ? _options.Microphone
                                   : _options.Headless          ? "none"
                                                                : "default";
    try {
        if (_options.Monkey && _options.Microphone.empty()) {
            _engine->GetMicrophone().SetBackend(std::make_unique<engine::SynthMicrophoneBackend>(
                Monkey::MicrophoneBursts(*_options.Monkey, RunSeconds())));
        } else {
            _engine->GetMicrophone().SetBackend(MakeRunMicrophone(_options, _engine->Log()));
        }
    } catch (const std::exception& error) {
        return Fail(ExitSetupError, "--mic " + microphone + ": " + error.what());
    }
    if (auto missing = MissingMicrophoneDevice(_options, _engine->GetMicrophone().Devices()))
        return Fail(ExitUsage, *missing);
    // The sound output is chosen before content loads, so that sounds are made at load when they will be heard.
    if (!_options.AudioOut.empty()) {
        try {
            _engine->Audio().OutputToFile(_options.AudioOut);
        } catch (const engine::SoundFileError& error) {
            return Fail(ExitSetupError, "--audio-out " + _options.AudioOut.string() + ": " + error.what());
        }
    } else if (!_options.Headless) {
        _engine->Audio().OutputToDevice(engine::MakeSdlOutputDevice());
    }
    if (_options.Touch) _engine->GetInput().SetPlayDevice(engine::PlayDevice::TouchScreen);
    if (_window) {
        std::string error;
        if (!_window->Attach(*_engine, error))
            return Fail(ExitSetupError, "cannot draw in the game's window: " + error +
                                            "; run with --headless to play without a window");
    }

    if (_options.Monkey) ChooseMonkeyOutcomes();
    _engine->AddAppInstaller(
        std::make_unique<platform::PlatformInstaller>(PlatformOptionsOf(_options), _options.DataDirectory));
    LaunchOptions launch;
    launch.Debug = _options.Debug;
    launch.MicrophoneDevice = _options.MicrophoneDevice;
    launch.LoudnessTraceFile = _options.LoudnessTrace;
    // A run started directly in a scene (the level mode's included) stays there when the services report ready.
    if (FirstScene() != FirstSceneName) launch.GateScene = FirstScene();
    RegisterGame(*_engine, launch);
    if (auto stop = LoadContent()) return stop;

    if (_script) _runner.emplace(*_engine, std::move(*_script), ScriptInputOf(*_engine, _window.get()), _events.get());
    if (_options.Monkey) _monkey = std::make_unique<Monkey>(*_engine, *_options.Monkey);
    return std::nullopt;
}

std::string AppSession::FirstScene() const {
    if (!_options.Scene.empty()) return _options.Scene;
    return _options.Mode == "level" ? LevelSceneName : FirstSceneName;
}

double AppSession::RunSeconds() const { return _options.Seconds.value_or(LongestHeadlessRun); }

// What the ads do, unless the command line says: picked by the seed, so seeds differ in that too.
void AppSession::ChooseMonkeyOutcomes() {
    std::mt19937 random(*_options.Monkey);
    const auto pick = [&random](std::initializer_list<const char*> words) {
        return std::string(*(words.begin() + std::uniform_int_distribution<std::size_t>(0, words.size() - 1)(random)));
    };
    const std::string interstitial = pick({"ready", "none", "fail-load", "fail-show"});
    const std::string rewarded = pick({"complete", "close-early", "none", "fail-load", "fail-show"});
    if (_options.Interstitial.empty()) _options.Interstitial = interstitial;
    if (_options.Rewarded.empty()) _options.Rewarded = rewarded;
    _engine->Log().Log("Monkey (seed " + std::to_string(*_options.Monkey) + "): interstitials " +
                       _options.Interstitial + ", rewarded videos " + _options.Rewarded);
}

int AppSession::Run() {
    engine::Engine& engine = *_engine;
    // The run's length counts real (unscaled) time, so a time scale of 0 cannot make it endless. Without
    // --seconds, a scripted run ends once its script has run out, and a window's run when the player closes it.
    const double seconds = _options.Seconds.value_or(_window ? std::numeric_limits<double>::infinity() : RunSeconds());
    const auto timeLeft = [&] {
        return engine.GetTime().UnscaledTimeSinceStart() + _options.FrameDeltaTime / 2.0 < seconds;
    };
    // A window's frames keep pace with the display and the clock: real devices (the microphone) deliver in real
    // time. A headless run goes as fast as it can.
    while (timeLeft()) {
        if (_runner) {
            _runner->RunDue();
            if (_runner->Error()) return ExitScriptError;
        }
        float frameTime = _options.FrameDeltaTime;
        if (_window) {
            if (!_window->TakeDueScreenshots(engine)) return ExitSetupError;
            if (!_window->NextFrame(engine)) break;
            frameTime = _window->FrameTime(engine);
        }
        if (_monkey) _monkey->Act();
        if (_window) {
            _window->RunFrame(engine, frameTime);
        } else {
            engine.Frame(frameTime);
        }
        if (_monkey) {
            _monkey->Check();
            if (_monkey->Error()) return ExitScriptError;
        }
        if (_runner && (_runner->QuitRequested() || (!_options.Seconds && _runner->Finished()))) break;
    }
    if (_runner && !_runner->Finished()) {
        _runner->RunEnded();
        if (_runner->Error()) return ExitScriptError;
    }
    if (_events && !_events->Good()) {
        std::cerr << "hush: the events file " << _options.EventsFile << " could not be written to the end\n";
        return ExitSetupError;
    }
    return ExitCompleted;
}

int RunApp(const AppOptions& options) {
    AppSession session(options);
    if (const std::optional<int> stop = session.SetUp()) return *stop;
    return session.Run();
}

}  // namespace hush::app
