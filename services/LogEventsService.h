#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Container.h"
#include "engine/Task.h"
#include "core/IAnalyticService.h"

namespace hush::engine {
class DebugLog;
class MainThreadQueue;
}  // namespace hush::engine

namespace hush::platform {
class IAnalyticsSdk;
enum class DependencyStatus;
}  // namespace hush::platform

namespace hush {

class GameSceneLoader;

// The game's one sink for analytics events, app-wide for the whole run. Events logged before the SDK is ready
// wait in a queue and go out in order once its start succeeds; after a failed start they wait for ever.
class LogEventsService final : public IAnalyticService {
public:
    using Interfaces = engine::Implements<IAnalyticService>;
    using Inject = engine::Constructor<GameSceneLoader&, platform::IAnalyticsSdk&, engine::MainThreadQueue&,
                                       engine::DebugLog&>;

    LogEventsService(GameSceneLoader& gameSceneLoader, platform::IAnalyticsSdk& sdk, engine::MainThreadQueue& mainThread,
                     engine::DebugLog& log);

    void LogEvents(std::string message) override;

    [[nodiscard]] bool IsInited() const { return _inited; }
    [[nodiscard]] std::size_t QueuedCount() const { return _eventsQueue.size(); }

private:
    // Starts the SDK; the task is faulted at once when the start cannot even begin.
    engine::Task<> Initialize();
    void OnDependenciesChecked(platform::DependencyStatus status);
    void Send(const std::string& message);

    std::vector<std::function<void()>> _eventsQueue;
    GameSceneLoader& _gameSceneLoader;
    platform::IAnalyticsSdk& _sdk;
    engine::MainThreadQueue& _mainThread;
    engine::DebugLog& _log;
    bool _inited = false;
};

}  // namespace hush
