#pragma once

#include <cstddef>
#include <functional>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/Script.h"

namespace hush::engine {
class Engine;
}

namespace hush::app {

class EventsFile;

// How the runner reaches the input layer; the app fills these. A step whose hook is empty is a script error, and
// so is one whose hook throws (the exception's message says why).
struct ScriptInput {
    std::function<void(glm::vec2)> Stick;
    std::function<void(glm::vec2)> Axes;
    std::function<void(const TouchStep&)> Touch;
    // False for a key name the input layer does not know.
    std::function<bool(std::string_view key)> Key;
    // Writes the frame shown as a PNG; throws saying why it cannot (a run that draws no picture).
    std::function<void(const std::filesystem::path& file)> Screenshot;
    // The simulated microphone's fault injection.
    std::function<void(engine::MicrophoneFault, std::string_view device)> Microphone;
};

// Plays a script into a running engine. Call RunDue() once before every engine.Frame(): it runs, in order, every
// step whose At the game time has reached, so a step runs right after the first frame whose time reaches its At
// (a step at 0 before the first frame). Input it gives (click, stick, axes, touch, key) is queued and delivered
// at the start of the frame that follows; a slider change and a snapshot happen at once, between the two frames.
//
// The first failing step stops the script: the error is written to the debug log as an error line and kept in
// Error(); nothing is thrown out of RunDue.
class ScriptRunner {
public:
    // `events` receives the snapshots; null when the run has no events file (a snapshot step is then an error).
    ScriptRunner(engine::Engine& engine, Script script, ScriptInput input, EventsFile* events);

    void RunDue();
    // The run is ending for another reason than a quit step (its length, or the longest headless run): steps
    // that never ran become the script's error, so a script cut short is never taken for one that passed.
    void RunEnded();

    // Every step has run, or the script stopped at an error or a quit step.
    [[nodiscard]] bool Finished() const { return _next == _script.Steps.size() || _error || _quit; }
    // A quit step ran: the run ends after the coming frame.
    [[nodiscard]] bool QuitRequested() const { return _quit; }
    [[nodiscard]] const std::optional<std::string>& Error() const { return _error; }

private:
    void Run(const ScriptStep& step);
    void Fail(std::size_t index, const std::string& message);

    void Click(const ClickStep& step);
    void SetSlider(const SliderStep& step);
    void TakeSnapshot(const SnapshotStep& step);
    void Screenshot(const ScreenshotStep& step);
    void Touch(const TouchStep& step);
    void PressKey(const KeyStep& step);
    void InjectFault(const MicrophoneStep& step);
    void Move(const std::function<void(glm::vec2)>& hook, std::string_view name, glm::vec2 value);

    engine::Engine& _engine;
    Script _script;
    ScriptInput _input;
    EventsFile* _events;
    std::size_t _next = 0;
    bool _quit = false;
    std::optional<std::string> _error;
};

}  // namespace hush::app
