/*
 * Turns a JSON array of steps into a Script and stops at the first mistake with a ScriptError.
 * ParseScript checks a step's shape and time, Action finds its single action key in the Actions
 * table, and that row's function reads the value. Error texts grow from the inside out: the
 * readers throw a fragment such as "expects ...", Action puts the action's name in front, and
 * ParseScript adds the source, the step's index and its time. A new reader should therefore word
 * its errors to follow the action's name.
 */
#include "app/ScriptParser.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <utility>

#include "engine/ContentLoader.h"
#include "engine/FieldValue.h"

namespace hush::app {

namespace {

using nlohmann::json;

// Marked noreturn because Action and LoadScript end in a catch block that calls it, with no return
// after it.
[[noreturn]] void Throw(const std::string& message) { throw ScriptError(message); }

std::string Number(double value) { return ScriptNumber(value); }

std::string Name(const json& value, std::string_view what) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        Throw("expects " + std::string(what) + ", got " + engine::DescribeJson(value));
    return value.get<std::string>();
}

float Float(const json& value, std::string_view what) {
    const std::optional<float> number = engine::FloatOf(value);
    if (!number) Throw(std::string(what) + " expects a number, got " + engine::DescribeJson(value));
    return *number;
}

glm::vec2 Pair(const json& value) {
    // Checking both elements here makes a wrong one report the whole pair. Float can still refuse
    // a number that FloatOf gives no value for.
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        Throw("expects [x, y], two numbers, got " + engine::DescribeJson(value));
    return {Float(value[0], "x"), Float(value[1], "y")};
}

// Used for messages only; a phase added to the table below must be added here by hand.
constexpr const char* PhaseNames = "began, moved, stationary, ended, canceled";
constexpr std::pair<std::string_view, engine::TouchPhase> Phases[] = {
    {"began", engine::TouchPhase::Began},           {"moved", engine::TouchPhase::Moved},
    {"stationary", engine::TouchPhase::Stationary}, {"ended", engine::TouchPhase::Ended},
    {"canceled", engine::TouchPhase::Canceled},
};

TouchStep Touch(const json& value) {
    if (!value.is_object())
        Throw("expects {\"finger\": id, \"phase\": ..., \"x\": px, \"y\": py}, got " + engine::DescribeJson(value));
    // Unknown keys are looked for before missing ones, so a misspelt "fingr" is named as such and
    // not reported as an absent "finger".
    for (const auto& [key, ignored] : value.items()) {
        if (key != "finger" && key != "phase" && key != "x" && key != "y" && key != "dx" && key != "dy")
            Throw("has an unknown key \"" + key + "\"; a touch has finger, phase, x, y, dx, dy");
    }
    // The reads below use operator[] on a const object, which is undefined for an absent key, so
    // these four must be known to exist first.
    for (const char* key : {"finger", "phase", "x", "y"}) {
        if (!value.contains(key)) Throw("has no \"" + std::string(key) + "\"");
    }
    TouchStep touch;
    const json& finger = value["finger"];
    const std::optional<int> fingerId = engine::WholeNumberOf(finger);
    if (!fingerId || *fingerId < 0)
        Throw("\"finger\" expects a whole number from 0, got " + engine::DescribeJson(finger));
    touch.Finger = *fingerId;
    const json& phase = value["phase"];
    const auto found = std::find_if(std::begin(Phases), std::end(Phases), [&phase](const auto& entry) {
        // The type is tested first because get_ref throws the JSON library's own error on a
        // non-string. This way a number falls through to the message listing the phases.
        return phase.is_string() && phase.get_ref<const std::string&>() == entry.first;
    });
    if (found == std::end(Phases))
        Throw("\"phase\" expects one of " + std::string(PhaseNames) + ", got " + engine::DescribeJson(phase));
    touch.Phase = found->second;
    touch.Position = {Float(value["x"], "\"x\""), Float(value["y"], "\"y\"")};
    // Giving either key sets Delta, with 0 for the other: "dx": 5 alone means (5, 0).
    if (value.contains("dx") || value.contains("dy")) {
        touch.Delta = glm::vec2(value.contains("dx") ? Float(value["dx"], "\"dx\"") : 0.f,
                                value.contains("dy") ? Float(value["dy"], "\"dy\"") : 0.f);
    }
    return touch;
}

// One action a step may hold: its key, whether it takes the step's "value", and how its value is read.
struct ActionParser {
    std::string_view Name;
    // When false, Action refuses a step that has a "value", before Parse is called.
    bool TakesValue;
    // Gets the whole step as well, since the slider reads a second key from it. A plain function
    // pointer is enough because the lambdas capture nothing, and it lets the table be constexpr.
    ScriptAction (*Parse)(const json& value, const json& step);
};

// Text for messages only: ParseMicrophoneFault decides what is accepted, so the two must be kept
// in step.
constexpr const char* FaultNames = "unplug, plug, stall, resume, fail";

MicrophoneStep Microphone(const json& value) {
    if (!value.is_object() || value.size() != 1)
        Throw("expects {<what happens>: device name}, one of " + std::string(FaultNames) + ", got " +
              engine::DescribeJson(value));
    // The object has exactly one entry, so the first is the only one.
    const auto only = value.begin();
    const std::string& key = only.key();
    const std::optional<engine::MicrophoneFault> fault = engine::ParseMicrophoneFault(key);
    if (!fault) Throw("has an unknown key \"" + key + "\"; what can happen is " + std::string(FaultNames));
    return MicrophoneStep{*fault, Name(only.value(), "a device name")};
}

// Every action of the script, in the order the docs list them. A new action is one more row.
constexpr ActionParser Actions[] = {
    {"click", false,
     [](const json& value, const json&) -> ScriptAction {
         return ClickStep{Name(value, "the name of a button's object")};
     }},
    {"slider", true,
     [](const json& value, const json& step) -> ScriptAction {
         if (!step.contains("value")) Throw("has no \"value\" to set the slider to");
         return SliderStep{Name(value, "the name of a slider's object"), Float(step["value"], "\"value\"")};
     }},
    {"stick", false, [](const json& value, const json&) -> ScriptAction { return StickStep{Pair(value)}; }},
    {"axes", false, [](const json& value, const json&) -> ScriptAction { return AxesStep{Pair(value)}; }},
    {"touch", false, [](const json& value, const json&) -> ScriptAction { return Touch(value); }},
    {"key", false, [](const json& value, const json&) -> ScriptAction { return KeyStep{Name(value, "a key name")}; }},
    {"snapshot", false,
     [](const json& value, const json&) -> ScriptAction { return SnapshotStep{Name(value, "a label")}; }},
    {"quit", false,
     [](const json& value, const json&) -> ScriptAction {
         // Only the boolean true is accepted; false, 1 and "true" are refused.
         if (!value.is_boolean() || !value.get<bool>()) Throw("expects true, got " + engine::DescribeJson(value));
         return QuitStep{};
     }},
    {"screenshot", false,
     [](const json& value, const json&) -> ScriptAction {
         const std::filesystem::path file = Name(value, "a .png file's name");
         std::string extension = file.extension().string();
         // Only this copy is lowered for the comparison, so shot.PNG passes and keeps its
         // spelling. The cast matters because tolower is undefined for negative char values.
         for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         if (extension != ".png") Throw("expects a .png file's name, got " + engine::DescribeJson(value));
         return ScreenshotStep{file};
     }},
    {"microphone", false, [](const json& value, const json&) -> ScriptAction { return Microphone(value); }},
};

// Matches the key exactly, including case, and returns null if no row has it. The pointer refers
// to the static table, so it stays valid.
const ActionParser* FindAction(std::string_view key) {
    const auto found = std::find_if(std::begin(Actions), std::end(Actions),
                                    [key](const ActionParser& action) { return action.Name == key; });
    return found == std::end(Actions) ? nullptr : found;
}

std::string ActionList() {
    std::string list;
    for (const ActionParser& action : Actions) list += (list.empty() ? "" : ", ") + std::string(action.Name);
    return list;
}

ScriptAction Action(const json& step) {
    std::vector<std::string> names;
    const ActionParser* action = nullptr;
    for (const auto& [key, ignored] : step.items()) {
        if (key == "at" || key == "value") continue;
        // Overwritten for each action key, so it is meaningful only once names is known to hold
        // exactly one entry.
        action = FindAction(key);
        if (!action) Throw("unknown action \"" + key + "\"; the actions are " + ActionList());
        names.push_back(key);
    }
    if (names.empty()) Throw("has no action; give one of " + ActionList());
    // A step with both "click" and "key" is reported as: has 2 actions ("click", "key").
    if (names.size() > 1) {
        std::string list;
        for (const std::string& name : names) list += (list.empty() ? "\"" : ", \"") + name + "\"";
        Throw("has " + std::to_string(names.size()) + " actions (" + list + "); give each its own step");
    }
    const std::string& name = names.front();
    if (step.contains("value") && !action->TakesValue) Throw("\"value\" belongs to a slider step, not to " + name);
    try {
        return action->Parse(step[name], step);
    } catch (const ScriptError& error) {
        Throw(name + " " + error.what());
    }
}

}  // namespace

