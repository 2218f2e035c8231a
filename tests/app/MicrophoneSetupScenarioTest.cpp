/*
 * Runs the real game with simulated microphones and checks the tools around them: calibration, the
 * choice of device, unplugging, the reading option, the loudness trace and the command-line
 * errors. Each test scripts a run, then compares snapshots, log lines, files or exit codes. Runs
 * within one test share its directory, so what one run saves the next one finds; the last argument
 * of Run numbers them, and their order matters. The arithmetic throughout is amplitude times
 * sensitivity, 10 by default, against a limit of 5.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/HushProcess.h"

namespace hush::app {
namespace {

namespace fs = std::filesystem;

// These prefixes end in a slash so that a child's name can be appended directly. To name the panel
// itself, the slash has to be cut off again.
constexpr const char* Panel = "SettingsWindow/SettingsPanel/";
constexpr const char* Calibration = "SettingsWindow/SettingsPanel/Calibration/CalibrationPanel/";
constexpr const char* Devices = "SettingsWindow/SettingsPanel/MicrophoneDevices/";
constexpr const char* LostPopup = "MicrophoneLostPopup/MicrophoneLostPanel/";
// A full path without a closing slash, since the chart itself is looked up.
constexpr const char* LoseChart = "LoseScreen/LoseBackdrop/LoseLoudnessChart";

class MicrophoneSetupScenario : public testing::HushProcess {
protected:
    // A missing text gives a placeholder holding the path and does not throw on the conversion, so
    // a failed comparison prints which object was looked for.
    [[nodiscard]] std::string TextOf(const std::string& label, const std::string& path) const {
        const nlohmann::json text = State(label, path, "Text", "Text");
        return text.is_string() ? text.get<std::string>() : "<no text at " + path + ">";
    }
    // Reads a file of the test's directory whole. A file that is not there gives an empty string,
    // so a comparison with expected text fails without an exception.
    [[nodiscard]] std::string File(const std::string& name) const {
        std::ifstream in(_dir / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The frame of the first log line that starts with `text`; -1 when there is none.
    [[nodiscard]] int FrameOf(const std::string& text) const {
        for (const auto& event : _events) {
            // rfind with position 0 can match at the very start only, which makes it a prefix
            // test. The kind is checked first because other events need not carry a text.
            if (event.at("kind") == "log" && event.at("text").get<std::string>().rfind(text, 0) == 0)
                return event.at("frame").get<int>();
        }
        return -1;
    }
};

TEST_F(MicrophoneSetupScenario, CalibrationProposesAQuarterOfTheLimitForTheRoomAndTheAcceptedValueIsKept) {
    // Listening takes 3 s from the press at 0.5, so it ends at about 3.5. The snapshot at 1.0
    // falls inside it and the one at 3.7 just after it.
    ASSERT_EQ(Run("--mic synth:0.05@0", R"([
        {"at": 0.5, "click": "CalibrateButton"},
        {"at": 1.0, "snapshot": "listening"},
        {"at": 3.7, "snapshot": "proposed"},
        {"at": 3.8, "click": "CalibrationAcceptButton"},
        {"at": 4.0, "snapshot": "accepted"}])"),
              0);
    EXPECT_EQ(TextOf("listening", std::string(Calibration) + "CalibrationLabel"),
              "Listening to the room: keep quiet for 3 s");
    // A quarter of the limit is 5 / 4 = 1.25, and 1.25 / 0.05 = 25.
    EXPECT_EQ(State("proposed", std::string(Panel) + "Calibration", "MicrophoneCalibration", "Proposal"), 25.f);
    EXPECT_EQ(TextOf("proposed", std::string(Calibration) + "CalibrationLabel"),
              "The room's noise is 0.050. Proposed sensitivity: 25.00%, which puts it at a quarter of the limit.");
    EXPECT_EQ(TextOf("accepted", std::string(Panel) + "SensitivityPanel/SensitivityLabel"), "25.00%");
    // The constant's closing slash is dropped to get the path of the panel itself, which has to
    // close once the proposal is accepted.
    EXPECT_FALSE(Shown("accepted", std::string(Calibration).substr(0, std::string(Calibration).size() - 1)));

    // A fresh process in the same directory: the value can reach it through the saved settings
    // alone.
    ASSERT_EQ(Run("--mic synth:0.05@0", R"([{"at": 0.3, "snapshot": "next start"}])", 2), 0);
    EXPECT_EQ(State("next start", "MicrophoneLoudnessHandler", "MicrophoneLoudnessHandler", "Sensitivity"), 25.f)
        << "saved under the sensitivity's own key";
}

TEST_F(MicrophoneSetupScenario, CalibrationInARoomTooLoudToPlayInSaysSoAndProposesNothing) {
    // With noise of 0.3, a quarter of the limit would call for a sensitivity of 1.25 / 0.3, about
    // 4.2. The calibration refuses and makes no such proposal.
    ASSERT_EQ(Run("--mic synth:0.3@0", R"([
        {"at": 0.5, "click": "CalibrateButton"},
        {"at": 3.7, "snapshot": "refused"}])"),
              0);
    EXPECT_EQ(State("refused", std::string(Panel) + "Calibration", "MicrophoneCalibration", "State"), "TooLoud");
    EXPECT_EQ(
        TextOf("refused", std::string(Calibration) + "CalibrationLabel").rfind("This room is too loud to play in", 0),
        0u);
    EXPECT_FALSE(Shown("refused", std::string(Calibration) + "CalibrationAcceptButton"));
    // A refusal leaves the sensitivity at its default of 10, as if the button had not been
    // pressed.
    EXPECT_EQ(State("refused", "MicrophoneLoudnessHandler", "MicrophoneLoudnessHandler", "Sensitivity"), 10.f);
}

TEST_F(MicrophoneSetupScenario, ThePickedDeviceIsUsedAtTheNextStartAndAGoneOneFallsBackWithAWarning) {
    // Five runs share one saved choice: pick Webcam, start with it, start while it is missing,
    // start with it back, and override it from the command line. The third run must not overwrite
    // the choice, or the fourth would record from the headset.
    const std::string two = "--mic synth:0.05@0 --mic-devices Headset,Webcam";
    const std::string look = R"([{"at": 0.3, "snapshot": "start"}])";
    const std::string row0 = std::string(Devices) + "MicrophoneDevice0/MicrophoneDevice0Label";
    const std::string row1 = std::string(Devices) + "MicrophoneDevice1/MicrophoneDevice1Label";
    ASSERT_EQ(Run(two, R"([
        {"at": 0.3, "snapshot": "first"},
        {"at": 0.5, "click": "MicrophoneDevice1"},
        {"at": 0.7, "snapshot": "picked"}])"),
              0);
    EXPECT_EQ(TextOf("first", row0), "Headset (in use)") << "a new install records from the first device";
    EXPECT_EQ(TextOf("picked", row0), "Headset");
    EXPECT_EQ(TextOf("picked", row1), "Webcam (in use)");

    ASSERT_EQ(Run(two, look, 2), 0);
    EXPECT_EQ(TextOf("start", row1), "Webcam (in use)") << "the saved choice, from the start";

    ASSERT_EQ(Run("--mic synth:0.05@0 --mic-devices Headset", look, 3), 0);
    EXPECT_EQ(TextOf("start", row0), "Headset (in use)");
    // FrameOf serves here as a test of presence: any value but -1 means that the line was logged.
    EXPECT_NE(FrameOf("Microphone: the chosen recording device 'Webcam' is not connected; recording from the "
                      "default device 'Headset'"),
              -1);
    // A missing device is worth a warning, not an error, because the game can still record from
    // another one.
    for (const auto& event : _events) {
        if (event.at("kind") == "log") {
            EXPECT_NE(event.at("level"), "error") << event.at("text");
        }
    }

    ASSERT_EQ(Run(two, look, 4), 0);
    EXPECT_EQ(TextOf("start", row1), "Webcam (in use)") << "the choice was kept while its device was away";

    // The saved choice is still Webcam at this point, so the label shows that the option wins over
    // it.
    ASSERT_EQ(Run(two + " --mic-device Headset", look, 5), 0);
    EXPECT_EQ(TextOf("start", row0), "Headset (in use)") << "the command line picks one for the run";
}

TEST_F(MicrophoneSetupScenario, ADeviceUnpluggedMidGamePausesItWithoutALossAndTheGameGoesOnWhenItComesBack) {
    // A cry at 3 s, while the headset is unplugged from 2 s to 5 s: nothing hears it.
    ASSERT_EQ(Run("--mic synth:0.05@0,0.9@3,0.05@4 --mic-devices Headset", R"([
        {"at": 0.3, "click": "HeadphonesPopupOkButton"},
        {"at": 0.5, "click": "CompleteButton"},
        {"at": 0.6, "stick": [0, 1]},
        {"at": 2.0, "microphone": {"unplug": "Headset"}},
        {"at": 2.2, "snapshot": "lost"},
        {"at": 4.8, "snapshot": "still lost"},
        {"at": 5.0, "microphone": {"plug": "Headset"}},
        {"at": 5.2, "snapshot": "back"},
        {"at": 5.3, "click": "MicrophoneLostContinueButton"},
        {"at": 6.5, "snapshot": "playing"},
        {"at": 6.5, "quit": true}])"),
              0);
    EXPECT_TRUE(Shown("lost", "MicrophoneLostPopup"));
    EXPECT_EQ(TextOf("lost", std::string(LostPopup) + "MicrophoneLostMessage"), "The microphone was disconnected");
    EXPECT_EQ(State("lost", "Game", "Game", "IsPause"), true);
    // Play runs from about 0.6 to 2.0, so roughly 1.4 s have been counted. The value is kept as
    // the mark for the two comparisons below.
    const float countedWhenLost = State("lost", "TimerView", "TimerHandler", "_fixedTime").get<float>();
    EXPECT_GT(countedWhenLost, 1.f) << "the player walked before";
    // Exact equality of floats is intended: with the game held, no step adds to the sum, so not
    // even the last bit may change between 2.2 and 4.8.
    EXPECT_EQ(State("still lost", "TimerView", "TimerHandler", "_fixedTime").get<float>(), countedWhenLost)
        << "no clock runs while the microphone is away: it never counts as silence";
    // The cry at 3 s would read 0.9 × 10 = 9 and lose the game if a sample of it were heard.
    EXPECT_EQ(Analytics("lose_game"), 0) << "nor as a cry";
    EXPECT_EQ(State("still lost", "Game", "Game", "IsLose"), false);
    EXPECT_EQ(TextOf("back", std::string(LostPopup) + "MicrophoneLostMessage"), "The microphone is back");
    EXPECT_TRUE(Shown("back", std::string(LostPopup) + "MicrophoneLostContinueButton"));
    EXPECT_EQ(State("playing", "Game", "Game", "IsPause"), false);
    EXPECT_FALSE(Shown("playing", "MicrophoneLostPopup"));
    // Play resumes at 5.3 and the snapshot is at 6.5, which adds about 1.2 s. More than 1 shows
    // that the clock went on from the old value and did not start again.
    EXPECT_GT(State("playing", "TimerView", "TimerHandler", "_fixedTime").get<float>(), countedWhenLost + 1.f);

    // The step at 2.0 ran in frame 120; the unplugging is noticed, and the game held, at the start of the next.
    const int noticed = FrameOf("Microphone: the recording device 'Headset' stopped (was it unplugged?)");
    // Frames run at 60 a second in game time, so 2.0 s is frame 120.
    EXPECT_EQ(noticed, 121);
    EXPECT_EQ(FrameOf("HoldPause"), noticed) << "paused in the frame SDL's report would reach the game";
}

TEST_F(MicrophoneSetupScenario, AClapBetweenTwoStepsIsMissedByTheDefaultReadingAndCaughtByTheOption) {
    // 10 ms of ±0.8 from 2.005 s in a room at 0.01: within the step that covers 2.00 to 2.02.
    const std::string room = "--mic synth:0.01@0,0.8@2.005,0.01@2.015 --seconds 3";
    // At 44100 samples a second, 64 samples last about 1.5 ms. The step ending at 2.02 then looks
    // back to about 2.0185, after the clap ended at 2.015, and reads the room: 0.01 × 10 = 0.1.
    ASSERT_EQ(Run(room, R"([{"at": 0.5, "click": "CompleteButton"}])"), 0);
    EXPECT_EQ(Analytics("lose_game"), 0) << "the default reading looks at the step's newest 64 samples only";

    // The same sound and the same seconds as before, so the pressed reading option is what makes
    // the difference. It now covers the whole step, clap included.
    ASSERT_EQ(Run(room, R"([
        {"at": 0.3, "click": "LoudnessReadingButton"},
        {"at": 0.5, "click": "CompleteButton"}])",
                  2),
              0);
    EXPECT_EQ(Analytics("lose_game"), 1) << "with no blind spot, the clap (8 on the meter) loses";
    for (const auto& event : _events) {
        if (event.at("kind") == "analytics" && event.at("name") == "lose_game") {
            EXPECT_NEAR(event.at("t").get<double>(), 2.02, 0.02) << "in the frame of the step that held it";
        }
    }
}

TEST_F(MicrophoneSetupScenario, TheTraceOfALostGameHasARowPerStepWithTheLossOnTheStepThatLost) {
    // The voice jumps from 0.05 to 0.8 at 2 s. The script stays on the lose screen, then restarts,
    // so that the trace covers two games.
    ASSERT_EQ(Run("--mic synth:0.05@0,0.8@2 --interstitial none --loudness-trace " + (_dir / "trace.csv").string(), R"([
        {"at": 0.5, "click": "CompleteButton"},
        {"at": 2.5, "snapshot": "lost"},
        {"at": 5.5, "click": "RestartButton"},
        {"at": 6.0, "quit": true}])"),
              0);
    std::istringstream csv(File("trace.csv"));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "game,time,raw,sensitivity,meter,paused,event");
    struct Row {
        int Game;
        double Time;
        float Raw, Sensitivity, Meter;
        int Paused;
        std::string Event;
    };
    // One entry for each line of the file, in file order, so the neighbours of a row are the steps
    // just before and after it.
    std::vector<Row> rows;
    while (std::getline(csv, line)) {
        // An event column left blank yields no word to read, and Event keeps the empty string it
        // was initialised with.
        Row row{};
        // Stream extraction splits at whitespace, so the commas are turned into spaces first. This
        // holds as long as no column contains a space.
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream fields(line);
        fields >> row.Game >> row.Time >> row.Raw >> row.Sensitivity >> row.Meter >> row.Paused;
        fields >> row.Event;
        rows.push_back(row);
    }
    // Fifty steps a second for 6 s make about 300 rows. Paused steps are written too, or the count
    // would fall well short of 250.
    ASSERT_GT(rows.size(), 250u);
    const auto lose = std::find_if(rows.begin(), rows.end(), [](const Row& row) { return row.Event == "lose"; });
    // Asserted, not expected, because the lines below dereference the iterator and step to its
    // neighbours.
    ASSERT_NE(lose, rows.end());
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const Row& row) { return row.Event == "lose"; }), 1);
    EXPECT_EQ(lose->Game, 1);
    // The first step with the loud voice in it covers 2.00 to 2.02 and is stamped with its end.
    // The tolerance allows one step either way.
    EXPECT_NEAR(lose->Time, 2.02, 0.021);
    // The mean of 64 samples, summed as floats: a few parts in 10^7 off.
    EXPECT_NEAR(lose->Raw, 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(lose->Sensitivity, 10.f);
    // 0.8 × 10 = 8 on the losing row, against 0.05 × 10 = 0.5 on the row before it.
    EXPECT_NEAR(lose->Meter, 8.f, 1e-4f);
    EXPECT_EQ(lose->Paused, 0) << "the step that lost could lose";
    EXPECT_EQ((lose - 1)->Paused, 0);
    EXPECT_NEAR((lose - 1)->Meter, 0.5f, 1e-5f);
    EXPECT_EQ((lose + 1)->Paused, 1) << "the lose screen's game is paused";
    EXPECT_EQ(rows.front().Paused, 1) << "behind the settings window";
    EXPECT_NEAR(rows.front().Time, 0.02, 1e-9);
    // Within the first game the rows are one fixed step apart, with no gap at the pause or at the
    // loss. The loop stops at the first row of the next game, where the clock starts over.
    for (std::size_t i = 1; i < rows.size() && rows[i].Game == 1; ++i)
        ASSERT_NEAR(rows[i].Time - rows[i - 1].Time, 0.02, 1e-6);
    const auto second = std::find_if(rows.begin(), rows.end(), [](const Row& row) { return row.Game == 2; });
    ASSERT_NE(second, rows.end()) << "the restarted game follows in the same file";
    // The restart sets the time column back, so rows are told apart by game and time together, not
    // by time alone.
    EXPECT_NEAR(second->Time, 0.02, 1e-9);

    // The lose screen's chart: the ten seconds up to the loss (all there were), the limit and the loss.
    EXPECT_TRUE(Shown("lost", LoseChart));
    // Each point is a pair of time and meter value. The last one has to agree with the trace's
    // losing row, which ties the picture to the file.
    const nlohmann::json points = State("lost", LoseChart, "LineChart", "Points");
    ASSERT_TRUE(points.is_array());
    ASSERT_FALSE(points.empty());
    EXPECT_FLOAT_EQ(points.back()[1].get<float>(), lose->Meter);
    EXPECT_FLOAT_EQ(points.back()[0].get<float>(), static_cast<float>(lose->Time));
    // The axis spans ten seconds even though the game was shorter: with the loss at 2.02 it begins
    // at 2.02 − 10 = −7.98.
    EXPECT_FLOAT_EQ(points.back()[0].get<float>() - State("lost", LoseChart, "LineChart", "XMin").get<float>(), 10.f)
        << "the last ten seconds";
    // One horizontal line at 5, the limit, and one mark at the time of the loss.
    EXPECT_EQ(State("lost", LoseChart, "LineChart", "lines"), nlohmann::json::array({5.0}));
    ASSERT_EQ(State("lost", LoseChart, "LineChart", "marks").size(), 1u);
    EXPECT_FLOAT_EQ(State("lost", LoseChart, "LineChart", "marks")[0].get<float>(), static_cast<float>(lose->Time));
}

TEST_F(MicrophoneSetupScenario, ATraceFileThatCannotBeWrittenIsOneErrorLineAndTheGameGoesOn) {
    // The folder `missing` does not exist, so opening the trace fails. The voice still reaches 8
    // at second 2, and the loss shows that the game played on.
    ASSERT_EQ(Run("--mic synth:0.05@0,0.8@2 --seconds 3 --loudness-trace " + (_dir / "missing" / "trace.csv").string(),
                  R"([{"at": 0.5, "click": "CompleteButton"}])"),
              0);
    const auto errors = Lines("log:Loudness trace: the file '" + (_dir / "missing" / "trace.csv").string() +
                              "' cannot be made (No such file or directory); the game goes on without it");
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(Analytics("lose_game"), 1);
    // The game reports the missing folder and does not create it.
    EXPECT_FALSE(fs::exists(_dir / "missing"));
}

TEST_F(MicrophoneSetupScenario, TheDevicesArePrintedAndADeviceThatIsNotThereExitsWithTheList) {
    // The redirection travels with the arguments and puts standard output into the test's
    // directory, where File can read it.
    const std::string out = " >" + (_dir / "stdout.txt").string();
    EXPECT_EQ(Run("--list-mics --mic synth:0.1@0 --mic-devices \"USB headset,Built-in microphone\"" + out), 0);
    EXPECT_EQ(File("stdout.txt"), "USB headset\nBuilt-in microphone\n");
    EXPECT_TRUE(_events.empty()) << "no game ran";

    // Exit code 2 stands for a device name that matches nothing, and the message repeats the names
    // that would have worked. Naming simulated devices without a simulated microphone gives 1
    // instead.
    EXPECT_EQ(Run("--mic synth:0.1@0 --mic-devices \"USB headset,Built-in microphone\" --mic-device Webcam" + out), 2);
    EXPECT_EQ(File("stderr.txt"),
              "hush: --mic-device Webcam: there is no such recording device; the recording devices are 'USB headset', "
              "'Built-in microphone'\nRun 'hush --list-mics' to see them.\n");
    EXPECT_EQ(Run("--mic none --mic-device Webcam" + out), 2);
    EXPECT_NE(File("stderr.txt").find("there is no recording device at all"), std::string::npos);
    EXPECT_EQ(Run("--mic none --mic-devices A" + out), 1) << "names are for a simulated microphone";
}

TEST_F(MicrophoneSetupScenario, AMicrophoneStepThatDoesNotFitFailsTheScript) {
    // A script that asks for something impossible ends the run with code 3. The three cases are a
    // device that is not plugged in, a run without a simulated microphone, and an action that does
    // not exist.
    EXPECT_EQ(Run("--mic synth:0.1@0", R"([{"at": 1, "microphone": {"unplug": "Webcam"}}])"), 3);
    // Steps are counted from 0. The message names the script file that Run wrote for run 1.
    EXPECT_EQ(Lines("log:").back(), "log:" + (_dir / "script1.json").string() +
                                        ": step 0 (at 1): microphone 'Webcam': there is no recording device 'Webcam' "
                                        "plugged in");
    EXPECT_EQ(Run("--mic none", R"([{"at": 1, "microphone": {"stall": "Synthetic microphone"}}])"), 3);
    EXPECT_NE(Lines("log:").back().find("this run's microphone is not simulated"), std::string::npos);
    EXPECT_EQ(Run("--mic synth:0.1@0", R"([{"at": 1, "microphone": {"yank": "Synthetic microphone"}}])"), 3);
    // The unknown key is looked for in standard error, not among the log events as in the two
    // cases above.
    EXPECT_NE(File("stderr.txt")
                  .find("microphone has an unknown key \"yank\"; what can happen is unplug, plug, stall, "
                        "resume, fail"),
              std::string::npos)
        << File("stderr.txt");
}

}  // namespace
}  // namespace hush::app
