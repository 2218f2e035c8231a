/*
 * Damages one input at a time, runs the real binary on it and checks the exit code together with
 * the text that explains the fault. The content helpers copy the content folder, change one file
 * and return the path to pass with --content; after Run, a test reads what that run left through
 * Stderr(), LogFile() and Lines(). Code 1 stands for content and set-up faults, 2 for a refused
 * option, 3 for a script fault, and 0 where the game has to carry on in spite of the damage.
 * StartUpLog adds a check that one message reached three sinks.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/HushProcess.h"

namespace hush::app {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// What a careless edit or a damaged disk hands the game, run through the real binary: every fault ends with its
// documented exit code and a message that says where, and never passes as a completed run.
class BadInput : public testing::HushProcess {
protected:
    // The content copy `name` with `from` replaced by `to` in one of its files (text, so that numbers JSON
    // libraries will not write can be planted).
    fs::path ContentWith(const std::string& name, const std::string& file, const std::string& from,
                         const std::string& to) {
        const fs::path content = CopyContent(name);
        std::string text = ReadFile(content / file);
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // Only the first match is replaced. If `from` is gone from the shipped content, the
        // expectation above fails and the copy goes back unchanged, so a test that breaks here
        // needs its search text brought up to date.
        if (at != std::string::npos) text.replace(at, from.size(), to);
        // The temporary stream closes at the end of this statement, so the edit is on disk before
        // the game is started on the folder.
        std::ofstream(content / file, std::ios::trunc) << text;
        return content;
    }
    // The content copy `name` with game.json changed by `edit`.
    fs::path GameSceneWith(const std::string& name, const std::function<void(nlohmann::json&)>& edit) {
        const fs::path content = CopyContent(name);
        nlohmann::json game = nlohmann::json::parse(std::ifstream(content / "scenes" / "game.json"));
        edit(game);
        // The whole file is written anew with its own layout, so positions in it no longer match
        // the shipped file; tests using this helper expect object and field names in the message,
        // not line numbers.
        std::ofstream(content / "scenes" / "game.json", std::ios::trunc) << game.dump(1);
        return content;
    }
};

// These numbers are valid JSON text but lie beyond the range of a double, which ends near 1.8e308.
// The same fault gives 3 in a script and 1 in a scene file.
TEST_F(BadInput, ANumberTooLargeForJsonIsAScriptOrContentErrorNamingWhere) {
    const struct {
        const char* Name;
        std::string Number;
    } numbers[] = {{"huge", "1e400"}, {"huge-negative", "-1e400"}, {"huger", "1e999"}};
    for (const auto& each : numbers) {
        SCOPED_TRACE(each.Name);
        EXPECT_EQ(Run("", R"([{"at": )" + each.Number + R"(, "quit": true}])"), 3);
        EXPECT_THAT(Stderr(), HasSubstr("script1.json:1:9: number " + each.Number + " is too large"));

        const fs::path content = ContentWith(std::string("content-") + each.Name, "scenes/boot.json",
                                             "\"_seconds\": 10", "\"_seconds\": " + each.Number);
        EXPECT_EQ(Run("--seconds 1 --content " + content.string()), 1);
        EXPECT_THAT(Stderr(), HasSubstr(content.filename().string() + "/scenes/boot.json:"));
        EXPECT_THAT(Stderr(), HasSubstr(": number " + each.Number + " is too large"));
    }
}

// Each of the 20000 repeats opens an object and an array, about 40000 levels against a limit of
// 512. The brackets balance, so depth is the only fault, and an exit code of 1 shows that the
// reader stopped by itself instead of running out of stack.
TEST_F(BadInput, DeepNestingIsAContentErrorNotACrash) {
    std::string deep;
    for (int i = 0; i < 20000; ++i) deep += R"({"name": "Deep", "children": [)";
    for (int i = 0; i < 20000; ++i) deep += "]}";
    // The nested object becomes the first element of the list; the comma after it keeps the
    // shipped objects valid behind it.
    const fs::path content =
        ContentWith("content", "scenes/boot.json", R"("objects": [)", R"("objects": [)" + deep + ",");
    EXPECT_EQ(Run("--seconds 1 --content " + content.string()), 1);
    EXPECT_THAT(Stderr(), HasSubstr("hush: content/scenes/boot.json:"));
    EXPECT_THAT(Stderr(), HasSubstr(": nested deeper than 512 levels"));
}

// The fault sits in game.json, yet the run must also fail when it would open Boot or
// JoystickSandbox: scene files are checked at the start, not when their scene is first loaded.
TEST_F(BadInput, BrokenContentFailsAtStartWhicheverSceneComesFirst) {
    const fs::path content = ContentWith("content", "scenes/game.json", "\"LoseValue\": 7.5", "\"LoseValue\": 70");
    const std::string message =
        "content/scenes/game.json: object 'MicrophoneLoudnessHandler', component "
        "MicrophoneLoudnessHandler: field 'LoseValue' is 70, editor range is 3 to 10";
    // Each value is appended to the options as it stands, hence the leading space; the empty one
    // leaves the choice of scene to the game.
    for (const std::string scene : {"", " --scene Game", " --scene JoystickSandbox"}) {
        SCOPED_TRACE(scene);
        EXPECT_EQ(Run("--seconds 2 --content " + content.string() + scene), 1);
        EXPECT_THAT(Stderr(), HasSubstr(message));
        EXPECT_THAT(LogFile(), HasSubstr(message)) << "the reason is in hush.log too";
        EXPECT_EQ(Lines("scene:"), std::vector<std::string>{}) << "no scene ran";
        EXPECT_EQ(Lines("log:" + message).size(), 1u);
    }
}

TEST_F(BadInput, ACompositionFaultFailsTheLoadNamingTheSceneFileAndTheInstaller) {
    const struct {
        const char* Name;
        std::function<void(nlohmann::json&)> Edit;
        const char* Message;
    } cases[] = {
        {"an installer field left empty",
         [](nlohmann::json& game) { game["objects"][0]["components"][0].erase("_player"); },
         "content/scenes/game.json: object 'GameInstaller', component GameInstaller: field '_player' is left empty; "
         "it must be set"},
        {"an installer listed twice",
         [](nlohmann::json& game) {
             // This is a copy, not a reference, because push_back below may move the array's
             // elements. Without the id and with a new name it differs from the first installer,
             // and the message can name the second one as the culprit.
             nlohmann::json again = game["objects"][0];
             again.erase("id");
             again["name"] = "SecondInstaller";
             game["objects"].push_back(again);
         },
         "content/scenes/game.json: scene 'Game' cannot be composed: installer GameInstaller on object "
         "'SecondInstaller': hush::Pause is bound twice in one container"},
        {"a binding no installer makes",
         [](nlohmann::json& game) {
             // The object stays in the scene and loses only its components, so nothing binds
             // hush::Pause and the first to ask for it is named in the message.
             for (auto& object : game["objects"]) {
                 if (object.value("name", "") == "GameInstaller") object["components"] = nlohmann::json::array();
             }
         },
         "content/scenes/game.json: scene 'Game' cannot be composed: no binding for hush::Pause, asked by "
         "Game.Initialize on object 'Game'"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        // The folder has to be called "content", since the expected messages begin with that name.
        const fs::path content = GameSceneWith("content", each.Edit);
        // The snapshot step is a probe: had the scene run for half a second, a snapshot line would
        // be in the events file.
        EXPECT_EQ(Run("--content " + content.string(), R"([{"at": 0.5, "snapshot": "after"}])"), 1);
        EXPECT_THAT(Stderr(), HasSubstr(each.Message));
        EXPECT_TRUE(Lines("snapshot:").empty()) << "nothing half-built ever ran";
    }
}

TEST_F(BadInput, WhatNamesNoUsableContentIsASetUpErrorSayingWhatIsMissing) {
    const fs::path twice = CopyContent("twice");
    // Both files now declare scene 'Boot'; the expected message blames the copy and names
    // boot.json as the other.
    fs::copy_file(twice / "scenes" / "boot.json", twice / "scenes" / "boot_copy.json");
    const fs::path noBoot = CopyContent("no-boot");
    fs::remove(noBoot / "scenes" / "boot.json");
    std::ofstream(_dir / "a-file") << "not a folder";
    const struct {
        std::string Content;
        std::string Message;
    } cases[] = {
        {twice.string(), "twice/scenes/boot_copy.json: declares scene 'Boot', which " + twice.filename().string() +
                             "/scenes/boot.json declares too; scene names must be unique"},
        {noBoot.string(), "the content folder '" + noBoot.string() +
                              "' has no scene 'Boot', the scene the game opens first (no file of scenes/ declares it)"},
        {(_dir / "nowhere").string(), "the content folder '" + (_dir / "nowhere").string() + "' does not exist"},
        {(_dir / "a-file").string(), "the content folder '" + (_dir / "a-file").string() + "' is not a folder"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Content);
        EXPECT_EQ(Run("--seconds 1 --content " + each.Content), 1);
        EXPECT_THAT(Stderr(), HasSubstr(each.Message));
        // No --scene was given in these runs, so the message must not send the reader to that
        // option.
        EXPECT_THAT(Stderr(), Not(HasSubstr("--scene")));
    }
}

// 1e308 is finite and 0 is an ordinary number; they are refused for lying outside the option's
// bounds, with the same wording as nan and inf.
TEST_F(BadInput, ANumberOptionRefusesWhatIsNotFiniteOrBeyondItsBound) {
    for (const std::string option :
         {"--seconds nan", "--seconds inf", "--seconds 1e308", "--seconds 0", "--frame-dt nan", "--frame-dt -nan",
          "--frame-dt 2", "--ad-seconds nan", "--ad-seconds 1e9"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(Run(option), 2);
        EXPECT_THAT(Stderr(), HasSubstr("is not a finite number"));
    }
    // The script quits at game time 1, reached after about one frame of a second, so the longest
    // allowed run does not have to be played out.
    EXPECT_EQ(Run("--seconds 86400 --frame-dt 1 --ad-seconds 600 --analytics never", "[{\"at\": 1, \"quit\": true}]"),
              0)
        << "the bounds themselves are allowed";
}

// Opening a pipe to read can wait forever for a writer, and /dev/zero never reaches an end. The
// game must therefore look at the kind of file before reading it.
TEST_F(BadInput, PreferencesThatAreNotAFileNeitherHoldTheStartNorEndIt) {
    const fs::path preferences = _dir / "data" / "preferences.json";
    const struct {
        const char* Name;
        std::function<void()> Make;
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(preferences.c_str(), 0644), 0); }},
        {"an endless device", [&] { fs::create_symlink("/dev/zero", preferences); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        // Clears what the previous case left; remove_all deletes a symbolic link itself and leaves
        // its target alone.
        fs::remove_all(_dir / "data");
        fs::create_directories(_dir / "data");
        each.Make();
        EXPECT_EQ(Run("--seconds 0.5"), 0);
        EXPECT_EQ(
            Lines("log:Preferences file '" + preferences.string() + "' is damaged (it is not a regular file)").size(),
            1u);
        // symlink_status does not follow links, so a link left in place would not pass as a
        // regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(preferences))) << "the next save is a file again";
    }
}

// The start-up's own lines reach every sink: the console, hush.log and the events file.
class StartUpLog : public testing::HushProcess {
protected:
    void ExpectEverywhere(const std::string& text) {
        EXPECT_THAT(Stderr(), HasSubstr(text));
        EXPECT_THAT(LogFile(), HasSubstr(text));
        // The events file must hold the message exactly once; the other two sinks are only
        // searched for it.
        EXPECT_EQ(Lines("log:" + text).size(), 1u) << text;
    }
};

TEST_F(StartUpLog, TheDamagedPreferencesWarningIsInEverySink) {
    fs::create_directories(_dir / "data");
    // The text breaks off after 26 characters, which is why the parser reports the end of input at
    // column 27.
    std::ofstream(_dir / "data" / "preferences.json") << "{\"version\": 1, \"values\": {";
    ASSERT_EQ(Run("--seconds 0.5"), 0);
    const fs::path file = _dir / "data" / "preferences.json";
    ExpectEverywhere("Preferences file '" + file.string() +
                     "' is damaged (not valid JSON: syntax error while parsing "
                     "object key - unexpected end of input; expected string literal at line 1, column 27); moved it "
                     "to '" +
                     file.string() + ".damaged'; starting from defaults");
}

TEST_F(StartUpLog, TheReasonSdlAudioCannotStartIsInEverySink) {
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-driver", 1), 0);
    // The code is kept and checked only after unsetenv, because a failing ASSERT returns at once
    // and would leave the variable set for later tests.
    const int code = Run("--seconds 0.5 --mic default");
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(code, 0);
    ExpectEverywhere(
        "Microphone: SDL audio cannot start, so there is no recording device: Audio target "
        "'no-such-driver' not available");
}

TEST_F(StartUpLog, AnUnwritableLogGoesOnWithoutItAndAMissingDataDirectoryEndsTheRun) {
    // A folder under the log's name makes the file impossible to open, whatever the permissions of
    // the user running the test.
    fs::create_directories(_dir / "data" / "hush.log");
    EXPECT_EQ(Run("--seconds 0.5"), 0);
    const std::string warning = "The log file '" + (_dir / "data" / "hush.log").string() +
                                "' cannot be written (it is a folder); this run logs only to the console and the "
                                "events file";
    EXPECT_THAT(Stderr(), HasSubstr(warning));
    EXPECT_EQ(Lines("log:" + warning).size(), 1u);
    EXPECT_EQ(Lines("scene:"), (std::vector<std::string>{"scene:Boot", "scene:Game"}));

    // The second half puts a plain file where the directory belongs. Losing the log alone was
    // survivable; losing the data directory ends the run with 1 before a scene loads.
    fs::remove_all(_dir / "data");
    std::ofstream(_dir / "data") << "a file where the data directory goes";
    EXPECT_EQ(Run("--seconds 0.5"), 1);
    EXPECT_THAT(Stderr(), HasSubstr("hush: the data directory '" + (_dir / "data").string() + "' is not a folder"));
    EXPECT_TRUE(Lines("scene:").empty());
}

}  // namespace
}  // namespace hush::app
