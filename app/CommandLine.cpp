/*
 * Turns the program's arguments into the AppOptions that a run is built from. CLI11 writes most
 * values straight into the struct; the rest land in locals and are copied over once parsing has
 * succeeded. Faults found here are printed to the error stream and come back as a result without
 * options, so the caller needs only the exit code. Values that depend on content or devices, such
 * as scene and microphone names, pass through as text and are checked during set-up.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#ifndef HUSH_CONTENT_DIR
#define HUSH_CONTENT_DIR "content"
#endif

namespace hush::app {

std::filesystem::path DefaultDataDirectory() {
    // A variable that is set but empty counts as unset: joined as it is, an empty one would give
    // the relative path "hush" inside the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "hush";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "hush";
    return std::filesystem::path("hush-data");
}

namespace {

// CLI11's own range checks let NaN through (every comparison with it is false): a number option is a finite
// number within its documented bounds, or a usage error.
CLI::Validator FiniteNumber(double low, double high, bool lowIncluded = true) {
    const std::string lowText = CLI::detail::to_string(low);
    const std::string highText = CLI::detail::to_string(high);
    const std::string bounds =
        lowIncluded ? "from " + lowText + " to " + highText : "above " + lowText + ", up to " + highText;
    // The lambda captures by value because the validator is used during parsing, long after this
    // call has returned. An empty string from it means the value is accepted; other text becomes
    // the error message.
    return CLI::Validator(
        [low, high, lowIncluded, bounds](std::string& text) -> std::string {
            double value = 0.0;
            if (!CLI::detail::lexical_cast(text, value)) return "Value " + text + " is not a number";
            // With lowIncluded false the bound itself is refused: --seconds 0 fails, while
            // --ad-seconds 0.1 passes.
            const bool aboveLow = lowIncluded ? value >= low : value > low;
            if (!std::isfinite(value) || !aboveLow || !(value <= high))
                return "Value " + text + " is not a finite number " + bounds;
            return {};
        },
        "NUMBER " + bounds);
}

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const* argv) {
    AppOptions options;
    CLI::App cli{"Hush: a horror game where any sound you make loses.", "hush"};
    // Applies only to options added after it, so it stays ahead of them. The help then shows each
    // variable's current value as the default, unless default_str replaces that text.
    cli.option_defaults()->always_capture_default();
    cli.add_flag("--headless", options.Headless, "Run without a window or sound card, with a fixed frame time");
    cli.add_option("--scene", options.Scene, "Scene to open first (default: the mode's first scene)");
    // A plain double, since the help text and the check work on a number; whether the option was
    // given at all is read from its count after parsing.
    double seconds = 0.0;
    auto* secondsOption =
        cli.add_option("--seconds", seconds,
                       "Seconds of real time to run (frames x frame time, whatever the time scale), then quit")
            ->check(FiniteNumber(0.0, LongestRunSeconds, false))
            ->default_str("");
    cli.add_option("--frame-dt", options.FrameDeltaTime, "Frame time of a headless run in seconds")
        ->check(FiniteNumber(0.0001, 1.0));
    cli.add_option("--seed", options.Seed, "Seed of the random numbers");
    cli.add_option("--data-dir", options.DataDirectory, "Folder of preferences and logs")->default_str("");
    cli.add_option("--events", options.EventsFile, "Write every log line and event as a JSON line to this file");
    std::string content = HUSH_CONTENT_DIR;
    cli.add_option("--content", content, "Folder of scenes, templates and assets");
    cli.add_flag("--debug", options.Debug, "Show the debug panel");
    cli.add_option("--mode", options.Mode, "Which game to open: game, or level (the level mode)")
        ->check(CLI::IsMember({"game", "level"}));
    auto* scriptOption =
        cli.add_option("--script", options.ScriptFile, "Run the steps of this JSON script (see docs/scripting.md)")
            ->default_str("");
    std::uint32_t monkeySeed = 0;
    auto* monkeyOption =
        cli.add_option("--monkey", monkeySeed, "Let a careless player with this seed play, checking invariants")
            ->excludes(scriptOption)
            ->default_str("");
    // PlatformOptionsOf turns these words into outcomes with value_or, so a word allowed here but
    // unknown to the platform's parser would silently become the default. The same holds for the
    // ad, network and permission words below.
    cli.add_option("--analytics", options.Analytics, "Outcome of the analytics SDK's dependency check")
        ->check(CLI::IsMember({"available", "unavailable", "never", "fail-start"}));
    // default_str changes only the help: the field stays empty when the option is absent, which is
    // how ChooseMonkeyOutcomes knows that it may pick an outcome itself.
    cli.add_option("--interstitial", options.Interstitial, "What the house-ads interstitials do")
        ->check(CLI::IsMember({"ready", "none", "fail-load", "fail-show"}))
        ->default_str("ready");
    cli.add_option("--rewarded", options.Rewarded, "What the house-ads rewarded videos do")
        ->check(CLI::IsMember({"complete", "close-early", "none", "fail-load", "fail-show"}))
        ->default_str("complete");
    cli.add_option("--network", options.Network, "Whether the device reports a network")
        ->check(CLI::IsMember({"on", "off"}));
    cli.add_option("--permission", options.Permission, "How the microphone permission is answered")
        ->check(CLI::IsMember({"granted", "denied", "prompt"}))
        ->default_str("");
    cli.add_option("--mic", options.Microphone,
                   "The microphone: default (the real one), file:PATH (a sound file), synth:AMP@T,..., "
                   "loopback:DELAY_MS,GAIN[+AMP@T,...] or none")
        ->default_str("");
    cli.add_option("--mic-device", options.MicrophoneDevice,
                   "Record from this device (one that --list-mics prints) instead of the saved choice")
        ->default_str("");
    cli.add_flag("--list-mics", options.ListMicrophones, "Print the recording devices, one a line, and exit");
    cli.add_flag("--bake-navmesh", options.BakeNavMeshes,
                 "Write the navigation mesh of every scene into the content folder's navmeshes/ and exit");
    cli.add_option("--mic-devices", options.MicrophoneDevices,
                   "List a file:, synth: or loopback: microphone under these names, NAME,NAME,... (each hears the "
                   "same sound; tests of the device picker)")
        ->default_str("");
    cli.add_option("--loudness-trace", options.LoudnessTrace,
                   "Write the loudness of every physics step of every game to this CSV file")
        ->default_str("");
    cli.add_option("--audio-out", options.AudioOut,
                   "Write the game's sound, rendered in game time, to this file (.wav, .flac or .ogg) instead of "
                   "a sound card")
        ->default_str("");
    cli.add_option("--ad-seconds", options.AdSeconds, "How long a house ad lasts, in real seconds")
        ->check(FiniteNumber(0.1, 600.0));
    std::string screenSize = "1280x720";
    cli.add_option("--screen", screenSize, "The window's (or a headless run's screen's) size in pixels, WIDTHxHEIGHT")
        ->check([](const std::string& value) {
            int width = 0, height = 0;
            char x = 0, rest = 0;
            // Exactly three conversions must succeed. The fourth exists to catch trailing text:
            // "1280x720" gives 3, "1280x720p" gives 4 and "1280x" gives 2, so only the first
            // passes.
            if (std::sscanf(value.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x' || width < 64 ||
                height < 64 || width > 16384 || height > 16384)
                return std::string("expects WIDTHxHEIGHT, each 64 to 16384, like 1280x720");
            return std::string();
        });
    cli.add_flag("--touch", options.Touch,
                 "Play as on a touch screen: the mouse is a finger, the phone's controls show");
    cli.add_flag("--fixed-frames", options.FixedFrames,
                 "In a window, every frame advances the game by --frame-dt, as fast as it can be drawn");
    std::vector<std::string> screenshotEvery;
    auto* screenshotOption =
        cli.add_option("--screenshot-every", screenshotEvery, "Write a PNG of the frame shown every SECONDS into DIR")
            ->expected(2)
            ->type_name("SECONDS DIR");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << cli.help();
        return {std::nullopt, 0};
    } catch (const CLI::ParseError& error) {
        std::cerr << "hush: " << error.what() << "\n\n" << cli.help();
        return {std::nullopt, 2};
    }
    // Copied only when given, so an absent option stays empty. The count decides, not the value:
    // --monkey 0 is a monkey run with seed 0.
    if (secondsOption->count() > 0) options.Seconds = seconds;
    if (monkeyOption->count() > 0) options.Monkey = monkeySeed;
    // The text is either the default or has passed the check above, so both numbers are read.
    std::sscanf(screenSize.c_str(), "%dx%d", &options.ScreenWidth, &options.ScreenHeight);
    if (screenshotOption->count() > 0) {
        char* end = nullptr;
        const double every = std::strtod(screenshotEvery[0].c_str(), &end);
        // Refuses text with no number at its start, text left over after it ("0.5s" stops at the
        // s), and values out of range. The negated range test also refuses NaN, for which both
        // comparisons are false.
        if (end == screenshotEvery[0].c_str() || *end != '\0' || !(every >= 0.01 && every <= 3600.0)) {
            std::cerr << "hush: --screenshot-every: SECONDS is " << screenshotEvery[0]
                      << ", not a number from 0.01 to 3600\n\n"
                      << cli.help();
            return {std::nullopt, 2};
        }
        // Tested after parsing so that the order of the two options on the command line does not
        // matter.
        if (options.Headless) {
            std::cerr << "hush: --screenshot-every needs a window: a headless run draws no picture\n\n" << cli.help();
            return {std::nullopt, 2};
        }
        options.ScreenshotSeconds = every;
        options.ScreenshotFolder = screenshotEvery[1];
    }
    if (options.DataDirectory.empty()) options.DataDirectory = DefaultDataDirectory();
    options.ContentRoot = content;
    return {options, 0};
}

}  // namespace hush::app
