/*
 * Plays the game as a separate process against a scripted microphone and checks what it recorded,
 * from the permission question to the loss. A test passes options and a JSON script of timed steps
 * to Run, which returns the exit code; Shown and State then look up the snapshots by label, while
 * Analytics and Lines search the events. So Run must come first, and its code is asserted before
 * the snapshots are read. The expected loudness follows from the input: amplitude times
 * sensitivity, 10 unless the player moves the slider, with a loss above 5.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/HushProcess.h"
#include "tests/support/XvfbDisplay.h"

namespace hush::app {
namespace {

namespace fs = std::filesystem;

class MicrophoneScenario : public testing::HushProcess {};

TEST_F(MicrophoneScenario, WalkingAtFourUnitsLosesNothingAndSixLosesOnceAndKillsOnce) {
    // The synthetic voice has amplitude 0.4 from the start and 0.6 from second 2. At sensitivity
    // 10 that reads 0.4 × 10 = 4, under the limit of 5, and then 0.6 × 10 = 6, over it. The
    // snapshots at 1.8 and 3 stand on either side of the change.
    ASSERT_EQ(Run("--mic synth:0.4@0,0.6@2", R"([
        {"at": 0.4, "snapshot": "opened"},
        {"at": 0.5, "click": "CompleteButton"},
        {"at": 0.6, "stick": [0, 1]},
        {"at": 1.8, "snapshot": "four units"},
        {"at": 3, "snapshot": "six units"},
        {"at": 3, "quit": true}])"),
              0);
    EXPECT_TRUE(Shown("opened", "SettingsWindow/SettingsPanel")) << "the first start opens the window";
    EXPECT_EQ(State("opened", "Game", "Game", "IsPause"), true);
    EXPECT_EQ(State("four units", "Player", "Player", "_isMovement"), true);
    // Loudness is a float product, so it is compared within a tolerance. The flags around it are
    // compared exactly.
    EXPECT_NEAR(State("four units", "MicrophoneLoudnessHandler", "MicrophoneLoudnessHandler", "Loudness").get<float>(),
                4.f, 1e-4f);
    EXPECT_EQ(State("four units", "Game", "Game", "IsPause"), false);
    // The voice stays at 6 for the whole last second, so many steps are over the limit. A count of
    // 1 shows that the steps after the first do not report the loss again.
    EXPECT_EQ(Analytics("lose_game"), 1) << "a cry over many steps loses once";
    EXPECT_EQ(State("six units", "Player", "Player", "IsDead"), true);
    EXPECT_EQ(State("six units", "Game", "Game", "IsLose"), true);
    EXPECT_EQ(State("six units", "LoudnessMeter", "SliderMicrophone", "Red"), false) << "6 is not above 7.5 − 1.5";
}

// The first press of the complete button cannot start play, because the permission is still to be
// asked for: it brings up the popup, whose OK button leads to the permission dialog. Allowing
// there does not resume the game by itself, so the script presses complete a second time.
TEST_F(MicrophoneScenario, APromptedPermissionAllowedStartsTheCaptureAtTheNextComplete) {
    ASSERT_EQ(Run("--permission prompt --mic synth:0.2@0", R"([
        {"at": 0.5, "click": "CompleteButton"},
        {"at": 0.7, "snapshot": "popup"},
        {"at": 0.8, "click": "MicrophonePopupOkButton"},
        {"at": 1.0, "snapshot": "dialog"},
        {"at": 1.1, "click": "PermissionAllowButton"},
        {"at": 1.3, "snapshot": "allowed"},
        {"at": 1.4, "click": "CompleteButton"},
        {"at": 2.0, "snapshot": "playing"},
        {"at": 2.0, "quit": true}])"),
              0);
    EXPECT_TRUE(Shown("popup", "MicrophonePopup"));
    EXPECT_TRUE(Shown("dialog", "PermissionDialog"));
    EXPECT_FALSE(Shown("dialog", "MicrophonePopup"));
    // Between the answer and the second press the game has to stay paused with a loudness of
    // exactly 0. A reading of 2 here would mean that the capture had begun too early.
    EXPECT_EQ(State("allowed", "Game", "Game", "IsPause"), true);
    EXPECT_EQ(State("allowed", "MicrophoneLoudnessHandler", "MicrophoneLoudnessHandler", "Loudness"), 0.f);
    EXPECT_EQ(State("playing", "Game", "Game", "IsPause"), false);
    EXPECT_FALSE(Shown("playing", "SettingsWindow/SettingsPanel"));
    // 0.2 × 10 = 2: a nonzero reading proves that samples arrive, which the pause flag alone would
    // not show.
    EXPECT_NEAR(State("playing", "MicrophoneLoudnessHandler", "MicrophoneLoudnessHandler", "Loudness").get<float>(),
                2.f, 1e-4f)
        << "the capture runs";
}

// After a denial the same two presses, complete and then the popup's OK, open the settings page in
// place of the dialog. The permission allowed on that page takes effect at the next press of
// complete, so the script presses it three times in all.
TEST_F(MicrophoneScenario, ADeniedPermissionLeadsToTheSettingsPageWhereItCanBeAllowed) {
    ASSERT_EQ(Run("--permission prompt --mic synth:0.2@0", R"([
        {"at": 0.5, "click": "CompleteButton"},
        {"at": 0.8, "click": "MicrophonePopupOkButton"},
        {"at": 1.1, "click": "PermissionDenyButton"},
        {"at": 1.4, "click": "CompleteButton"},
        {"at": 1.6, "click": "MicrophonePopupOkButton"},
        {"at": 1.9, "snapshot": "page"},
        {"at": 2.0, "click": "AppSettingsAllowButton"},
        {"at": 2.3, "click": "CompleteButton"},
        {"at": 2.8, "snapshot": "playing"},
        {"at": 2.8, "quit": true}])"),
              0);
    EXPECT_TRUE(Shown("page", "AppSettingsPage"));
    // Standing on the page must not let the game run: the permission is still denied at 1.9, and
    // the allow button is pressed at 2.0.
    EXPECT_EQ(State("page", "Game", "Game", "IsPause"), true);
    EXPECT_EQ(State("playing", "Game", "Game", "IsPause"), false);
    EXPECT_NEAR(State("playing", "MicrophoneLoudnessHandler", "MicrophoneLoudnessHandler", "Loudness").get<float>(),
                2.f, 1e-4f);
}

TEST_F(MicrophoneScenario, ADamagedPermissionsFileIsSetAsideAndItsReadableAnswerStillHolds) {
    const fs::path file = _dir / "data" / "platform-permissions.json";
    // The text is well-formed except for one value: 1e400 is larger than a double can hold, so the
    // parser reports an overflow there. The entry after it is intact, which lets the test tell a
    // reader that salvages what it can from one that gives up at the first error.
    const std::string damaged =
        "{\"version\": 1, \"values\": {\n"
        "    \"android.permission.CAMERA\": {\"type\": \"string\", \"value\": 1e400},\n"
        "    \"android.permission.RECORD_AUDIO\": {\"type\": \"string\", \"value\": \"granted\"}}}\n";
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // Run starts the game.
    std::ofstream(file) << damaged;

    ASSERT_EQ(Run("--permission prompt --mic synth:0.2@0", R"([
        {"at": 0.5, "click": "CompleteButton"},
        {"at": 1.0, "snapshot": "playing"},
        {"at": 1.0, "quit": true}])"),
              0);
    // Column 66 is the last character of 1e400 on the second line: four spaces, the quoted key,
    // the type and the value's key fill columns 1 to 61, and the number takes 62 to 66. Changing
    // the spacing of the damaged text moves this number.
    const std::string warning = "log:Permissions file '" + file.string() +
                                "' is damaged (line 2, column 66: number overflow parsing '1e400'; "
                                "'android.permission.CAMERA' is not \"granted\" or \"denied\"); kept 1 answer; moved "
                                "it to '" + file.string() + ".damaged'";
    // Comparing the whole list also proves that there is one such line, not a second warning for
    // the same file.
    EXPECT_EQ(Lines("log:Permissions"), std::vector<std::string>{warning});
    EXPECT_EQ(State("playing", "Game", "Game", "IsPause"), false) << "the granted answer was kept: no popup, no dialog";
    EXPECT_NEAR(State("playing", "MicrophoneLoudnessHandler", "MicrophoneLoudnessHandler", "Loudness").get<float>(),
                2.f, 1e-4f);
    // The += on a path appends text without a separator, unlike /=, and it works on a temporary
    // copy, so `file` still names the original for the parse below.
    std::ifstream aside(fs::path(file) += ".damaged");
    // The stream buffer iterators copy whitespace and newlines too, so this compares the set-aside
    // file byte for byte with what was written.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), damaged);
    const nlohmann::json rewritten = nlohmann::json::parse(std::ifstream(file));
    // The rewritten file holds the readable answer alone. The camera entry is gone and has not
    // been turned into a denial.
    EXPECT_EQ(rewritten.at("values"),
              (nlohmann::json{{"android.permission.RECORD_AUDIO", {{"type", "string"}, {"value", "granted"}}}}));
}

// The second run does not open the window (no settings music), but its panel stands as the scene authored it: the
// player sees the paused game's reason and presses the complete button.
TEST_F(MicrophoneScenario, ASecondRunStartsPausedBehindThePanelWithoutOpeningTheWindowAndKeepsTheSensitivity) {
    ASSERT_EQ(Run("--mic synth:0.2@0", R"([
        {"at": 0.5, "slider": "SensitivitySlider", "value": 20},
        {"at": 0.6, "click": "HeadphonesPopupOkButton"},
        {"at": 0.7, "click": "CompleteButton"},
        {"at": 1.0, "quit": true}])"),
              0);
    // The 2 marks this as the test's second run. It works in the same directory as the first,
    // which is how the saved sensitivity reaches it.
    ASSERT_EQ(Run("--mic synth:0.2@0", R"([
        {"at": 0.5, "snapshot": "second start"},
        {"at": 0.6, "click": "HeadphonesPopupOkButton"},
        {"at": 0.7, "click": "CompleteButton"},
        {"at": 1.0, "snapshot": "playing"},
        {"at": 1.0, "quit": true}])",
                  2),
              0);
    EXPECT_TRUE(Shown("second start", "SettingsWindow/SettingsPanel"));
    EXPECT_TRUE(Shown("second start", "SettingsWindow/SettingsPanel/CompleteButton"));
    // The panel is visible in both cases, so visibility cannot tell whether the window was opened.
    // The settings music can, since opening the window starts it.
    EXPECT_EQ(State("second start", "SoundHandler/MusicSetting", "AudioSource", "playing"), false)
        << "the window was not opened";
    EXPECT_EQ(State("second start", "Game", "Game", "IsPause"), true);
    EXPECT_TRUE(Shown("second start", "HeadphonesPopup")) << "a new run shows the advice again";
    EXPECT_NEAR(
        State("second start", "MicrophoneLoudnessHandler", "MicrophoneLoudnessHandler", "Sensitivity").get<float>(),
        20.f, 1e-4f);
    EXPECT_FALSE(Shown("playing", "SettingsWindow/SettingsPanel"));
    // With the kept sensitivity the voice reads 0.2 × 20 = 4, still under 5, so the game is
    // running at the snapshot and not paused by a loss.
    EXPECT_EQ(State("playing", "Game", "Game", "IsPause"), false);
}

TEST_F(MicrophoneScenario, TheRealCapturePathLosesTheGameOnALoudVoice) {
    // SDL's disk audio driver feeds a file to the real capture path: a second of silence, then a cry at ±0.8.
    const int rate = 44100;
    // Raw 32-bit floats with no header: 44100 zeros make the first second. The count assumes one
    // channel at this rate.
    std::vector<float> voice(rate, 0.f);
    // The sign flips on each sample, so the plain mean is 0 while the mean size is 0.8, or 8 at
    // sensitivity 10. The cry lasts four seconds, which makes the file five seconds long and keeps
    // a run of three from reaching its end.
    for (int i = 0; i < rate * 4; ++i) voice.push_back(i % 2 == 0 ? 0.8f : -0.8f);
    const fs::path input = _dir / "voice.raw";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(voice.data()), static_cast<std::streamsize>(voice.size() * sizeof(float)));
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
    ::setenv("SDL_DISKAUDIOFILE", (_dir / "playback.raw").c_str(), 1);
    // Without --headless the run opens its window (on a display of the test's own) and keeps pace with the clock,
    // so the device delivers as it would.
    const hush::testing::XvfbDisplay display;
    ASSERT_TRUE(display.Ready()) << "Xvfb could not start (scripts/install-deps installs xvfb)";
    // The code is kept in a variable and asserted after the variables are unset: a failed ASSERT
    // returns at once, and the SDL settings would otherwise stay in place for the tests that
    // follow in this process.
    const int code = Run("--mic default --permission granted --seconds 3", R"([{"at": 0.3, "click": "CompleteButton"}])",
                         1, /*headless=*/false);
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILEIN");
    ::unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_EQ(code, 0);
    EXPECT_EQ(Analytics("lose_game"), 1);
    for (const auto& event : _events) {
        if (event.at("kind") == "analytics" && event.at("name") == "lose_game") {
            // The button is pressed at 0.3 s, so a loss at or before that time would have happened
            // behind the settings panel.
            EXPECT_GT(event.at("t").get<double>(), 0.3) << "not before the silence has passed and play began";
        }
    }
}

TEST_F(MicrophoneScenario, AMissingMicrophoneFileStopsTheRunBeforeTheGame) {
    // Exit code 1 is the answer to a sound file that cannot be opened. The script is empty because
    // no step should get a chance to run.
    EXPECT_EQ(Run("--mic file:/nonexistent/cry.wav", "[]"), 1);
    EXPECT_TRUE(_events.empty() || std::none_of(_events.begin(), _events.end(), [](const nlohmann::json& event) {
                    return event.at("kind") == "scene";
                }));
}

}  // namespace
}  // namespace hush::app
