/*
 * Switches two independent flags, either of which makes IsPause() true. Hold and Release log only
 * a real change, while PauseGame and UnPauseGame log every call.
 */
#include "core/Pause.h"

#include "engine/DebugLog.h"

namespace hush {

void Pause::PauseGame() {
    _log.Log("PauseGame");
    _isPause = true;
}

void Pause::UnPauseGame() {
    _log.Log("UnPauseGame");
    _isPause = false;
}

void Pause::Hold() {
    if (_isHeld) return;
    _log.Log("HoldPause");
    _isHeld = true;
}

void Pause::Release() {
    if (!_isHeld) return;
    _log.Log("ReleasePause");
    _isHeld = false;
}

}  // namespace hush
