/*
 * Tests the calibration that listens to a quiet room and proposes a microphone sensitivity. The
 * arithmetic is checked first on its own, then the whole dialogue inside the settings window over
 * a synthetic room of constant noise. A click starts the listening, which ends in a proposal, a
 * refusal because of noise, or an interruption; without a microphone it never begins. Only
 * accepting a proposal may change the slider, the saved preference and the live meter.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio_input/MicrophoneCalibration.h"
#include "engine/Preferences.h"
#include "engine/microphone/SimulatedDevices.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/support/GameContent.h"

namespace hush {
namespace {

using State = MicrophoneCalibration::State;

// The proposal is 1.25 divided by the floor, rounded to hundredths and capped at 100. A result of
// 0 is no sensitivity but the sign that the room is too loud.
TEST(MicrophoneCalibration, ProposesTheSensitivityThatPutsTheFloorAtAQuarterOfTheLimit) {
    const struct {
        float Floor;
        float Proposal;
    } cases[] = {
        {0.05f, 25.f},      // 0.05 × 25 = 1.25, a quarter of 5
        {0.01f, 100.f},     // 125 is more than the slider's highest
        {0.f, 100.f},       // digital silence
        {0.0333f, 37.54f},  // to the hundredth the label shows
        {0.24f, 5.21f},     // loud, and still a cry above the floor can lose
        {0.25f, 0.f},       // 5: nothing could ever lose
        {0.6f, 0.f},
    };
    // The loudest raw value is 1, so the sensitivity is also the highest reading possible. A floor
    // of 0.24 gives 5.21, which can still pass the limit of 5; a floor of 0.25 gives exactly 5,
    // which cannot.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Floor);
        EXPECT_FLOAT_EQ(MicrophoneCalibration::ProposeSensitivity(each.Floor), each.Proposal);
    }
}

// The settings window, open at the first start, with a room of a steady noise.
class Calibration : public testing::GameContent {
protected:
    // The headphones popup comes first at a new start and is closed before the settings window is
    // used.
    void Open(const std::string& room) {
        Start(room);
        Click("HeadphonesPopupOkButton");
        Frames(1);
        ASSERT_TRUE(Shown("SettingsPanel"));
    }
    [[nodiscard]] MicrophoneCalibration& TheCalibration() const {
        return *engine.ActiveScene()->FindComponent<MicrophoneCalibration>();
    }
    [[nodiscard]] std::string Label() const {
        return Find("CalibrationLabel")->GetComponent<engine::Text>()->GetText();
    }
    [[nodiscard]] float Sensitivity() const {
        return Find("SensitivitySlider")->GetComponent<engine::Slider>()->GetValue();
    }
    // Three seconds of listening and the step that ends them.
    void Listen() { Frames(static_cast<int>(MicrophoneCalibration::ListenSeconds / 0.02f) + 1); }
};

TEST_F(Calibration, ListensThreeSecondsWhileTheMeterMovesThenTheAcceptedProposalGoesThroughTheSlider) {
    Open("synth:0.05@0");
    Click("CalibrateButton");
    Frames(1);
    EXPECT_EQ(TheCalibration().CurrentState(), State::Listening);
    EXPECT_TRUE(Shown("CalibrationPanel"));
    EXPECT_EQ(Label(), "Listening to the room: keep quiet for 3 s");
    EXPECT_FALSE(Shown("CalibrationAcceptButton"));
    // With the frame before, 1.22 s have passed; the 1.78 s left are shown as 2.
    Frames(60);
    EXPECT_EQ(Label(), "Listening to the room: keep quiet for 2 s");
    EXPECT_NEAR(Handler().LastValue(), 0.5f, 1e-5f) << "the meter shows the room live: 0.05 at the sensitivity of 10";
    // Runs a full three seconds on top of the time already spent, so the listening is surely over.
    Listen();
    EXPECT_EQ(TheCalibration().CurrentState(), State::Proposing);
    EXPECT_NEAR(TheCalibration().NoiseFloor(), 0.05f, 1e-6f);
    EXPECT_EQ(Label(),
              "The room's noise is 0.050. Proposed sensitivity: 25.00%, which puts it at a quarter of the "
              "limit.");
    EXPECT_FLOAT_EQ(Sensitivity(), 10.f) << "nothing changes until the player accepts";
    // Accepting moves the slider, and the checks below follow the value from there: its label, the
    // saved preference, and the handler's next reading, 0.05 × 25 = 1.25.
    Click("CalibrationAcceptButton");
    Frames(2);
    EXPECT_FALSE(Shown("CalibrationPanel"));
    EXPECT_FLOAT_EQ(Sensitivity(), 25.f);
    EXPECT_EQ(Find("SensitivityLabel")->GetComponent<engine::Text>()->GetText(), "25.00%");
    EXPECT_FLOAT_EQ(engine.Prefs().GetFloat(MicrophoneLoudnessHandler::SensetivityMicroKey), 25.f);
    EXPECT_NEAR(Handler().LastValue(), 1.25f, 1e-5f) << "the room now stands at a quarter of the limit";
}

// The cases share one scene and run one after the other, so each also shows that a stopped
// calibration can be started again.
TEST_F(Calibration, ACancelledOrInterruptedCalibrationChangesNothing) {
    Open("synth:0.05@0");
    const struct {
        const char* Name;
        std::function<void()> Stop;
        State After;
    } cases[] = {
        {"cancelled after the proposal",
         [this] {
             // Listening runs to its end first, so the cancel falls while a proposal is waiting to
             // be accepted.
             Listen();
             Click("CalibrationCancelButton");
         },
         State::Idle},
        {"the window completed while listening", [this] { Click("CompleteButton"); }, State::Idle},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        // A case may leave the settings window closed, and the calibrate button is inside it.
        if (!Shown("SettingsPanel")) Click("SettingsButton");
        Frames(1);
        Click("CalibrateButton");
        Frames(1);
        each.Stop();
        Frames(1);
        EXPECT_EQ(TheCalibration().CurrentState(), each.After);
        EXPECT_FALSE(Shown("CalibrationPanel"));
        EXPECT_FLOAT_EQ(engine.Prefs().GetFloat(MicrophoneLoudnessHandler::SensetivityMicroKey), 10.f);
    }
}

// For a floor of 0.3 the quarter rule would give 4.17, and even the loudest sound would then stay
// under the limit of 5. The panel therefore offers only the way out.
TEST_F(Calibration, ARoomTooLoudToPlayInIsSaidSoAndNothingIsProposed) {
    Open("synth:0.3@0");
    Click("CalibrateButton");
    Frames(1);
    Listen();
    EXPECT_EQ(TheCalibration().CurrentState(), State::TooLoud);
    EXPECT_EQ(Label(), MicrophoneCalibration::TooLoudText);
    EXPECT_FALSE(Shown("CalibrationAcceptButton"));
    EXPECT_TRUE(Shown("CalibrationCancelButton"));
    EXPECT_FLOAT_EQ(Sensitivity(), 10.f);
}

TEST_F(Calibration, WithoutAMicrophoneItSaysSo) {
    Open("none");
    Click("CalibrateButton");
    Frames(1);
    EXPECT_EQ(TheCalibration().CurrentState(), State::NoMicrophone);
    EXPECT_EQ(Label(), MicrophoneCalibration::NoMicrophoneText);
    EXPECT_FALSE(Shown("CalibrationAcceptButton"));
}

TEST_F(Calibration, AMicrophoneLostWhileListeningEndsItAndSaysSo) {
    Open("synth:0.05@0");
    Click("CalibrateButton");
    // About 0.2 s, well inside the three seconds, so the loss hits a calibration that is still
    // listening.
    Frames(10);
    // With no device list given, the synthetic backend has one device under its own name, and the
    // fault is addressed by that name.
    engine.GetMicrophone().Backend().Faults()->Inject(engine::MicrophoneFault::Unplug, "Synthetic microphone");
    Frames(2);
    EXPECT_EQ(TheCalibration().CurrentState(), State::Interrupted);
    EXPECT_EQ(Label(), MicrophoneCalibration::InterruptedText);
}

}  // namespace
}  // namespace hush
