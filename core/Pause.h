#pragma once

#include "engine/Container.h"

namespace hush::engine {
class DebugLog;
}

namespace hush {

// The pause flag of one game scene. Not a counter: one UnPauseGame clears any number of PauseGame calls.
class Pause {
public:
    using Inject = engine::Constructor<engine::DebugLog&>;
    explicit Pause(engine::DebugLog& log) : _log(log) {}

    void PauseGame();
    void UnPauseGame();
    [[nodiscard]] bool IsPause() const { return _isPause; }

private:
    engine::DebugLog& _log;
    bool _isPause = false;
};

}  // namespace hush
