#pragma once

#include <string>

namespace hush {

// How this run of the app was launched, as far as the game cares. One app-wide instance.
struct LaunchOptions {
    // The debug panel and other debug aids are shown.
    bool Debug = false;
    // The scene the loader's gate opens once the services are ready: "Game", or the scene a run was started in
    // directly (a sandbox scene, the level mode), which the gate then leaves in place.
    std::string GateScene = "Game";
};

}  // namespace hush
