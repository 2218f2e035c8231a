/*
 * Kills the listed mortals in order and sets the flag last, so IsLose() still reads false inside
 * Die().
 */
#include "core/LoseHandler.h"

#include "core/IDie.h"

namespace hush {

void LoseHandler::LoseGame(const std::vector<IDie*>& entity) {
    if (_isLose) return;
    for (IDie* mortal : entity) mortal->Die();
    _isLose = true;
}

}  // namespace hush
