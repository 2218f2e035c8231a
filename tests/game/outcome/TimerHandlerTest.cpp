#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "outcome/TimerHandler.h"
#include "tests/game/outcome/OutcomeFakes.h"

namespace hush {
namespace {

constexpr float Step = 0.02f;

// A countdown display over fakes of the hub, the pause flag and the player's walking, stepped one physics step per
// frame.
class TimerFixture : public ::testing::Test {
protected:
    TimerFixture() { engine.AddAppInstaller(std::make_unique<testing::FakeHubInstaller>(hub, pause, movement)); }

    void Build(int winMinute) {
        engine.Scenes().Register("Timer", [this, winMinute](engine::Scene& scene) {
            engine::SceneObject& object = scene.CreateObject("TimerView");
            object.AddComponent<engine::RectTransform>();
            label = &object.AddComponent<engine::Text>();
            label->Color = {0.9f, 0.8f, 0.7f, 1.f};
            timer = &object.AddComponent<TimerHandler>();
            timer->_winMinute = winMinute;
            timer->_timerView = engine::MakeHandle(label);
        });
        engine.Scenes().LoadSceneNow("Timer");
    }
    void Steps(int count) {
        for (int i = 0; i < count; ++i) engine.Frame(Step);
    }
    [[nodiscard]] std::string Shown() const { return label->GetText(); }

    testing::FakeGameHandler hub;
    testing::FakePause pause;
    testing::FakeMovement movement;
    engine::Engine engine;
    engine::Text* label = nullptr;
    TimerHandler* timer = nullptr;
};

TEST_F(TimerFixture, ShowsMinutesSecondsAndHundredthsOfWhatIsLeftAndWinsAtZero) {
    struct Case {
        int WinMinute;
        float Elapsed;
        const char* Display;
        bool Wins;
    };
    const Case cases[] = {
        {5, 0.f, "05:00:00", false},
        {5, 0.02f, "04:59:98", false},
        // 62.345 s left: the milliseconds are taken to the nearest whole one, then divided by 10.
        {2, 57.655f, "01:02:34", false},
        {59, 0.f, "59:00:00", false},
        {5, 299.99f, "00:00:01", false},
        // 0.6 ms left rounds to 1 ms: the display reads zero, but something is left.
        {5, 299.9994f, "00:00:00", false},
        // Less than half a millisecond left counts as nothing.
        {5, 299.9996f, "00:00:00", true},
        {5, 300.f, "00:00:00", true},
        // Past zero every component carries the minus sign.
        {5, 300.02f, "00:00:-02", true},
        {1, 61.5f, "00:-01:-50", true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::to_string(each.WinMinute) + " min, " + std::to_string(each.Elapsed) + " s run");
        hub.Wins = 0;
        Build(each.WinMinute);
        Steps(1);
        timer->UpdateTimerView(each.Elapsed);
        EXPECT_EQ(Shown(), each.Display);
        EXPECT_EQ(hub.Wins, each.Wins ? 1 : 0);
    }
}

TEST_F(TimerFixture, TheFullTargetShowsAtSetUp) {
    Build(5);
    EXPECT_EQ(Shown(), "05:00:00");
    EXPECT_EQ(timer->FixedTime(), 0.f);
}

TEST_F(TimerFixture, AZeroMinuteTargetWinsAtTheFirstFrameWhenEveryScreenCanHearIt) {
    Build(0);
    EXPECT_EQ(Shown(), "00:00:00");
    EXPECT_EQ(hub.Wins, 0) << "not from inside the injection, where later screens are not yet subscribed";
    pause.Paused = true;
    Steps(1);
    EXPECT_EQ(hub.Wins, 1);
    Steps(10);
    EXPECT_EQ(hub.Wins, 1);
}

TEST_F(TimerFixture, RunsOnlyOnStepsThatWalkUnpaused) {
    Build(5);
    Steps(10);
    EXPECT_EQ(timer->FixedTime(), 0.f) << "standing still, though not paused";
    movement.Walking = true;
    pause.Paused = true;
    Steps(10);
    EXPECT_EQ(timer->FixedTime(), 0.f) << "walking, but paused";
    pause.Paused = false;
    Steps(50);
    EXPECT_NEAR(timer->FixedTime(), 1.f, 1e-4f);
    EXPECT_EQ(Shown(), "04:59:00");
    movement.Walking = false;
    Steps(50);
    EXPECT_EQ(Shown(), "04:59:00") << "a loss or a stop keeps the time where it stood";
}

TEST_F(TimerFixture, WinsOnceAfterTheTargetOfWalkingAndStandsStillAfterwards) {
    Build(1);
    movement.Walking = true;
    Steps(2999);
    EXPECT_EQ(hub.Wins, 0);
    // Float steps add up to 59.98 s here; the step past 60 s wins.
    Steps(2);
    EXPECT_EQ(hub.Wins, 1);
    const float atWin = timer->FixedTime();
    EXPECT_NEAR(atWin, 60.f, Step);
    EXPECT_TRUE(timer->IsWin());
    // This hub does not pause: the countdown still ends with its win.
    Steps(100);
    EXPECT_EQ(hub.Wins, 1);
    EXPECT_EQ(timer->FixedTime(), atWin);
}

// Five minutes of 0.02 s float steps add up to 299.99368 s, and the next step to 300.01367 s: the formula would show
// "00:00:-01" at the win.
TEST_F(TimerFixture, TheWinningStepShowsZeroThoughTheSumRanPastTheTarget) {
    Build(5);
    movement.Walking = true;
    for (int i = 0; i < 15100 && hub.Wins == 0; ++i) Steps(1);
    ASSERT_EQ(hub.Wins, 1);
    ASSERT_GE(timer->FixedTime(), 300.01f) << "the sum passed the target by more than a hundredth";
    EXPECT_EQ(Shown(), "00:00:00");
    Steps(10);
    EXPECT_EQ(Shown(), "00:00:00") << "and stands so";
}

TEST_F(TimerFixture, StandingStillBlinksTheDisplayOutAndInEveryTwoSeconds) {
    Build(5);
    Steps(25);
    EXPECT_GT(label->Color.a, 0.f);
    EXPECT_LT(label->Color.a, 1.f);
    Steps(26);
    EXPECT_FLOAT_EQ(label->Color.a, 0.f) << "out over 1 s";
    EXPECT_FLOAT_EQ(label->Color.r, 0.9f) << "only the alpha moves";
    Steps(50);
    EXPECT_FLOAT_EQ(label->Color.a, 1.f) << "and in over the next";
    // A fade starts moving in the frame after the one that asked for it: a frame later each blink.
    Steps(51);
    EXPECT_FLOAT_EQ(label->Color.a, 0.f) << "again while it stands";

    movement.Walking = true;
    Steps(25);
    EXPECT_LT(label->Color.a, 1.f) << "the running fade is not stopped";
    Steps(53);
    EXPECT_FLOAT_EQ(label->Color.a, 1.f) << "it completes, and the display is whole within 2 s";
    Steps(100);
    EXPECT_FLOAT_EQ(label->Color.a, 1.f) << "no blink while counting";
}

}  // namespace
}  // namespace hush
