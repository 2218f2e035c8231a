#pragma once

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/CommandLine.h"
#include "app/EventsFile.h"
#include "app/ScriptRunner.h"
#include "app/WindowRun.h"
#include "engine/DebugLog.h"
#include "engine/Event.h"

namespace hush::engine {
class Engine;
}

namespace hush::app {

class Monkey;

// Exit codes of a run.
enum ExitCode { ExitCompleted = 0, ExitSetupError = 1, ExitUsage = 2, ExitScriptError = 3 };

// One run of the game. SetUp builds it in the order that loses no log line: the log's sinks (the console, the
// events file, hush.log once the data directory is there), then the engine and everything that logs while it starts,
// then a check of all content before the first scene; Run drives the loop. Members die in the reverse order, so the
// engine's teardown (which still logs and saves) finishes before the sinks go.
class AppSession {
public:
    explicit AppSession(AppOptions options);
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;
    ~AppSession();

    // Everything up to the first scene, loaded. Empty when the run may go on; otherwise the exit code to end it
    // with at once (the reason was printed and logged).
    [[nodiscard]] std::optional<int> SetUp();
    // Frames until the run ends (its length, the script's end or a quit, an invariant the monkey found broken); the
    // exit code. Only after SetUp returned empty.
    [[nodiscard]] int Run();

    [[nodiscard]] engine::Engine& GetEngine() const { return *_engine; }
    [[nodiscard]] const AppOptions& Options() const { return _options; }

private:
    [[nodiscard]] std::optional<int> OpenDataDirectory();
    // The console and the events file: they exist before anything can fail or log.
    [[nodiscard]] std::optional<int> OpenSinks();
    // hush.log in the data directory; a log that cannot be written is a warning, and the run goes on without it.
    void OpenLogFile();
    [[nodiscard]] std::optional<int> LoadContent();
    // --bake-navmesh, once every scene has been checked: the exit code.
    [[nodiscard]] int BakeNavMeshes();
    // A fault that ends the run before it starts: "hush: <text>" on the console, an error line in hush.log and the
    // events file; returns `code`.
    int Fail(int code, const std::string& text);
    // The scene the run opens: --scene, else the mode's own ("Boot" for the game, "Level" for the level mode).
    [[nodiscard]] std::string FirstScene() const;
    // The run's length: --seconds, else the longest headless run.
    [[nodiscard]] double RunSeconds() const;
    void ChooseMonkeyOutcomes();
    // A line for the sinks that exist before the engine does.
    void WriteEarly(engine::LogLevel level, std::string_view text);

    AppOptions _options;
    // Outlives the engine, whose renderer draws in its context.
    std::unique_ptr<WindowRun> _window;
    std::ofstream _logFile;
    std::unique_ptr<engine::ConsoleLogSink> _console;
    std::unique_ptr<engine::ConsoleLogSink> _logFileSink;
    std::unique_ptr<EventsFile> _events;
    std::unique_ptr<engine::Engine> _engine;
    engine::Subscription _analyticsLines;
    engine::Subscription _sceneLines;
    std::optional<Script> _script;
    std::optional<ScriptRunner> _runner;
    std::unique_ptr<Monkey> _monkey;
};

// Sets a session up and runs it; the exit code.
[[nodiscard]] int RunApp(const AppOptions& options);

}  // namespace hush::app
