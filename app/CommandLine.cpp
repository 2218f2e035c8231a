#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#ifndef HUSH_CONTENT_DIR
#define HUSH_CONTENT_DIR "content"
#endif

namespace hush::app {

std::filesystem::path DefaultDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "hush";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "hush";
    return std::filesystem::path("hush-data");
}

ParseResult ParseCommandLine(int argc, const char* const* argv) {
    AppOptions options;
    CLI::App cli{"Hush: a horror game where any sound you make loses.", "hush"};
    cli.option_defaults()->always_capture_default();
    cli.add_flag("--headless", options.Headless, "Run without a window or sound card, with a fixed frame time");
    cli.add_option("--scene", options.Scene, "Scene to open first (default: the mode's first scene)");
    double seconds = 0.0;
    auto* secondsOption = cli.add_option("--seconds", seconds, "Seconds of real time to run (frames x frame time, whatever the time scale), then quit")
                              ->check(CLI::PositiveNumber);
    cli.add_option("--frame-dt", options.FrameDeltaTime, "Frame time of a headless run in seconds")
        ->check(CLI::Range(0.0001, 1.0));
    cli.add_option("--seed", options.Seed, "Seed of the random numbers");
    cli.add_option("--data-dir", options.DataDirectory, "Folder of preferences and logs")->default_str("");
    cli.add_option("--events", options.EventsFile, "Write every log line and event as a JSON line to this file");
    std::string content = HUSH_CONTENT_DIR;
    cli.add_option("--content", content, "Folder of scenes, templates and assets");
    cli.add_flag("--debug", options.Debug, "Show the debug panel");
    cli.add_option("--mode", options.Mode, "Which game to open: game, or level (the level mode)")
        ->check(CLI::IsMember({"game", "level"}));
    cli.add_option("--script", options.ScriptFile, "Run the steps of this JSON script (see docs/scripting.md)")
        ->default_str("");
    cli.add_option("--analytics", options.Analytics, "Outcome of the analytics SDK's dependency check")
        ->check(CLI::IsMember({"available", "unavailable", "never", "fail-start"}));
    cli.add_option("--interstitial", options.Interstitial, "What the house-ads interstitials do")
        ->check(CLI::IsMember({"ready", "none", "fail-load", "fail-show"}));
    cli.add_option("--rewarded", options.Rewarded, "What the house-ads rewarded videos do")
        ->check(CLI::IsMember({"complete", "close-early", "none", "fail-load", "fail-show"}));
    cli.add_option("--network", options.Network, "Whether the device reports a network")
        ->check(CLI::IsMember({"on", "off"}));
    cli.add_option("--permission", options.Permission, "How the microphone permission is answered")
        ->check(CLI::IsMember({"granted", "denied", "prompt"}))
        ->default_str("");
    cli.add_option("--mic", options.Microphone,
                   "The microphone: default (the real one), file:PATH (a sound file), synth:AMP@T,..., "
                   "loopback:DELAY_MS,GAIN[+AMP@T,...] or none")
        ->default_str("");
    cli.add_option("--audio-out", options.AudioOut,
                   "Write the game's sound, rendered in game time, to this file (.wav, .flac or .ogg) instead of "
                   "a sound card")
        ->default_str("");
    cli.add_option("--ad-seconds", options.AdSeconds, "How long a house ad lasts, in real seconds")
        ->check(CLI::Range(0.1, 600.0));

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << cli.help();
        return {std::nullopt, 0};
    } catch (const CLI::ParseError& error) {
        std::cerr << "hush: " << error.what() << "\n\n" << cli.help();
        return {std::nullopt, 2};
    }
    if (secondsOption->count() > 0) options.Seconds = seconds;
    if (options.DataDirectory.empty()) options.DataDirectory = DefaultDataDirectory();
    options.ContentRoot = content;
    return {options, 0};
}

}  // namespace hush::app
