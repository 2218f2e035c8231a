/*
 * Follows the ad that interrupts play every 90 s: a notice counts down from three, then the
 * interstitial opens if one is ready. Readiness is asked for both when the period ends and when
 * the countdown ends, and the period keeps running during the countdown. Both clocks stand still
 * while the settings window is open or the game is lost. The tests move time in whole frames and
 * read the notice's text and the number of ads shown.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Text.h"
#include "tests/game/outcome/PlayingGame.h"

namespace hush {
namespace {

using platform::AdFormat;

constexpr int FramesPerSecond = testing::PlayingGame::FramesPerSecond;
// Float steps of 0.02 s add up to 90 s a step late, and to one second of countdown a step late as well.
constexpr int PeriodFrames = 90 * FramesPerSecond + 1;
constexpr int TickFrames = FramesPerSecond + 1;

class InterstitialEveryTimeTest : public testing::PlayingGame {
protected:
    void SetUp() override { StartPlaying(); }
    // The hidden notice keeps its text, so visibility is checked first and reported as a text of
    // its own.
    [[nodiscard]] std::string Notice() const {
        return Shown("InterstitialNotice") ? Find("InterstitialNotice")->GetComponent<engine::Text>()->GetText()
                                           : std::string("(hidden)");
    }
    [[nodiscard]] int Interstitials() const { return Shows(AdFormat::Interstitial); }
};

TEST_F(InterstitialEveryTimeTest, AfterNinetySecondsOfPlayTheNoticeCountsThreeTwoOneAndTheAdOpens) {
    manager->InterstitialReady = true;
    EXPECT_EQ(Notice(), "(hidden)");
    EXPECT_EQ(Find("InterstitialNotice")->GetComponent<engine::Text>()->GetText(), "Advertising in 3...");
    // One frame before the period is due, to pin the notice to a single frame.
    Frames(PeriodFrames - 1);
    EXPECT_EQ(Notice(), "(hidden)");
    Frames(1);
    EXPECT_EQ(Notice(), "Advertising in 3...");
    Frames(TickFrames);
    EXPECT_EQ(Notice(), "Advertising in 2...");
    Frames(TickFrames);
    EXPECT_EQ(Notice(), "Advertising in 1...");
    EXPECT_EQ(Interstitials(), 0);
    Frames(TickFrames);
    EXPECT_EQ(Notice(), "(hidden)");
    EXPECT_EQ(Find("InterstitialNotice")->GetComponent<engine::Text>()->GetText(), "Advertising in 3...")
        << "back to 3 for the next time";
    EXPECT_EQ(Interstitials(), 1);
}

TEST_F(InterstitialEveryTimeTest, AttemptsComeNinetySecondsApartCountdownIncluded) {
    manager->InterstitialReady = true;
    Frames(PeriodFrames + 3 * TickFrames);
    ASSERT_EQ(Interstitials(), 1);
    // This brings the total to two periods less two frames; the three frames after it pass the
    // point where the second attempt is due. A period counted from the ad would end three ticks
    // later.
    Frames(PeriodFrames - 3 * TickFrames - 2);
    EXPECT_EQ(Notice(), "(hidden)");
    Frames(3);
    EXPECT_EQ(Notice(), "Advertising in 3...") << "90 s after the last attempt, not after the ad";
}

TEST_F(InterstitialEveryTimeTest, NoInterstitialReadyAtThePeriodStartsNoCountdownUntilTheNextOne) {
    Frames(PeriodFrames + 2 * TickFrames);
    EXPECT_EQ(Notice(), "(hidden)");
    // An ad that becomes ready in the middle of a period waits: the frames before and after this
    // line add up to exactly two periods.
    manager->InterstitialReady = true;
    Frames(PeriodFrames - 2 * TickFrames);
    EXPECT_EQ(Notice(), "Advertising in 3...");
}

TEST_F(InterstitialEveryTimeTest, NoInterstitialReadyAtTheEndOfTheCountdownShowsNothing) {
    manager->InterstitialReady = true;
    Frames(PeriodFrames + 2 * TickFrames);
    // The ad is withdrawn while the notice shows its last number, so the countdown still runs out
    // but opens nothing.
    manager->InterstitialReady = false;
    Frames(TickFrames);
    EXPECT_EQ(Notice(), "(hidden)");
    EXPECT_EQ(Interstitials(), 0);
}

TEST_F(InterstitialEveryTimeTest, APauseFreezesBothClocksAndKeepsTheNoticeWithItsNumber) {
    manager->InterstitialReady = true;
    Frames(PeriodFrames / 2);
    Click("SettingsButton");
    Frames(60 * FramesPerSecond);
    Click("CompleteButton");
    // The rest is taken by subtraction and not as a second half, since integer division may have
    // dropped a frame.
    Frames(PeriodFrames - PeriodFrames / 2);
    EXPECT_EQ(Notice(), "Advertising in 3...") << "the settings window's minute did not count";

    Frames(TickFrames);
    ASSERT_EQ(Notice(), "Advertising in 2...");
    TheGame().LoseGame();
    // Far longer than the two ticks still left, so a countdown that kept running would have shown
    // the ad by now.
    Frames(10 * FramesPerSecond);
    EXPECT_EQ(Notice(), "Advertising in 2...") << "frozen on screen through the loss";
    EXPECT_EQ(Interstitials(), 0);
    TheGame().ExtraLife();
    // The two ticks left over from before the loss, for the numbers 2 and 1, after which the ad
    // opens.
    Frames(2 * TickFrames);
    EXPECT_EQ(Interstitials(), 1);
}

}  // namespace
}  // namespace hush
