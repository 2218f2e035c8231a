/*
 * Checks the speed bonus earned by a rewarded video, from the offer through the 300 s countdown
 * and back to the offer. Most tests run in the real game scene: they click the offer, raise the
 * video's completed and closed events by hand and step frames, then compare the player's speed
 * flag, the timer's text and which panel is shown. The last test needs no game and calls the
 * display formatting directly on a bare component.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Text.h"
#include "outcome/IncreaseSpeedBonus.h"
#include "player/Player.h"
#include "tests/game/outcome/PlayingGame.h"

namespace hush {
namespace {

using platform::AdFormat;

class SpeedBonusTest : public testing::PlayingGame {
protected:
    void SetUp() override {
        StartPlaying();
        Frames(1);
        // A video is ready by default here; the test of the missing video turns this off itself.
        manager->RewardedReady = true;
    }
    // A video watched to the end for the bonus.
    void TakeTheBonus() {
        Click("SpeedBonusButton");
        manager->_rewardedCompleted.Raise();
        manager->_rewardedClosed.Raise();
    }
    [[nodiscard]] IncreaseSpeedBonus& Bonus() const {
        // Looked up in the active scene on each call. The component must exist there, as the
        // result is dereferenced unchecked.
        return *engine.ActiveScene()->FindComponent<IncreaseSpeedBonus>();
    }
    [[nodiscard]] std::string TimeLeft() const {
        return Find("SpeedBonusTimerLabel")->GetComponent<engine::Text>()->GetText();
    }
    [[nodiscard]] int Videos() const { return Shows(AdFormat::Rewarded); }
};

TEST_F(SpeedBonusTest, EveryGameStartsWithTheOfferAndNoBonus) {
    EXPECT_TRUE(Shown("SpeedBonusOffer"));
    EXPECT_FALSE(Shown("SpeedBonusTimer"));
    EXPECT_FALSE(ThePlayer().IsBonusSpeed());
    EXPECT_EQ(TimeLeft(), "05:00") << "the authored text until the first bonus";
}

TEST_F(SpeedBonusTest, AWatchedVideoRunsTheBonusForThreeHundredUnpausedSecondsWalkingOrNot) {
    TakeTheBonus();
    EXPECT_TRUE(ThePlayer().IsBonusSpeed());
    EXPECT_TRUE(Shown("SpeedBonusTimer"));
    EXPECT_FALSE(Shown("SpeedBonusOffer"));
    EXPECT_FALSE(ThePlayer().IsMovement()) << "standing still: the bonus runs all the same";
    Frames(1);
    // One step leaves 299.98 s, and the display drops the fraction: 299 whole seconds are 4 min 59
    // s.
    EXPECT_EQ(TimeLeft(), "04:59");
    // Together with the frame before, 14,999 steps or about 299.98 s: less than a second is left,
    // so the text is already zero while the bonus still runs.
    Frames(300 * FramesPerSecond - 2);
    EXPECT_TRUE(ThePlayer().IsBonusSpeed());
    EXPECT_EQ(TimeLeft(), "00:00");
    // Float steps add up to just under 300 s after 15,000 of them: the step that reaches 300 ends it.
    Frames(2);
    EXPECT_FALSE(ThePlayer().IsBonusSpeed());
    EXPECT_TRUE(Shown("SpeedBonusOffer"));
    EXPECT_FALSE(Shown("SpeedBonusTimer"));
    EXPECT_EQ(TimeLeft(), "05:00") << "what the next bonus shows until its first step";
    EXPECT_EQ(Bonus().FixedTime(), 0.f);
}

TEST_F(SpeedBonusTest, APauseFreezesTheTimeLeft) {
    TakeTheBonus();
    Frames(10 * FramesPerSecond);
    const float elapsed = Bonus().FixedTime();
    const std::string left = TimeLeft();
    // Both kinds of pause are held against the same baseline. That works because no frame runs
    // between the unpause that ends one round and the pause that opens the next.
    for (const char* pause : {"settings", "loss"}) {
        SCOPED_TRACE(pause);
        if (std::string(pause) == "settings") {
            Click("SettingsButton");
        } else {
            TheGame().LoseGame();
        }
        Frames(5 * FramesPerSecond);
        EXPECT_EQ(Bonus().FixedTime(), elapsed);
        EXPECT_EQ(TimeLeft(), left);
        TheGame().UnPauseGame();
    }
}

TEST_F(SpeedBonusTest, AClickWhileTheBonusRunsStartsNoVideo) {
    TakeTheBonus();
    ASSERT_EQ(Videos(), 1);
    // Called on the component directly, because the offer with its button is hidden while the
    // bonus runs.
    Bonus().OnClickIncreaseSpeed();
    EXPECT_EQ(Videos(), 1);
}

TEST_F(SpeedBonusTest, NoVideoOrOneClosedEarlyKeepsTheOffer) {
    manager->RewardedReady = false;
    Click("SpeedBonusButton");
    EXPECT_EQ(Videos(), 0);
    EXPECT_TRUE(Shown("RewardNotAvailableNotice")) << "the not-available notice serves the bonus too";
    manager->RewardedReady = true;
    Click("SpeedBonusButton");
    // Closed with no completion first, so the video that did start earns nothing.
    manager->_rewardedClosed.Raise();
    EXPECT_TRUE(Shown("SpeedBonusOffer"));
    EXPECT_FALSE(ThePlayer().IsBonusSpeed());
}

// Sound behaviour: a reward that arrives while the game is paused waits for play to resume.
TEST_F(SpeedBonusTest, ARewardArrivingWhileLostWaitsForPlayAndLeavesTheDeadPlayerAlone) {
    Click("SpeedBonusButton");
    // The loss comes between the click and the reward, so the video's events find the game paused
    // and the player dead.
    TheGame().LoseGame();
    ASSERT_TRUE(ThePlayer().IsDead());
    manager->_rewardedCompleted.Raise();
    manager->_rewardedClosed.Raise();
    // A full second of paused frames, to show that waiting neither starts the bonus nor loses the
    // reward.
    Frames(FramesPerSecond);
    EXPECT_FALSE(ThePlayer().IsBonusSpeed());
    EXPECT_TRUE(Bonus().IsRewardPending());
    Bonus().OnClickIncreaseSpeed();
    EXPECT_EQ(Videos(), 1) << "paid for already";

    TheGame().ExtraLife();
    // A single step after the revival applies the pending reward and counts itself. Had the paused
    // second counted too, the text would read 04:58.
    Frames(1);
    EXPECT_TRUE(ThePlayer().IsBonusSpeed());
    EXPECT_TRUE(Shown("SpeedBonusTimer"));
    EXPECT_EQ(TimeLeft(), "04:59") << "all 300 s of it are play";
}

TEST(IncreaseSpeedBonusDisplay, ShowsMinutesAndSecondsOfWhatIsLeft) {
    struct Case {
        float Elapsed;
        const char* Shown;
    };
    // Fractions are cut, not rounded: 238.5 s elapsed leaves 61.5 s, shown as 01:01, and 0.01 s
    // left already reads as zero.
    const Case cases[] = {{0.f, "05:00"}, {0.02f, "04:59"}, {238.5f, "01:01"}, {240.f, "01:00"}, {299.99f, "00:00"}};
    engine::Engine engine;
    engine.Scenes().Register("Bonus", [](engine::Scene&) {});
    engine::Scene& scene = engine.Scenes().LoadSceneNow("Bonus");
    engine::SceneObject& object = scene.CreateObject("Bonus");
    auto& label = scene.CreateObject("Label").AddComponent<engine::Text>();
    auto& bonus = object.AddComponent<IncreaseSpeedBonus>();
    // The label is wired by hand in place of authored scene data. No frame is stepped, so the text
    // comes from the direct calls below.
    bonus._textTimer = engine::MakeHandle(&label);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Elapsed);
        bonus.UpdateTimeDisplay(each.Elapsed);
        EXPECT_EQ(label.GetText(), each.Shown);
    }
}

}  // namespace
}  // namespace hush
