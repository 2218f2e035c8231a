#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Container.h"
#include "engine/Event.h"
#include "engine/Task.h"
#include "platform/analytics/IAnalyticsSdk.h"

namespace hush::engine {
class Engine;
}

namespace hush::platform {

// How the desktop stand-in's dependency check ends, chosen per run (headless runs script it).
enum class AnalyticsOutcome {
    Available,    // the check succeeds in the first frame after it was asked for
    Unavailable,  // the check completes in that frame with UnavailableMissing
    Never,        // the check never completes while the SDK lives
    FailStart,    // the check cannot even start: CheckAndFixDependenciesAsync throws
};

// The analytics SDK of a desktop build. Events go to `analytics.jsonl` in the data directory, one JSON object per
// line: {"t": real seconds since this SDK was made, "session": this run's id, "name": the event}. The file is
// started afresh when the SDK is made, so it holds this run's events only. Main thread only.
class DesktopAnalyticsSdk final : public IAnalyticsSdk {
public:
    using Interfaces = engine::Implements<IAnalyticsSdk>;
    static constexpr const char* EventsFileName = "analytics.jsonl";
    // The status of an unavailable check.
    static constexpr DependencyStatus UnavailableStatus = DependencyStatus::UnavailableMissing;

    // An empty `dataDirectory` writes no file. The session id is drawn from the engine's random numbers, so a run
    // with a given seed gets the same id every time.
    DesktopAnalyticsSdk(engine::Engine& engine, AnalyticsOutcome outcome, const std::filesystem::path& dataDirectory);
    DesktopAnalyticsSdk(const DesktopAnalyticsSdk&) = delete;
    DesktopAnalyticsSdk& operator=(const DesktopAnalyticsSdk&) = delete;
    // A check still running is faulted here (its continuations are released with it): a task whose continuations
    // wait for ever keeps itself alive. Main-thread continuations are only posted, so during the engine's
    // teardown they never run; plain ContinueWith continuations run inside this destructor.
    ~DesktopAnalyticsSdk() override;

    // Completes at the start of the first frame after this call (from the engine's FrameBegun), never inside it.
    [[nodiscard]] engine::Task<DependencyStatus> CheckAndFixDependenciesAsync() override;
    AnalyticsApp& DefaultInstance() override;
    // Writes the event's line, then raises EventLogged. A file that cannot be written is reported once as a
    // warning and left alone for the rest of the run.
    void LogEvent(std::string_view name) override;

    [[nodiscard]] const std::string& SessionId() const { return _sessionId; }
    // Where the events go; empty when no file is written.
    [[nodiscard]] const std::filesystem::path& EventsFile() const { return _eventsPath; }

    // Raised with the event's name after each LogEvent, so the app can mirror events into its own files.
    engine::Sink<std::string_view> EventLogged{_eventLogged};

private:
    engine::Event<std::string_view> _eventLogged;
    struct PendingCheck {
        engine::TaskSource<DependencyStatus> Source;
        std::int64_t AskedInFrame = 0;
    };

    void CompleteDueChecks();
    void OpenEventsFile();
    void WriteLine(std::string_view name);
    void GiveUpWriting(std::string_view what);

    engine::Engine& _engine;
    AnalyticsOutcome _outcome;
    double _madeAt;
    std::string _sessionId;
    std::filesystem::path _eventsPath;
    std::ofstream _eventsFile;
    std::unique_ptr<AnalyticsApp> _app;
    std::vector<PendingCheck> _pending;
    // Subscribed only while a check waits for its frame.
    engine::Subscription _frameBegun;
    bool _listening = false;
};

}  // namespace hush::platform
