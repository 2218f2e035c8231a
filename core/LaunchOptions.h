#pragma once

namespace hush {

// How this run of the app was launched, as far as the game cares. One app-wide instance.
struct LaunchOptions {
    // The debug panel and other debug aids are shown.
    bool Debug = false;
};

}  // namespace hush
