#pragma once

#include <filesystem>
#include <string>

namespace hush {

// How this run of the app was launched, as far as the game cares. One app-wide instance.
struct LaunchOptions {
    // The debug panel and other debug aids are shown.
    bool Debug = false;
    // The scene the loader's gate opens once the services are ready: "Game", or the scene a run was started in
    // directly (a sandbox scene, the level mode), which the gate then leaves in place.
    std::string GateScene = "Game";
    // The recording device the command line asked for (already checked to be listed); empty: the saved choice,
    // else the first device.
    std::string MicrophoneDevice;
    // Where the loudness of every game of the run goes as CSV; empty: nowhere.
    std::filesystem::path LoudnessTraceFile;
};

}  // namespace hush
