/*
 * Works the set-up screens through their controls, by slider value and button name, and checks
 * what each leaves behind: a saved preference, the engine's sound settings, or a permission and a
 * capture. Several tests then restart the game, which rebuilds the scene while the player's choice
 * has to last. Objects must be found again after a restart, since pointers taken earlier belong to
 * the old scene.
 */
#include <gtest/gtest.h>

#include "engine/Preferences.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/support/GameContent.h"

namespace hush {
namespace {

using testing::GameContent;

// The object must exist and carry a Text, as neither pointer is checked.
std::string Label(engine::SceneObject* label) { return label->GetComponent<engine::Text>()->GetText(); }

TEST_F(GameContent, TheSensitivityPanelShowsAppliesAndSavesTheSensitivity) {
    Start();
    auto* slider = Find("SensitivitySlider")->GetComponent<engine::Slider>();
    EXPECT_FLOAT_EQ(slider->GetValue(), 10.f) << "none saved: 10";
    EXPECT_EQ(Label(Find("SensitivityLabel")), "10.00%");
    EXPECT_FLOAT_EQ(engine.Prefs().GetFloat(MicrophoneLoudnessHandler::SensetivityMicroKey), 10.f)
        << "written at set-up";

    const struct {
        float Value;
        float Stored;
        const char* Text;
    } cases[] = {{0.f, 0.1f, "0.10%"}, {500.f, 100.f, "100.00%"}, {42.5f, 42.5f, "42.50%"}};
    // Values are held within 0.1 to 100, so 0 becomes 0.1 and 500 becomes 100. The label prints
    // the stored number itself with two decimals, not multiplied by 100. The order matters: 42.5
    // comes last and is the value the restart below expects.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Text);
        slider->SetValue(each.Value);
        EXPECT_EQ(Label(Find("SensitivityLabel")), each.Text);
        EXPECT_FLOAT_EQ(engine.Prefs().GetFloat(MicrophoneLoudnessHandler::SensetivityMicroKey), each.Stored);
    }

    TheGame().RestartGame(false);
    Frames(2);
    EXPECT_FLOAT_EQ(Find("SensitivitySlider")->GetComponent<engine::Slider>()->GetValue(), 42.5f)
        << "a restart keeps the chosen sensitivity";
    EXPECT_EQ(Label(Find("SensitivityLabel")), "42.50%");
}

TEST_F(GameContent, TheHeadphonesAdviceShowsUntilClosedOnceInARun) {
    Start();
    EXPECT_TRUE(Shown("HeadphonesPopup"));
    // Restarting without pressing OK shows that closing the popup, not merely showing it, is what
    // counts as seen.
    TheGame().RestartGame(false);
    Frames(2);
    EXPECT_TRUE(Shown("HeadphonesPopup")) << "not closed yet: shown at the next start too";
    Click("HeadphonesPopupOkButton");
    EXPECT_FALSE(Shown("HeadphonesPopup"));
    for (int restart = 0; restart < 2; ++restart) {
        TheGame().RestartGame(false);
        Frames(2);
        EXPECT_FALSE(Shown("HeadphonesPopup"));
    }
}

// The answer sets the engine's sound for the rest of the run: speakers (the canceller on, no HRTF) until the
// player says "I use headphones" (HRTF on, nothing to cancel); a restart keeps what was said.
class HeadphonesAnswer : public GameContent {
protected:
    // Takes the button to press and the two settings expected afterwards. The loop checks before
    // it restarts: pass 0 sees the effect of the click, pass 1 the state after one restart.
    void Answer(const char* press, bool hrtf, bool cancel) {
        Start();
        EXPECT_TRUE(engine.GetMicrophone().IsEchoCancellationOn()) << "speakers until the player says otherwise";
        EXPECT_FALSE(engine.Audio().HrtfRequested());
        Click(press);
        Frames(1);
        EXPECT_FALSE(Shown("HeadphonesPopup"));
        for (int restart = 0; restart < 2; ++restart) {
            SCOPED_TRACE(restart);
            EXPECT_EQ(engine.Audio().HrtfRequested(), hrtf);
            EXPECT_EQ(engine.GetMicrophone().IsEchoCancellationOn(), cancel);
            TheGame().RestartGame(false);
            Frames(2);
        }
    }
};

TEST_F(HeadphonesAnswer, OkKeepsTheSoundForSpeakers) { Answer("HeadphonesPopupOkButton", false, true); }

TEST_F(HeadphonesAnswer, IUseHeadphonesTurnsHrtfOnAndTheCancellerOff) {
    Answer("HeadphonesPopupUseButton", true, false);
}

TEST_F(GameContent, TheMicrophonePopupsOkRunsTheThreeWayStartAndCloses) {
    platformInstaller->Android.Permission = platform::PermissionMode::Prompt;
    Start("synth:0.2@0");
    // Without the permission this click brings up the microphone popup; the same click at the end
    // of the test, with the permission granted, starts the capture and unpauses the game.
    Click("CompleteButton");
    EXPECT_TRUE(Shown("MicrophonePopup"));
    Click("MicrophonePopupOkButton");
    Frames(1);
    EXPECT_FALSE(Shown("MicrophonePopup"));
    EXPECT_TRUE(Shown("PermissionAllowButton"));
    Click("PermissionAllowButton");
    Frames(1);
    EXPECT_TRUE(Info().CanUseMicrophone());
    EXPECT_FALSE(Info().IsCapturing()) << "the answer starts nothing by itself";
    Click("CompleteButton");
    EXPECT_TRUE(Info().IsCapturing());
    EXPECT_FALSE(TheGame().IsPause());
}

}  // namespace
}  // namespace hush
