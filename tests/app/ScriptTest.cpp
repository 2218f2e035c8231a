/*
 * Checks LoadScript by giving it real files: a test writes JSON text into a folder of its own,
 * loads it and looks at the outcome. A good script must come back as a Script whose steps keep the
 * file's order, with each step's action held in a variant that the test opens by type. A bad one
 * must throw ScriptError, and the test reads its message for the file, the step and the cause. The
 * fixture holds one script path for each test, so a second write replaces the first and each text
 * has to be loaded before the next is written.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ScriptParser.h"

namespace hush::app {
namespace {

using ::testing::HasSubstr;

// A script file of its own for each test, removed afterwards.
class ScriptFile : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side apart, and the test's name does so
    // within one process. current_test_info() is null when no test is running, so the fixture can
    // only be built by the test runner.
    ScriptFile()
        : _folder(std::filesystem::temp_directory_path() /
                  ("hush-script-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // An output file stream does not create folders, so this has to happen before the first
        // Write. A folder left by an earlier run is no error.
        std::filesystem::create_directories(_folder);
    }
    // Runs after a failed assertion too, since those return from the test body and leave the
    // fixture to be destroyed as usual.
    ~ScriptFile() override { std::filesystem::remove_all(_folder); }

    // The stream is a temporary that dies at the end of its statement, which flushes and closes
    // the file before the path is returned. With a named stream the caller could load a file whose
    // text is still in the buffer.
    std::filesystem::path Write(const std::string& text) {
        const auto path = _folder / "script.json";
        std::ofstream(path, std::ios::trunc) << text;
        return path;
    }

    std::filesystem::path _folder;
};

using ScriptLoading = ScriptFile;

// Eleven steps cover ten kinds of action, touch appearing twice to show it with and without a
// delta. Several steps share a time, which is allowed: only a time that goes backwards is refused.
TEST_F(ScriptLoading, ReadsEveryAction) {
    const Script script = LoadScript(Write(R"([
        {"at": 0, "click": "Play"},
        {"at": 0, "slider": "Volume", "value": 0.25},
        {"at": 0.5, "stick": [0, 1]},
        {"at": 0.5, "axes": [-1, 0.5]},
        {"at": 1, "touch": {"finger": 2, "phase": "moved", "x": 10, "y": 20, "dx": 3}},
        {"at": 1, "touch": {"finger": 0, "phase": "canceled", "x": 1, "y": 2}},
        {"at": 1.5, "key": "P"},
        {"at": 2, "snapshot": "after pause"},
        {"at": 2, "screenshot": "shots/Paused.PNG"},
        {"at": 2, "microphone": {"unplug": "USB headset"}},
        {"at": 2, "quit": true}
    ])"));

    // Fatal, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(script.Steps.size(), 11u);
    EXPECT_EQ(script.Source, (_folder / "script.json").string());
    // std::get throws when the step holds another action, so a step parsed as the wrong kind fails
    // the test here and not at a later comparison.
    EXPECT_EQ(std::get<ClickStep>(script.Steps[0].Action).Object, "Play");
    const auto& slider = std::get<SliderStep>(script.Steps[1].Action);
    EXPECT_EQ(slider.Object, "Volume");
    // 0.25 has an exact binary form, so the float can be compared without a tolerance.
    EXPECT_EQ(slider.Value, 0.25f);
    EXPECT_EQ(script.Steps[2].At, 0.5);
    EXPECT_EQ(std::get<StickStep>(script.Steps[2].Action).Value, glm::vec2(0, 1));
    EXPECT_EQ(std::get<AxesStep>(script.Steps[3].Action).Value, glm::vec2(-1, 0.5f));
    const auto& moved = std::get<TouchStep>(script.Steps[4].Action);
    EXPECT_EQ(moved.Finger, 2);
    EXPECT_EQ(moved.Phase, engine::TouchPhase::Moved);
    EXPECT_EQ(moved.Position, glm::vec2(10, 20));
    // Giving either component makes the delta present, and the one left out counts as 0. An empty
    // optional would not equal (3, 0).
    EXPECT_EQ(moved.Delta, glm::vec2(3, 0));  // dy left out
    const auto& canceled = std::get<TouchStep>(script.Steps[5].Action);
    EXPECT_EQ(canceled.Phase, engine::TouchPhase::Canceled);
    EXPECT_FALSE(canceled.Delta.has_value());  // the input layer works it out
    EXPECT_EQ(std::get<KeyStep>(script.Steps[6].Action).Key, "P");
    EXPECT_EQ(std::get<SnapshotStep>(script.Steps[7].Action).Label, "after pause");
    // The extension is accepted in capitals and the name is kept as written.
    EXPECT_EQ(std::get<ScreenshotStep>(script.Steps[8].Action).File, "shots/Paused.PNG");
    const auto& microphone = std::get<MicrophoneStep>(script.Steps[9].Action);
    EXPECT_EQ(microphone.Fault, engine::MicrophoneFault::Unplug);
    EXPECT_EQ(microphone.Device, "USB headset");
    EXPECT_TRUE(std::holds_alternative<QuitStep>(script.Steps[10].Action));
}

// Each case is a script with one fault and the text its message must contain. Steps are counted
// from 0, and the message adds the step's time once a valid one has been read: a missing or
// negative "at" gives just "step 0".
TEST_F(ScriptLoading, RejectsBadScriptsNamingTheFileStepAndCause) {
    struct Case {
        const char* Name;
        std::string Text;
        std::string Expected;  // after "<file>"
    };
    // An Expected that starts with a colon follows the path directly; any other stands for a fault
    // in step 0 at time 0 and gets that prefix in the check below. In the syntax case, 3:17 is
    // line and column counted from 1: three spaces, then "quit": true, fill columns 4 to 16, so
    // the stray brace is in column 17.
    const Case cases[] = {
        {"not an array", R"({"at": 0, "quit": true})", ": a script is a JSON array of steps, got object"},
        {"JSON syntax", "[\n  {\"at\": 0,\n   \"quit\": true,}\n]",
         ":3:17: not valid JSON: syntax error while parsing object key - unexpected '}'"},
        {"a step that is no object", R"([{"at": 0, "quit": true}, 5])", ": step 1: expects {\"at\": seconds"},
        {"unknown action", R"([{"at": 0, "clik": "Play"}])",
         ": step 0 (at 0): unknown action \"clik\"; the actions are click, slider"},
        {"two actions", R"([{"at": 1.5, "click": "Play", "quit": true}])",
         ": step 0 (at 1.5): has 2 actions (\"click\", \"quit\"); give each its own step"},
        {"no action", R"([{"at": 0}])", ": step 0 (at 0): has no action"},
        {"no at", R"([{"quit": true}])", ": step 0: has no \"at\""},
        {"negative at", R"([{"at": -1, "quit": true}])", ": step 0: \"at\" expects seconds from 0, got number -1"},
        {"decreasing at", R"([{"at": 2, "key": "P"}, {"at": 1, "quit": true}])",
         ": step 1 (at 1): comes before the step ahead of it (at 2)"},
        {"bad phase", R"([{"at": 0.5, "touch": {"finger": 0, "phase": "lifted", "x": 1, "y": 1}}])",
         ": step 0 (at 0.5): touch \"phase\" expects one of began, moved, stationary, ended, canceled"},
        {"negative finger", R"([{"at": 0, "touch": {"finger": -1, "phase": "began", "x": 1, "y": 1}}])",
         "touch \"finger\" expects a whole number from 0"},
        {"fractional finger", R"([{"at": 0, "touch": {"finger": 1.5, "phase": "began", "x": 1, "y": 1}}])",
         "touch \"finger\" expects a whole number from 0"},
        {"touch without y", R"([{"at": 0, "touch": {"finger": 0, "phase": "began", "x": 1}}])", "touch has no \"y\""},
        {"touch with an unknown key",
         R"([{"at": 0, "touch": {"finger": 0, "phase": "began", "x": 1, "y": 1, "z": 0}}])",
         "touch has an unknown key \"z\""},
        {"short array", R"([{"at": 0, "stick": [1]}])", "stick expects [x, y], two numbers, got array [1]"},
        {"array of text", R"([{"at": 0, "axes": [1, "up"]}])", "axes expects [x, y], two numbers"},
        {"click without a name", R"([{"at": 0, "click": ""}])", "click expects the name of a button's object"},
        {"value beside a click", R"([{"at": 0, "click": "Play", "value": 1}])",
         "\"value\" belongs to a slider step, not to click"},
        {"slider without value", R"([{"at": 0, "slider": "Volume"}])", "slider has no \"value\""},
        {"microphone of two faults", R"([{"at": 0, "microphone": {"unplug": "A", "plug": "B"}}])",
         "microphone expects {<what happens>: device name}, one of unplug, plug, stall, resume, fail"},
        {"microphone with an unknown fault", R"([{"at": 0, "microphone": {"yank": "A"}}])",
         "microphone has an unknown key \"yank\"; what can happen is unplug, plug, stall, resume, fail"},
        {"microphone without a device", R"([{"at": 0, "microphone": {"stall": ""}}])",
         "microphone expects a device name, got"},
        {"slider value of text", R"([{"at": 0, "slider": "Volume", "value": "high"}])",
         "slider \"value\" expects a number, got string"},
        {"quit false", R"([{"at": 0, "quit": false}])", "quit expects true, got boolean false"},
        {"a screenshot that is no PNG", R"([{"at": 0, "screenshot": "shot.jpg"}])",
         "screenshot expects a .png file's name, got string \"shot.jpg\""},
        {"a screenshot without a name", R"([{"at": 0, "screenshot": ""}])", "screenshot expects a .png file's name"},
    };
    for (const Case& c : cases) {
        // All cases share the assertions below, so the name in the trace is what tells which one
        // failed.
        SCOPED_TRACE(c.Name);
        const auto path = Write(c.Text);
        try {
            (void)LoadScript(path);
            // Not fatal, so the remaining cases still run after a script is wrongly accepted.
            ADD_FAILURE() << "the script was accepted";
        } catch (const ScriptError& error) {
            // For example "touch has no "y"" is looked for as the path followed by ": step 0 (at
            // 0): touch has no "y"". A case at another time has to spell out its own prefix, as
            // the bad phase at 0.5 does. A substring match lets Expected stop before the end of a
            // long message.
            EXPECT_THAT(error.what(),
                        HasSubstr(path.string() + (c.Expected[0] == ':' ? "" : ": step 0 (at 0): ") + c.Expected));
        }
    }
}

// The folder exists but nothing was written to it. The message is compared whole, so it carries no
// step or position.
TEST_F(ScriptLoading, MissingFileIsAScriptError) {
    const auto path = _folder / "none.json";
    try {
        (void)LoadScript(path);
        ADD_FAILURE() << "a missing script was accepted";
    } catch (const ScriptError& error) {
        EXPECT_EQ(std::string(error.what()), path.string() + ": cannot be read");
    }
}

// An empty array is a valid script, not an error.
TEST_F(ScriptLoading, EmptyScriptHasNoSteps) { EXPECT_TRUE(LoadScript(Write("[]")).Steps.empty()); }

}  // namespace
}  // namespace hush::app
