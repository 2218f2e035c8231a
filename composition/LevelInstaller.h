#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/IInstaller.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

class GlobalValue;

// The composition root of the level mode's scene: its level manager, which is also the scene's pause (the settings
// menu), for the player and the look. The container then injects the manager before anything of the scene starts.
class LevelInstaller final : public engine::Component, public engine::IInstaller {
public:
    static void Register(engine::ComponentType& type);

    void InstallBindings(engine::Container& container) override;

    // May be left empty: the first GlobalValue found in the scene, inactive objects included, is bound then.
    engine::Handle<GlobalValue> _global;
};

}  // namespace hush
