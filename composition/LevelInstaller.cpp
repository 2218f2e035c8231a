/*
 * Binds the scene's GlobalValue by its interfaces and its own type, from the reference when it is
 * set, otherwise from the scene's hierarchy.
 */
#include "composition/LevelInstaller.h"

#include "engine/ComponentRegistry.h"
#include "engine/Container.h"
#include "levels/GlobalValue.h"

namespace hush {

// Not marked Required, because an empty reference has a fallback.
void LevelInstaller::Register(engine::ComponentType& type) { type.Field("_global", &LevelInstaller::_global); }

void LevelInstaller::InstallBindings(engine::Container& container) {
    if (GlobalValue* global = _global.Get()) {
        container.BindInterfacesAndSelfTo<GlobalValue>().FromInstance(*global);
    } else {
        container.BindInterfacesAndSelfTo<GlobalValue>().FromComponentInHierarchy();
    }
}

}  // namespace hush
