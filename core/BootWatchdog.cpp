/*
 * Waits in a timed sequence begun by Start, then opens the configured scene unless a load is
 * already on its way.
 */
#include "core/BootWatchdog.h"

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Format.h"
#include "engine/SceneManager.h"

namespace hush {

void BootWatchdog::Register(engine::ComponentType& type) {
    type.Field("_seconds", &BootWatchdog::_seconds).Range(1.f, 120.f);
    type.Field("_scene", &BootWatchdog::_scene);
}

void BootWatchdog::Start() { StartSequence(Watch(), "Watch"); }

engine::Sequence BootWatchdog::Watch() {
    // Real seconds, so a changed time scale neither stretches nor shortens the wait.
    co_await engine::WaitForSecondsRealtime{_seconds};
    engine::Engine& engine = GetEngine();
    // A pending load means something else, such as the loader's gate, has already chosen a scene;
    // a second request would compete with it.
    if (engine.Scenes().IsLoadPending()) co_return;
    engine.Log().LogWarning("The services did not report ready within " + engine::Format::ToString(_seconds) +
                            " s; opening " + _scene + " without them");
    engine.Scenes().LoadScene(_scene);
}

}  // namespace hush
