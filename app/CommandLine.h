#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hush::app {

// The longest run --seconds may ask for: a day.
inline constexpr double LongestRunSeconds = 86400.0;

struct AppOptions {
    bool Headless = false;
    std::string Scene;  // empty: the mode's first scene
    std::optional<double> Seconds;
    float FrameDeltaTime = 1.f / 60.f;
    std::uint32_t Seed = 0;
    std::filesystem::path DataDirectory;
    std::filesystem::path EventsFile;
    std::filesystem::path ContentRoot;
    std::string Mode = "game";
    bool Debug = false;
    std::filesystem::path ScriptFile;
    // The desktop SDK stand-ins' outcomes, as the words of the command line (checked by the parser). Empty
    // interstitial and rewarded outcomes: not given (the SDK's defaults, or the monkey's choice).
    std::string Analytics = "available";
    std::string Interstitial;
    std::string Rewarded;
    std::string Network = "on";
    float AdSeconds = 3.f;
    // Empty: the platform's default for the run (prompt in a window, granted headless).
    std::string Permission;
    // Empty: the run's default microphone (the real one in a window, none headless; the monkey's bursts).
    std::string Microphone;
    // The recording device to use, by name (checked against the microphone's list); empty: the saved choice.
    std::string MicrophoneDevice;
    // Names a simulated microphone is listed under, "A,B,..."; empty: its own one name.
    std::string MicrophoneDevices;
    // Print the recording devices and exit.
    bool ListMicrophones = false;
    // Bake the navigation mesh of every scene into <content>/navmeshes and exit.
    bool BakeNavMeshes = false;
    // Where the loudness of every game of the run goes as CSV; empty: nowhere.
    std::filesystem::path LoudnessTrace;
    // Where the rendered sound goes instead of the sound card; empty: the sound card in a run without
    // --headless, nothing headless.
    std::filesystem::path AudioOut;
    // --monkey SEED: the chaos player plays the run (app/Monkey.h).
    std::optional<std::uint32_t> Monkey;
    // The screen's size in pixels: the window's at its opening, a headless run's screen.
    int ScreenWidth = 1280;
    int ScreenHeight = 720;
    // The mouse acts as a finger and the game shows its phone controls (a touch screen does this by itself).
    bool Touch = false;
    // A window's frames each advance the game by exactly FrameDeltaTime, as fast as they can be drawn: no waiting for
    // the display or the clock (recordings, screenshot tests). A headless run always runs so.
    bool FixedFrames = false;
    // --screenshot-every: a PNG of the frame shown every ScreenshotSeconds of the run's time into ScreenshotFolder.
    double ScreenshotSeconds = 0.0;
    std::filesystem::path ScreenshotFolder;
};

struct ParseResult {
    std::optional<AppOptions> Options;  // empty: exit with ExitCode at once
    int ExitCode = 0;
};

// Parses the command line; prints help (exit 0) or the error and the usage (exit 2) itself.
[[nodiscard]] ParseResult ParseCommandLine(int argc, const char* const* argv);

// $XDG_DATA_HOME/hush, else ~/.local/share/hush, else ./hush-data.
[[nodiscard]] std::filesystem::path DefaultDataDirectory();

}  // namespace hush::app
