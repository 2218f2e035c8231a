#pragma once

#include <cstdio>
#include <glm/vec2.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/input/Touch.h"
#include "engine/microphone/SimulatedDevices.h"

namespace hush::app {

// A scripted run's steps (docs/scripting.md): read by ScriptParser, played by ScriptRunner. A new action is a step
// type here, its parser in ScriptParser.cpp's table and its run in ScriptRunner.

// Seconds and coordinates as the script's messages write them: up to ten significant digits.
[[nodiscard]] inline std::string ScriptNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// A script that cannot be read or parsed, or a step of the wrong shape; the message names the file, the step's
// index and its "at".
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One finger event as a script gives it; positions and deltas in screen pixels from the bottom-left corner.
struct TouchStep {
    int Finger = 0;
    engine::TouchPhase Phase = engine::TouchPhase::Began;
    glm::vec2 Position{0.f};
    // Empty when the script gives neither dx nor dy: the input layer works the movement out from the finger's
    // previous position.
    std::optional<glm::vec2> Delta;
};

struct ClickStep {
    std::string Object;
};
struct SliderStep {
    std::string Object;
    float Value = 0.f;
};
struct StickStep {
    glm::vec2 Value{0.f};
};
struct AxesStep {
    glm::vec2 Value{0.f};
};
struct KeyStep {
    std::string Key;
};
struct SnapshotStep {
    std::string Label;
};
struct ScreenshotStep {
    // A .png file, relative to the working folder unless absolute.
    std::filesystem::path File;
};
struct QuitStep {};
// Something that happens to a simulated recording device: unplugged, plugged back, stalled, resumed, failing.
struct MicrophoneStep {
    engine::MicrophoneFault Fault = engine::MicrophoneFault::Unplug;
    std::string Device;
};

using ScriptAction = std::variant<ClickStep, SliderStep, StickStep, AxesStep, TouchStep, KeyStep, SnapshotStep,
                                  QuitStep, ScreenshotStep, MicrophoneStep>;

struct ScriptStep {
    // Seconds of game time (the engine's TimeSinceStart).
    double At = 0.0;
    ScriptAction Action;
};

struct Script {
    // The file it came from, for messages.
    std::string Source;
    // In order, with non-decreasing At.
    std::vector<ScriptStep> Steps;
};

}  // namespace hush::app
