#include "app/App.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "engine/ContentLoader.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"

namespace hush::app {

namespace {

constexpr const char* FirstSceneName = "Boot";
// A headless run with nothing to stop it ends after this much game time.
constexpr double LongestHeadlessRun = 600.0;

}  // namespace

int RunApp(const AppOptions& options) {
    std::error_code ignored;
    std::filesystem::create_directories(options.DataDirectory, ignored);

    // The sinks and their files outlive the engine, whose teardown still logs.
    std::ofstream eventsFile;
    if (!options.EventsFile.empty()) {
        eventsFile.open(options.EventsFile, std::ios::trunc);
        if (!eventsFile) {
            std::cerr << "hush: cannot write the events file " << options.EventsFile << '\n';
            return ExitSetupError;
        }
    }
    std::ofstream logFile(options.DataDirectory / "hush.log", std::ios::trunc);
    engine::ConsoleLogSink console(std::cerr);
    engine::ConsoleLogSink logFileSink(logFile);
    engine::Engine* running = nullptr;
    engine::JsonLinesLogSink events(eventsFile, [&running] {
        if (!running) return engine::LogStamp{};
        return engine::LogStamp{running->GetTime().TimeSinceStart(), running->GetTime().FrameCount()};
    });

    engine::EngineOptions engineOptions;
    engineOptions.Seed = options.Seed;
    engineOptions.DataDirectory = options.DataDirectory;
    engineOptions.ContentRoot = options.ContentRoot;
    engine::Engine engine(engineOptions);
    running = &engine;
    engine.Log().AddSink(console);
    if (logFile) engine.Log().AddSink(logFileSink);
    if (eventsFile.is_open()) engine.Log().AddSink(events);

    if (!options.Headless) {
        std::cerr << "hush: there is no window yet; running headless with a fixed frame time\n";
    }

    const std::string first = options.Scene.empty() ? FirstSceneName : options.Scene;
    try {
        engine.Content().RegisterScenes();
        if (!engine.Scenes().HasScene(first)) {
            std::cerr << "hush: --scene " << first << ": no such scene in " << options.ContentRoot << "\n"
                      << "Run 'hush --help' for the usage.\n";
            return ExitUsage;
        }
        engine.Scenes().LoadSceneNow(first);
    } catch (const engine::ContentError& error) {
        std::cerr << "hush: " << error.what() << '\n';
        return ExitSetupError;
    } catch (const std::exception& error) {
        std::cerr << "hush: the first scene could not be set up: " << error.what() << '\n';
        return ExitSetupError;
    }

    // The run's length counts real (unscaled) time, so a time scale of 0 cannot make it endless.
    const double seconds = options.Seconds.value_or(LongestHeadlessRun);
    while (engine.GetTime().UnscaledTimeSinceStart() + options.FrameDeltaTime / 2.0 < seconds) {
        engine.Frame(options.FrameDeltaTime);
    }
    return ExitCompleted;
}

}  // namespace hush::app
