#pragma once

#include "engine/Container.h"

namespace hush::engine {
class DebugLog;
}

namespace hush {

// The pause flag of one game scene. Not a counter: one UnPauseGame clears any number of PauseGame calls.
// Beside the flag, a hold (the microphone lost mid-game) keeps the game paused whatever UnPauseGame says, until it
// is released; the flag is left as it was, so a game paused for another reason stays paused after the release.
class Pause {
public:
    using Inject = engine::Constructor<engine::DebugLog&>;
    explicit Pause(engine::DebugLog& log) : _log(log) {}

    void PauseGame();
    void UnPauseGame();
    [[nodiscard]] bool IsPause() const { return _isPause || _isHeld; }

    void Hold();
    void Release();
    [[nodiscard]] bool IsHeld() const { return _isHeld; }

private:
    engine::DebugLog& _log;
    bool _isPause = false;
    bool _isHeld = false;
};

}  // namespace hush