Script ParseScript(const json& document, std::string source) {
    if (!document.is_array())
        Throw(source + ": a script is a JSON array of steps, got " + engine::DescribeJson(document));
    Script script;
    script.Source = std::move(source);
    for (std::size_t i = 0; i < document.size(); ++i) {
        const json& step = document[i];
        // Uses script.Source because source has been moved from. Steps are counted from 0.
        std::string label = script.Source + ": step " + std::to_string(i);
        if (!step.is_object())
            Throw(label + ": expects {\"at\": seconds, <action>: ...}, got " + engine::DescribeJson(step));
        if (!step.contains("at")) Throw(label + ": has no \"at\" (the game time in seconds it runs at)");
        const json& at = step["at"];
        // The type is tested first, as get<double> throws the JSON library's own error on a
        // non-number.
        if (!at.is_number() || !std::isfinite(at.get<double>()) || at.get<double>() < 0.0)
            Throw(label + ": \"at\" expects seconds from 0, got " + engine::DescribeJson(at));
        const double seconds = at.get<double>();
        // Added only once the time is known to be valid, so the messages above carry the index
        // alone.
        label += " (at " + Number(seconds) + ")";
        // Keeps Steps in non-decreasing order: 2 after 2 is accepted, 1.5 after 2 is not.
        if (!script.Steps.empty() && seconds < script.Steps.back().At)
            Throw(label + ": comes before the step ahead of it (at " + Number(script.Steps.back().At) +
                  "); steps must be in order of \"at\"");
        try {
            script.Steps.push_back({seconds, Action(step)});
        } catch (const ScriptError& error) {
            // A number given to click at 1.5 s in the third step of demo.json reads: demo.json:
            // step 2 (at 1.5): click expects the name of a button's object, got ...
            Throw(label + ": " + error.what());
        }
    }
    return script;
}

Script LoadScript(const std::filesystem::path& path) {
    try {
        return ParseScript(engine::ContentLoader::ParseFile(path, path.string()), path.string());
    } catch (const engine::ContentError& error) {
        Throw(error.what());
    }
}

}  // namespace hush::app
