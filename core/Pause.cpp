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

}  // namespace hush
