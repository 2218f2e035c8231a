/*
 * Passes analytics events to the SDK, holding them back until its dependency check has succeeded.
 * The constructor starts the check, whose continuation runs on the main thread, sends the queue,
 * marks the service as ready and tells the scene loader. From then on LogEvents sends directly
 * instead of queueing.
 */
#include "services/LogEventsService.h"

#include "core/GameSceneLoader.h"
#include "engine/TaskHelpers.h"
#include "engine/DebugLog.h"
#include "engine/MainThreadQueue.h"
#include "platform/analytics/IAnalyticsSdk.h"

namespace hush {

LogEventsService::LogEventsService(GameSceneLoader& gameSceneLoader, platform::IAnalyticsSdk& sdk,
                                   engine::MainThreadQueue& mainThread, engine::DebugLog& log)
    : _gameSceneLoader(gameSceneLoader), _sdk(sdk), _mainThread(mainThread), _log(log) {
    engine::Helpers::ExceptionTaskHandler(Initialize(), _log);
}

engine::Task<> LogEventsService::Initialize() {
    // The continuation holds a copy of this source and settles through it the task returned below,
    // so the source may go out of scope here.
    engine::TaskSource<> start;
    try {
        _sdk.CheckAndFixDependenciesAsync().ContinueWithOnMainThread(
            _mainThread, [this, start](const engine::Task<platform::DependencyStatus>& check) mutable {
                try {
                    OnDependenciesChecked(check.Result());
                    start.SetResult();
                } catch (...) {
                    // A failure after the start has begun ends the task; nobody is looking at it any more.
                    start.SetException(std::current_exception());
                }
            });
    } catch (...) {
        // Reached when the check or its continuation cannot be set up; the exception then travels
        // in the task instead of leaving the constructor.
        start.SetException(std::current_exception());
    }
    return start.GetTask();
}

void LogEventsService::OnDependenciesChecked(platform::DependencyStatus status) {
    if (status == platform::DependencyStatus::Available) {
        // Sent and emptied in one go: nothing can be logged in between on the main thread.
        for (const auto& send : _eventsQueue) send();
        _eventsQueue.clear();
        _sdk.DefaultInstance();
        // Set before the loader is told, so an event logged in response to that call goes straight
        // out and not into the emptied queue.
        _inited = true;
        _gameSceneLoader.CompleteLoadEventsService();
        return;
    }
    // The loader is told on this path as well, so loading does not wait for an SDK that is
    // unavailable.
    _gameSceneLoader.CompleteLoadEventsService();
    _log.LogError(std::string("Could not resolve all analytics SDK dependencies: ") +
                  platform::DependencyStatusName(status));
}

void LogEventsService::LogEvents(std::string message) {
    if (_inited) {
        Send(message);
        return;
    }
    // The message is moved into the closure, which keeps its own text until the queue is sent.
    _eventsQueue.push_back([this, message = std::move(message)] { Send(message); });
}

void LogEventsService::Send(const std::string& message) {
    // A queued event reaches the log when it is sent, so its place there may be later than the
    // moment it was raised.
    _log.Log("Event ::: " + message);
    _sdk.LogEvent(message);
}

}  // namespace hush
