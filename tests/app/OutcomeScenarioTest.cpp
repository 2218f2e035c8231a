/*
 * Plays scripted games to their outcomes and checks the snapshots, analytics events and log lines
 * they leave. Each test calls Run once with a timed script, and the checks then read the recorded
 * events, so their order in the test is not the order of play. Snapshot times are picked to fall
 * on either side of an expected change, which means that moving a click or a stick step shifts the
 * times worked out from it. The exit code is checked too: 0 for a completed script, 3 for one
 * stopped by a refused click.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/HushProcess.h"

namespace hush::app {
namespace {

// Whole games through the binary: the countdown's win, a loss with an extra life and a restart, the speed bonus
// and the timed interstitials.
class OutcomeScenario : public testing::HushProcess {
protected:
    // A missing or non-string field becomes "(none)", so a comparison fails with a readable value
    // where the JSON conversion would throw.
    [[nodiscard]] std::string Text(const std::string& label, const std::string& path) const {
        const nlohmann::json text = State(label, path, "Text", "Text");
        return text.is_string() ? text.get<std::string>() : std::string("(none)");
    }
    // Alpha is the fourth colour component. The fallback of -1 lies outside the range of an alpha,
    // so it fails both the "equals 1" and the "greater than 0" checks.
    [[nodiscard]] float Alpha(const std::string& label, const std::string& path) const {
        const nlohmann::json color = State(label, path, "Text", "Color");
        return color.is_array() ? color[3].get<float>() : -1.f;
    }
    // Game time of the first analytics event `name`, or -1.
    [[nodiscard]] double TimeOf(const std::string& name) const {
        // Returns at the first match, so an event that happens twice, as lose_game does in one of
        // these games, reports only its earlier time.
        for (const auto& event : _events) {
            if (event.at("kind") == "analytics" && event.at("name") == name) return event.at("t").get<double>();
        }
        return -1.0;
    }
};

TEST_F(OutcomeScenario, ThreeHundredSecondsOfWalkingWinAndTheWinScreenCountsTheScares) {
    ASSERT_EQ(Run("--interstitial none", R"([
        {"at": 0.4, "snapshot": "set up"},
        {"at": 0.5, "click": "CompleteButton"},
        {"at": 0.6, "stick": [0, 1]},
        {"at": 100, "stick": [0, 0]},
        {"at": 110, "snapshot": "standing"},
        {"at": 110, "stick": [0, 1]},
        {"at": 309, "snapshot": "before"},
        {"at": 311, "snapshot": "won"},
        {"at": 316, "snapshot": "presented"},
        {"at": 316.5, "click": "WinScreenRestartButton"},
        {"at": 317, "snapshot": "fresh"},
        {"at": 317, "quit": true}])"),
              0);
    EXPECT_EQ(Text("set up", "TimerView"), "05:00:00");
    // The walk lasts from 0.6 s to 100 s, which is 99.4 s; a clock that ran on while standing
    // would show about 109.4 at this snapshot.
    EXPECT_NEAR(State("standing", "TimerView", "TimerHandler", "_fixedTime").get<float>(), 99.4f, 0.05f)
        << "ten seconds of standing did not count";
    // The first walk leaves 300 - 99.4 = 200.6 s to go, and the second starts at 110 s, which puts
    // the win at 310.6 s. The snapshots at 309 s and 311 s stand on either side of it.
    EXPECT_EQ(Analytics("win_game"), 1);
    // Walking from 0.6 s to 100 s and from 110 s on: 300 s of it by about 310.6 s of game time.
    EXPECT_NEAR(TimeOf("win_game"), 310.6, 0.1);
    EXPECT_FALSE(Shown("before", "Win/WinWindow"));
    EXPECT_TRUE(Shown("won", "Win/WinWindow"));
    EXPECT_EQ(Text("won", "TimerView"), "00:00:00");
    EXPECT_EQ(State("won", "Game", "Game", "IsPause"), true);
    // Night fell 30 s into the walk and scares came from then on: the label counts what the spawner released.
    const int scares = State("presented", "SpawnerEntity", "SpawnerEntity", "AmountSpawnEntity").get<int>();
    EXPECT_GT(scares, 10);
    // The expected number is read from the same snapshot as the label, so the test holds however
    // many scares the walk brings, as long as there are more than ten.
    EXPECT_EQ(Text("presented", "WinScreen/ScaresSurvivedLabel"),
              "YOU SURVIVED " + std::to_string(scares) + " SCARES IN TOTAL");
    EXPECT_EQ(Alpha("presented", "WinScreen/ScaresSurvivedLabel"), 1.f);
    EXPECT_TRUE(Shown("presented", "WinScreen/WinScreenRestartButton"));
    EXPECT_TRUE(Shown("presented", "WinScreen/MainMenuButton"));
    // Counts cover the whole run, so this one event comes from the click at 316.5 s; "fresh" is
    // taken half a second later, in the new game.
    EXPECT_EQ(Analytics("restart_game"), 1);
    EXPECT_EQ(Text("fresh", "TimerView"), "05:00:00");
    EXPECT_FALSE(Shown("fresh", "Win/WinWindow"));
}

TEST_F(OutcomeScenario, ACryLosesAVideoRevivesASecondCryLosesAndARestartThroughAnInterstitialStartsAfresh) {
    // Cries at 2 s and at 40 s; the interstitial is ready again 30 s after the rewarded video.
    ASSERT_EQ(Run("--mic synth:0.8@2,0@4,0.8@40,0@42", R"([
        {"at": 0.5, "click": "CompleteButton"},
        {"at": 3, "snapshot": "fading"},
        {"at": 5.5, "snapshot": "offered"},
        {"at": 5.6, "click": "ExtraLifeButton"},
        {"at": 6.5, "snapshot": "video"},
        {"at": 10, "snapshot": "revived"},
        {"at": 43.5, "click": "RestartButton"},
        {"at": 44.5, "snapshot": "interstitial"},
        {"at": 48, "snapshot": "fresh"},
        {"at": 48, "quit": true}])"),
              0);
    EXPECT_TRUE(Shown("fading", "LoseScreen/LoseBackdrop"));
    // One second after the cry the backdrop is up but the button is not; "offered", 3.5 s after
    // the cry, has it. A click placed too early in the script would be refused and end the run.
    EXPECT_FALSE(Shown("fading", "LoseScreen/ExtraLifeButton"));
    EXPECT_GT(Alpha("fading", "LoseScreen/LoseMessage"), 0.f);
    EXPECT_TRUE(Shown("offered", "LoseScreen/ExtraLifeButton"));
    EXPECT_EQ(State("offered", "Player", "Player", "IsDead"), true);
    EXPECT_TRUE(Shown("video", "AdOverlay"));
    EXPECT_EQ(Text("video", "AdOverlay/AdTitle"), "Rewarded video");
    // The video starts at 5.6 s and runs about 3 s, so the revival is done well before the
    // snapshot at 10 s. The interstitial is then ready from about 38.6 s, ahead of the restart
    // click at 43.5 s.
    EXPECT_EQ(Analytics("complete_reward_video_OnCompleteExtraLife"), 1);
    EXPECT_EQ(State("revived", "Player", "Player", "IsDead"), false);
    EXPECT_EQ(State("revived", "Game", "Game", "IsPause"), false);
    EXPECT_FALSE(Shown("revived", "LoseScreen/LoseBackdrop"));
    // One loss for each cry: the revival between them lets the same game be lost again.
    EXPECT_EQ(Analytics("lose_game"), 2);
    EXPECT_TRUE(Shown("interstitial", "AdOverlay"));
    EXPECT_EQ(Text("interstitial", "AdOverlay/AdTitle"), "Advertisement");
    EXPECT_EQ(State("interstitial", "Game", "Game", "IsLose"), true) << "the reload waits for the ad";
    EXPECT_EQ(Analytics("close_interstitial"), 1);
    EXPECT_EQ(Analytics("restart_game"), 1);
    // One start for the first game and one for the game after the restart; the revival does not
    // count as a start.
    EXPECT_EQ(Analytics("start_game"), 2);
    EXPECT_EQ(State("fresh", "Game", "Game", "IsLose"), false);
    EXPECT_EQ(State("fresh", "Player", "Player", "IsDead"), false);
    EXPECT_FALSE(Shown("fresh", "LoseScreen/LoseBackdrop"));
    EXPECT_FALSE(Shown("fresh", "AdOverlay"));
    EXPECT_EQ(Text("fresh", "TimerView"), "05:00:00");
}

// The last click comes one second into the video, while the overlay covers the lose screen. The
// script stops there with exit code 3, so no quit step is needed.
TEST_F(OutcomeScenario, NothingOfTheGameUnderAVideoCanBePressed) {
    EXPECT_EQ(Run("--mic synth:0.8@2,0@4", R"([
        {"at": 0.5, "click": "CompleteButton"},
        {"at": 5.6, "click": "ExtraLifeButton"},
        {"at": 6.6, "click": "RestartButton"}])"),
              3);
    const std::vector<std::string> log = Lines("log:");
    ASSERT_FALSE(log.empty());
    // The refusal has to be the last log line, which shows that the run ended on this step and not
    // on an earlier one.
    EXPECT_NE(log.back().find("click 'RestartButton': it is covered by 'AdOverlay'"), std::string::npos) << log.back();
    EXPECT_EQ(Analytics("restart_game"), 0);
}

TEST_F(OutcomeScenario, WithNoVideoReadyTheExtraLifeShowsTheNoticeAndNothingElse) {
    ASSERT_EQ(Run("--rewarded none --mic synth:0.8@2,0@4", R"([
        {"at": 0.5, "click": "CompleteButton"},
        {"at": 5.5, "click": "ExtraLifeButton"},
        {"at": 5.6, "snapshot": "notice"},
        {"at": 8.5, "snapshot": "after"},
        {"at": 8.5, "quit": true}])"),
              0);
    EXPECT_TRUE(Shown("notice", "RewardNotAvailableNotice"));
    EXPECT_EQ(Text("notice", "RewardNotAvailableNotice/RewardNotAvailableLabel"), "Video not available");
    EXPECT_FALSE(Shown("notice", "AdOverlay"));
    EXPECT_FALSE(Shown("after", "RewardNotAvailableNotice")) << "hidden at the end of its animation";
    EXPECT_TRUE(Shown("after", "LoseScreen/ExtraLifeButton"));
    // The failed offer changes nothing about the loss: the player stays dead and the button stays
    // up for another try.
    EXPECT_EQ(State("after", "Player", "Player", "IsDead"), true);
    EXPECT_EQ(State("after", "Game", "Game", "IsLose"), true);
    // The names are cut short on purpose, to match the start of any reward event and not just the
    // extra life's.
    EXPECT_TRUE(Lines("analytics:complete_reward").empty());
    EXPECT_TRUE(Lines("analytics:close_reward").empty());
}

TEST_F(OutcomeScenario, TheSpeedBonusRunsThreeHundredSecondsOfUnpausedPlay) {
    ASSERT_EQ(Run("--interstitial none", R"([
        {"at": 0.5, "click": "CompleteButton"},
        {"at": 2, "click": "SpeedBonusButton"},
        {"at": 6, "snapshot": "bonus"},
        {"at": 100, "click": "SettingsButton"},
        {"at": 110, "click": "CompleteButton"},
        {"at": 314.5, "snapshot": "still"},
        {"at": 316, "snapshot": "over"},
        {"at": 316, "quit": true}])"),
              0);
    EXPECT_EQ(Analytics("complete_reward_video_OnCompleteReward"), 1);
    const double rewardedAt = TimeOf("complete_reward_video_OnCompleteReward");
    EXPECT_NEAR(rewardedAt, 5.05, 0.1) << "a 3 s video from the click at 2 s";
    EXPECT_TRUE(Shown("bonus", "SpeedBonus/SpeedBonusTimer"));
    EXPECT_FALSE(Shown("bonus", "SpeedBonus/SpeedBonusOffer"));
    // About 0.95 s of the bonus has gone by 6 s, leaving 299.05 s, which the label shows rounded
    // down as 04:59.
    EXPECT_EQ(Text("bonus", "SpeedBonus/SpeedBonusTimer/SpeedBonusTimerLabel"), "04:59");
    EXPECT_EQ(State("bonus", "Player", "Player", "_isBonusSpeed"), true);
    // Ten seconds in the settings window do not count: the bonus ends near 5.05 + 300 + 10 s.
    EXPECT_EQ(State("still", "Player", "Player", "_isBonusSpeed"), true);
    // The expected end, 315.05 s, lies between the snapshots at 314.5 s and 316 s. Had the
    // settings window not held the bonus, it would have ended near 305 s and "still" would already
    // show it off.
    EXPECT_EQ(State("over", "Player", "Player", "_isBonusSpeed"), false);
    EXPECT_TRUE(Shown("over", "SpeedBonus/SpeedBonusOffer"));
    EXPECT_FALSE(Shown("over", "SpeedBonus/SpeedBonusTimer"));
    // The label is back at its full time although it is hidden, ready for the next bonus.
    EXPECT_EQ(Text("over", "SpeedBonus/SpeedBonusTimer/SpeedBonusTimerLabel"), "05:00");
}

TEST_F(OutcomeScenario, AnInterstitialIsOfferedEveryNinetySecondsAfterAThreeTwoOneNotice) {
    ASSERT_EQ(Run("", R"([
        {"at": 0.5, "click": "CompleteButton"},
        {"at": 0.6, "stick": [0, 1]},
        {"at": 90.4, "snapshot": "waiting"},
        {"at": 91, "snapshot": "3"},
        {"at": 92, "snapshot": "2"},
        {"at": 93, "snapshot": "1"},
        {"at": 94, "snapshot": "ad"},
        {"at": 94.5, "click": "AdCloseButton"},
        {"at": 95, "snapshot": "closed"},
        {"at": 181, "snapshot": "again"},
        {"at": 181, "quit": true}])"),
              0);
    const std::string notice = "InterstitialEveryTime/InterstitialNotice";
    EXPECT_FALSE(Shown("waiting", notice));
    EXPECT_EQ(Text("3", notice), "Advertising in 3...");
    EXPECT_TRUE(Shown("3", notice));
    EXPECT_EQ(Text("2", notice), "Advertising in 2...");
    EXPECT_EQ(Text("1", notice), "Advertising in 1...");
    EXPECT_FALSE(Shown("ad", notice));
    EXPECT_TRUE(Shown("ad", "AdOverlay"));
    EXPECT_EQ(State("3", "Player", "Player", "_isMovement"), true) << "the notice lets the player walk on";
    EXPECT_EQ(State("ad", "Player", "Player", "_isMovement"), false) << "the ad holds the stick";
    EXPECT_FALSE(Shown("closed", "AdOverlay")) << "closed early by its button";
    // The script never releases the stick it pushed at 0.6 s, so movement here comes back without
    // a new input step.
    EXPECT_EQ(State("closed", "Player", "Player", "_isMovement"), true) << "the held stick walks again";
    EXPECT_NEAR(TimeOf("close_interstitial"), 94.5, 0.1);
    // The second notice is due at 180.5 s. Counting 90 s from the closing of the ad would put it
    // at 184.5 s, after this snapshot.
    EXPECT_EQ(Text("again", notice), "Advertising in 3...");
    EXPECT_TRUE(Shown("again", notice)) << "the next attempt 90 s after the first";
}

}  // namespace
}  // namespace hush::app
