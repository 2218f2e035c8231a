/*
 * Without launch options the run counts as an ordinary one, so the object is switched off then
 * too.
 */
#include "core/DebugOnly.h"

#include "engine/SceneObject.h"

namespace hush {

void DebugOnly::Awake() {
    if (!_launch || !_launch->Debug) Object().SetActive(false);
}

}  // namespace hush
