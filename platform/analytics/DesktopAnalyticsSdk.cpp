/*
 * Answers dependency checks on a later frame and writes logged events to a JSON-lines file. A
 * check leaves its task source in a pending list; the engine's FrameBegun then settles those from
 * earlier frames with a status fixed by the configured outcome, and the subscription is dropped
 * once nothing waits. Logging does not depend on the checks, and it raises its event whether or
 * not a file is open.
 */
#include "platform/analytics/DesktopAnalyticsSdk.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Random.h"

namespace hush::platform {

namespace {

class DesktopAnalyticsApp final : public AnalyticsApp {
public:
    [[nodiscard]] std::string_view Name() const override { return "[DEFAULT]"; }
};

// 16 hex digits: enough that two runs with different seeds practically never share an id.
std::string MakeSessionId(engine::Random& random) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 16; ++i) id += Digits[random.Range(0, 16)];
    return id;
}

}  // namespace

DesktopAnalyticsSdk::DesktopAnalyticsSdk(engine::Engine& engine, AnalyticsOutcome outcome,
                                         const std::filesystem::path& dataDirectory)
    : _engine(engine),
      _outcome(outcome),
      _madeAt(engine.GetTime().UnscaledTimeSinceStart()),
      _sessionId(MakeSessionId(engine.GetRandom())) {
    if (!dataDirectory.empty()) {
        _eventsPath = dataDirectory / EventsFileName;
        OpenEventsFile();
    }
}

DesktopAnalyticsSdk::~DesktopAnalyticsSdk() {
    _frameBegun.Reset();
    // Moved to a local list because a plain continuation runs inside SetException and may ask for
    // another check, which would grow _pending in the middle of the loop.
    std::vector<PendingCheck> abandoned = std::move(_pending);
    _pending.clear();
    for (PendingCheck& check : abandoned) {
        check.Source.SetException(std::make_exception_ptr(
            std::runtime_error("The analytics SDK shut down before its dependency check completed")));
    }
}

engine::Task<DependencyStatus> DesktopAnalyticsSdk::CheckAndFixDependenciesAsync() {
    if (_outcome == AnalyticsOutcome::FailStart) {
        throw std::runtime_error(
            "The analytics SDK could not start its dependency check (analytics outcome fail-start)");
    }
    // Stamped with the current frame so that CompleteDueChecks can tell a check asked for in this
    // frame from an older one.
    PendingCheck check{{}, _engine.GetTime().FrameCount()};
    engine::Task<DependencyStatus> task = check.Source.GetTask();
    _pending.push_back(std::move(check));
    // With Never the check is queued but nothing listens for frames, so it stays pending until the
    // destructor faults it.
    if (_outcome != AnalyticsOutcome::Never && !_listening) {
        _listening = true;
        _frameBegun = _engine.FrameBegun.Subscribe([this] { CompleteDueChecks(); });
    }
    return task;
}

void DesktopAnalyticsSdk::CompleteDueChecks() {
    const std::int64_t frame = _engine.GetTime().FrameCount();
    const DependencyStatus status =
        _outcome == AnalyticsOutcome::Available ? DependencyStatus::Available : UnavailableStatus;
    // Taken out before completing: a plain continuation runs right here and may ask for another check.
    std::vector<PendingCheck> due;
    std::vector<PendingCheck> waiting;
    // A check asked for in frame 10 still waits if this runs in frame 10 (10 < 10 is false) and is
    // completed in frame 11.
    for (PendingCheck& check : _pending) (check.AskedInFrame < frame ? due : waiting).push_back(std::move(check));
    _pending = std::move(waiting);
    for (PendingCheck& check : due) check.Source.SetResult(status);
    // Looked at only after the results are set: a continuation may have queued a new check, which
    // needs the subscription kept. _listening is still true at that point, so that check does not
    // subscribe a second time.
    if (_pending.empty()) {
        _listening = false;
        _frameBegun.Reset();
    }
}

AnalyticsApp& DesktopAnalyticsSdk::DefaultInstance() {
    if (!_app) _app = std::make_unique<DesktopAnalyticsApp>();
    return *_app;
}

void DesktopAnalyticsSdk::LogEvent(std::string_view name) {
    if (_eventsFile.is_open()) WriteLine(name);
    _eventLogged.Raise(name);
}

void DesktopAnalyticsSdk::OpenEventsFile() {
    _eventsFile.open(_eventsPath, std::ios::out | std::ios::trunc);
    if (!_eventsFile) GiveUpWriting("cannot be opened");
}

void DesktopAnalyticsSdk::WriteLine(std::string_view name) {
    // The ordered variant keeps the keys as inserted (t, session, name); the plain json type would
    // sort them by name.
    nlohmann::ordered_json line;
    line["t"] = _engine.GetTime().UnscaledTimeSinceStart() - _madeAt;
    line["session"] = _sessionId;
    line["name"] = std::string(name);
    // An event name that is not valid UTF-8 is written with replacement characters rather than thrown on.
    _eventsFile << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flushing per event keeps earlier lines if the process dies, and brings a write error to
    // light in time for the check below.
    _eventsFile.flush();
    if (!_eventsFile) GiveUpWriting("could not be written");
}

// Closing the file makes is_open() false, so LogEvent skips writing from then on and the warning
// is not repeated.
void DesktopAnalyticsSdk::GiveUpWriting(std::string_view what) {
    _eventsFile.close();
    _engine.Log().LogWarning("Analytics: the events file " + _eventsPath.string() + " " + std::string(what) +
                             "; this run's analytics events are not saved");
}

}  // namespace hush::platform
