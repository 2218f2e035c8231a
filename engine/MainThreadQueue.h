#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace hush::engine {

// Continuations posted from other threads (platform SDK work) and run by the loop once per frame,
// on the main thread, in posting order.
class MainThreadQueue {
public:
    void Post(std::function<void()> work) {
        const std::lock_guard lock(_mutex);
        _posted.push_back(std::move(work));
    }

    // Runs what was posted before this call; work posted while draining waits for the next frame.
    void Drain() {
        {
            const std::lock_guard lock(_mutex);
            if (_posted.empty()) return;
            _running.swap(_posted);
        }
        for (auto& work : _running) work();
        _running.clear();
    }

    [[nodiscard]] bool Empty() const {
        const std::lock_guard lock(_mutex);
        return _posted.empty();
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _posted;
    std::vector<std::function<void()>> _running;
};

}  // namespace hush::engine
