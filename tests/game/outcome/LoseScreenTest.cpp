/*
 * Plays the real game scene to a loss and checks what the player then sees, can press and gets
 * from the ads. Each test raises the loss through the game hub, steps frames to let the fade run,
 * clicks buttons by name, and raises the mediation manager's events by hand to end a video or an
 * interstitial. Results are read back from the scene, from the analytics list and from the
 * manager's record of shown ads. A restart replaces the active scene, so scene and player are
 * looked up afresh rather than held across it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "player/Player.h"
#include "screens/SettingWindow.h"
#include "tests/game/outcome/PlayingGame.h"

namespace hush {
namespace {

using platform::AdFormat;

class LoseScreenTest : public testing::PlayingGame {
protected:
    void SetUp() override {
        StartPlaying();
        Frames(1);
        // Starting the game may already have sent events; dropping them lets Sent count from zero
        // in each test. The log behind Count is not cleared here, which is why a later test
        // expects two start_game entries, the first game's included.
        analytics.Sent.clear();
    }
    // A loss, and the 3 s until the lose screen offers its buttons.
    void LoseAndWait() {
        TheGame().LoseGame();
        // At 50 frames a second this is 152 frames; the two beyond 150 absorb float rounding in
        // the fade and the frame in which it starts.
        Frames(3 * FramesPerSecond + 2);
    }
    [[nodiscard]] bool ButtonsShown() const {
        return Shown("ExtraLifeButton") && Shown("RestartButton") && Shown("RestartWithSettingButton");
    }
    [[nodiscard]] bool NothingShown() const {
        // The message is judged by its alpha because it fades rather than switching on and off. A
        // fully transparent label counts as not shown.
        return !Shown("LoseBackdrop") && !Shown("ExtraLifeButton") && !Shown("RestartButton") &&
               !Shown("RestartWithSettingButton") && Label("LoseMessage").Color.a == 0.f;
    }
    // What a press at the centre of `name`'s rectangle would reach.
    [[nodiscard]] engine::SceneObject* UnderPressAt(const std::string& name) const {
        // The rectangle can be read while the object is hidden, so a test can ask what covers a
        // button's place before the button appears. The name must exist in the scene, since Find's
        // result is used unchecked.
        const engine::Rect rect = Find(name)->GetComponent<engine::RectTransform>()->ScreenRect();
        engine::Component* hit = engine.Events().Raycast(rect.Center());
        return hit ? &hit->Object() : nullptr;
    }
};

TEST_F(LoseScreenTest, ALossShowsTheBackdropFadesTheMessageInAndOnlyThenOffersTheButtons) {
    EXPECT_TRUE(NothingShown());
    TheGame().LoseGame();
    EXPECT_TRUE(Shown("LoseBackdrop"));
    // 147 of the 150 frames: late enough for the message to be nearly opaque, early enough that
    // the buttons must still be missing. The five frames further down make it 152.
    Frames(3 * FramesPerSecond - 3);
    const float alpha = Label("LoseMessage").Color.a;
    EXPECT_GT(alpha, 0.9f);
    EXPECT_LT(alpha, 1.f);
    EXPECT_FALSE(Shown("ExtraLifeButton"));
    EXPECT_FALSE(Shown("RestartButton"));
    EXPECT_FALSE(Shown("RestartWithSettingButton"));
    EXPECT_EQ(UnderPressAt("ExtraLifeButton"), Find("LoseBackdrop")) << "a press where a button will be hits nothing";
    EXPECT_EQ(UnderPressAt("RestartButton"), Find("LoseBackdrop"));
    Frames(5);
    EXPECT_FLOAT_EQ(Label("LoseMessage").Color.a, 1.f);
    EXPECT_TRUE(ButtonsShown());
    EXPECT_EQ(UnderPressAt("SettingsButton"), Find("LoseBackdrop")) << "nothing of the game under it is pressable";
}

TEST_F(LoseScreenTest, ACompletedVideoRevivesAndHidesEverythingAndTheNextLossFadesInAgain) {
    manager->RewardedReady = true;
    LoseAndWait();
    Click("ExtraLifeButton");
    EXPECT_EQ(Shows(AdFormat::Rewarded), 1);
    EXPECT_TRUE(ThePlayer().IsDead());
    // Completion comes before closing, and it is the completion that carries the reward. The
    // player is still dead after the click alone.
    manager->_rewardedCompleted.Raise();
    manager->_rewardedClosed.Raise();
    EXPECT_FALSE(TheGame().IsPause());
    EXPECT_FALSE(ThePlayer().IsDead());
    EXPECT_TRUE(NothingShown());
    EXPECT_EQ(Sent("complete_reward_video_OnCompleteExtraLife"), 1);

    TheGame().LoseGame();
    // Two frames into a new three-second fade the alpha must be close to zero. A message left
    // opaque by the first loss would fail here.
    Frames(2);
    EXPECT_TRUE(Shown("LoseBackdrop"));
    EXPECT_LT(Label("LoseMessage").Color.a, 0.1f) << "from transparent again";
    EXPECT_FALSE(Shown("ExtraLifeButton"));
    Frames(3 * FramesPerSecond);
    EXPECT_TRUE(ButtonsShown()) << "another video for another loss";
}

TEST_F(LoseScreenTest, AVideoThatEndsWithoutTheRewardLeavesTheScreenAsItWas) {
    manager->RewardedReady = true;
    LoseAndWait();
    Click("ExtraLifeButton");
    // Closed without a completion before it: the player left the video early, so nothing is
    // granted and the offer stays open.
    manager->_rewardedClosed.Raise();
    EXPECT_TRUE(ButtonsShown());
    EXPECT_TRUE(ThePlayer().IsDead());
    EXPECT_TRUE(TheGame().IsPause());
    EXPECT_EQ(Sent("close_reward_video_EmptyAction"), 1);
}

TEST_F(LoseScreenTest, WithNoVideoTheNoticeShowsTheServicesMessageUntilItsAnimationEnds) {
    // The rewarded video is left not ready, so the click takes the notice's path instead of
    // showing an ad.
    LoseAndWait();
    EXPECT_FALSE(Shown("RewardNotAvailableNotice"));
    Click("ExtraLifeButton");
    EXPECT_EQ(Shows(AdFormat::Rewarded), 0);
    EXPECT_TRUE(Shown("RewardNotAvailableNotice"));
    EXPECT_EQ(Label("RewardNotAvailableLabel").GetText(), "Video not available");
    EXPECT_TRUE(ButtonsShown()) << "nothing else changes";
    Frames(2 * FramesPerSecond);
    EXPECT_TRUE(Shown("RewardNotAvailableNotice"));
    // 25 + 2 frames after the first 100, so the notice has to go somewhere between 2 s and 2.54 s
    // after the click.
    Frames(FramesPerSecond / 2 + 2);
    EXPECT_FALSE(Shown("RewardNotAvailableNotice")) << "its animation's last event hid it";

    Click("ExtraLifeButton");
    // An animation resumed from where it ended would have hidden the notice well before these 100
    // frames are over.
    Frames(2 * FramesPerSecond);
    EXPECT_TRUE(Shown("RewardNotAvailableNotice")) << "shown afresh, the animation plays from its start";
    Frames(FramesPerSecond / 2 + 2);
    EXPECT_FALSE(Shown("RewardNotAvailableNotice"));
}

TEST_F(LoseScreenTest, BothRestartsReloadAtOnceWithoutAnInterstitialAndAfterOneWhenReady) {
    struct Case {
        const char* Button;
        bool InterstitialReady;
        bool SettingsOpen;
    };
    // The rows run one after another in the same engine, each starting in the scene that the
    // previous restart loaded. State carried over is therefore read as a baseline or set again in
    // every round.
    const Case cases[] = {
        {"RestartButton", false, false},
        {"RestartButton", true, false},
        {"RestartWithSettingButton", false, true},
        {"RestartWithSettingButton", true, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.Button) + (each.InterstitialReady ? " with an interstitial" : " without one"));
        // The fresh game of the previous row waits behind its settings panel. Completing it
        // resumes play and saves the setting again, which the restart with settings had cleared.
        Play();
        Frames(1);
        ASSERT_EQ(engine.Prefs().GetInt(SettingWindow::SaveSettingKey), 1) << "the player completed the window before";
        // Kept for comparing addresses only; after the reload this scene is no longer the active
        // one, so it is not dereferenced.
        const engine::Scene* before = engine.ActiveScene();
        // The analytics list grows across the rows, so each row checks for one more restart than
        // it began with.
        const int restarts = Sent("restart_game");
        manager->InterstitialReady = each.InterstitialReady;
        LoseAndWait();
        Click(each.Button);
        // The frames give a reload requested by the click time to happen. With an interstitial
        // they show instead that the scene stays.
        Frames(2);
        if (each.InterstitialReady) {
            EXPECT_EQ(engine.ActiveScene(), before) << "the reload waits for the interstitial's end";
            EXPECT_EQ(Sent("restart_game"), restarts);
            manager->_interstitialClosed.Raise();
            Frames(2);
        }
        EXPECT_NE(engine.ActiveScene(), before);
        EXPECT_EQ(Sent("restart_game"), restarts + 1);
        EXPECT_TRUE(NothingShown());
        EXPECT_FALSE(ThePlayer().IsDead());
        // Either way the fresh game waits behind the panel; only after the restart with the settings does the window
        // open by itself (its music with it), having forgotten that it was completed.
        EXPECT_TRUE(Shown("SettingsPanel"));
        EXPECT_TRUE(TheGame().IsPause());
        EXPECT_EQ(Find("MusicSetting")->GetComponent<engine::AudioSource>()->IsPlaying(), each.SettingsOpen);
    }
}

TEST_F(LoseScreenTest, AnInterstitialThatFailsToShowStillEndsInTheRestart) {
    manager->InterstitialReady = true;
    LoseAndWait();
    Click("RestartButton");
    // Taken after the click, so the change seen below can only come from the failure event. No
    // closed event is raised in this test.
    const engine::Scene* before = engine.ActiveScene();
    manager->_interstitialFailedToShow.Raise("no fill");
    Frames(2);
    EXPECT_NE(engine.ActiveScene(), before);
}

// Sound behaviour where a plain reading of the lose screen goes wrong.

TEST_F(LoseScreenTest, ARestartPressedTwiceWhileItsInterstitialRunsReloadsOnce) {
    manager->InterstitialReady = true;
    LoseAndWait();
    Click("RestartButton");
    Click("RestartButton");
    // The other restart and the extra life are pressed as well: once one restart is waiting for
    // its ad, the choice is final.
    Click("RestartWithSettingButton");
    Click("ExtraLifeButton");
    EXPECT_EQ(Shows(AdFormat::Interstitial), 1) << "one interstitial asked for";
    EXPECT_EQ(Shows(AdFormat::Rewarded), 0) << "and nothing else once a restart is on its way";
    manager->_interstitialClosed.Raise();
    Frames(2);
    EXPECT_EQ(Sent("restart_game"), 1);
    EXPECT_EQ(Count("Event ::: start_game"), 2) << "the first game and one reload";
}

TEST_F(LoseScreenTest, AVideoCompletedAfterTheRestartReachesNoDestroyedScreen) {
    manager->RewardedReady = true;
    LoseAndWait();
    Click("ExtraLifeButton");
    // No interstitial is ready, so the restart reloads at once while the video asked for by the
    // destroyed screen is still open.
    Click("RestartButton");
    Frames(2);
    ASSERT_EQ(Sent("restart_game"), 1);
    ASSERT_TRUE(TheGame().IsPause()) << "the fresh game waits behind its settings window... ";
    // Completing the settings window has already unpaused the game, so only the growth of this
    // count says anything about the reward.
    const int unpauses = Count("UnPauseGame");

    manager->_rewardedCompleted.Raise();
    manager->_rewardedClosed.Raise();
    Frames(2);
    EXPECT_EQ(Sent("complete_reward_video_OnCompleteExtraLife"), 1) << "the video was watched";
    EXPECT_EQ(Count("UnPauseGame"), unpauses) << "but its reward reaches neither the old screen nor the new game";
    EXPECT_TRUE(TheGame().IsPause());
    EXPECT_TRUE(NothingShown());
}

TEST_F(LoseScreenTest, ASecondLossWhileTheMessageFadesInKeepsTheFadeGoing) {
    TheGame().LoseGame();
    // 75 frames, half of the fade.
    Frames(3 * FramesPerSecond / 2);
    const float halfway = Label("LoseMessage").Color.a;
    TheGame().LoseGame();
    Frames(1);
    EXPECT_GE(Label("LoseMessage").Color.a, halfway) << "not started over";
    // 77 more frames make 153 since the first loss but only 78 since the second. A fade or delay
    // started over would not have reached the buttons yet.
    Frames(3 * FramesPerSecond / 2 + 2);
    EXPECT_TRUE(ButtonsShown()) << "3 s after the first loss, not after the second";
    TheGame().LoseGame();
    Frames(1);
    EXPECT_TRUE(ButtonsShown()) << "a loss raised again while offering keeps the offer";
    EXPECT_FLOAT_EQ(Label("LoseMessage").Color.a, 1.f);
}

}  // namespace
}  // namespace hush
