/*
 * Drives the settings window inside the full game content: a first start, a start with the saved
 * key, a withheld microphone permission and a restart. Preferences and the permission are set
 * before Start(), because the window picks its opening state while the scene comes up. The tests
 * then click scene objects by name and read the panel's visibility, the game's pause and the saved
 * key together, since completing the window has to change all three.
 */
#include <gtest/gtest.h>

#include "engine/Preferences.h"
#include "engine/audio/AudioSource.h"
#include "platform/android/DesktopAndroid.h"
#include "screens/SettingWindow.h"
#include "tests/support/GameContent.h"

namespace hush {
namespace {

using testing::GameContent;

class SettingsWindowStart : public GameContent {
protected:
    SettingWindow& Window() const { return *engine.ActiveScene()->FindComponent<SettingWindow>(); }
};

TEST_F(SettingsWindowStart, FirstStartOpensTheWindowPaused) {
    Start();
    EXPECT_TRUE(Shown("SettingsPanel"));
    EXPECT_TRUE(TheGame().IsPause());
    Click("CompleteButton");
    EXPECT_FALSE(Shown("SettingsPanel"));
    EXPECT_FALSE(TheGame().IsPause());
    EXPECT_EQ(engine.Prefs().GetInt(SettingWindow::SaveSettingKey), 1);
}

// The window is not opened (no EnableView, no OnEnableSetting, no settings music), but the panel stands as the scene
// authored it, visible: the player sees why the game waits and can press the complete button at once.
TEST_F(SettingsWindowStart, ASavedStartShowsThePanelWithoutOpeningTheWindowPausedUntilItIsCompleted) {
    engine.Prefs().SetInt(SettingWindow::SaveSettingKey, 1);
    Start();
    EXPECT_TRUE(Shown("SettingsPanel"));
    EXPECT_TRUE(TheGame().IsPause());
    // A count of one is the evidence here: the game was paused, but not a second time by
    // EnableView.
    EXPECT_EQ(Count("PauseGame"), 1) << "EnableView did not run";
    EXPECT_FALSE(Find("MusicSetting")->GetComponent<engine::AudioSource>()->IsPlaying())
        << "OnEnableSetting not raised";
    Click("CompleteButton");
    EXPECT_FALSE(Shown("SettingsPanel"));
    EXPECT_FALSE(TheGame().IsPause());

    // After the completion the ordinary button has to work as usual, so opening pauses the game
    // again and completing resumes it.
    Click("SettingsButton");
    EXPECT_TRUE(Shown("SettingsPanel"));
    EXPECT_TRUE(TheGame().IsPause());
    Click("CompleteButton");
    EXPECT_FALSE(TheGame().IsPause());
}

TEST_F(SettingsWindowStart, ASavedStartWithThePermissionRevokedOpensTheWindow) {
    engine.Prefs().SetInt(SettingWindow::SaveSettingKey, 1);
    platformInstaller->Android.Permission = platform::PermissionMode::Prompt;
    Start();
    EXPECT_TRUE(Shown("SettingsPanel"));
}

TEST_F(SettingsWindowStart, CompletingWithoutThePermissionShowsThePopupAndSavesNothing) {
    platformInstaller->Android.Permission = platform::PermissionMode::Prompt;
    Start();
    Click("CompleteButton");
    EXPECT_TRUE(Shown("MicrophonePopup"));
    EXPECT_TRUE(Shown("SettingsPanel"));
    EXPECT_TRUE(TheGame().IsPause());
    // HasKey is asked, not GetInt: a refused completion must leave the key absent, so that the
    // next start still counts as a first one.
    EXPECT_FALSE(engine.Prefs().HasKey(SettingWindow::SaveSettingKey));
}

TEST_F(SettingsWindowStart, CompletingWithTheCaptureRunningDoesNotRestartIt) {
    Start("synth:0.2@0");
    // Five frames move the capture past its first sample. At position 0 a restart could not be
    // told from a capture left alone, hence the ASSERT_GT below.
    Frames(5);
    const std::string device = engine.GetMicrophone().Devices().front();
    const int position = engine.GetMicrophone().GetPosition(device);
    ASSERT_GT(position, 0);
    Click("CompleteButton");
    // No frame runs between the two readings, so the position may not differ by even one sample.
    EXPECT_EQ(engine.GetMicrophone().GetPosition(device), position);
}

TEST_F(SettingsWindowStart, ARestartWithSettingForgetsTheSavedWindow) {
    Start();
    Click("CompleteButton");
    int opened = 0;
    // The counter listens to the window that exists before the restart; the reopening is done by
    // another object in the new scene.
    const engine::Subscription counted = Window().OnEnableSetting().Subscribe([&] { ++opened; });
    TheGame().RestartGameWithSetting(true);
    // The key is gone as soon as the call returns, while the reloaded scene is looked at only
    // after frames have run.
    EXPECT_FALSE(engine.Prefs().HasKey(SettingWindow::SaveSettingKey));
    Frames(2);
    EXPECT_TRUE(Shown("SettingsPanel")) << "the reloaded scene opens it again";
    EXPECT_EQ(opened, 0) << "the old window's event is gone with its scene";
}

}  // namespace
}  // namespace hush
