/*
 * Tests the path from raw microphone loudness to the on-screen meter and the lost game. One
 * fixture switches the microphone handler off and pushes values straight into the meter, so the
 * limits for losing and for the red warning can be checked on their own. The other lets a
 * synthetic microphone run through sensitivity, gate, meter and game, and listens to what the
 * handler publishes. Stored sensitivities are written before the scene starts, so that the new
 * scene works from them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "audio_input/SliderMicrophone.h"
#include "engine/Preferences.h"
#include "player/Player.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "tests/support/GameContent.h"

namespace hush {
namespace {

using testing::GameContent;

// The meter in the game scene, fed values directly; the game is running (the settings window closed).
class Meter : public GameContent {
protected:
    void SetUp() override {
        Start();
        Click("CompleteButton");
        Frames(1);
        ASSERT_FALSE(TheGame().IsPause());
        // Only the test's values reach the meter.
        Handler().SetEnabled(false);
        // Drops what the start-up sent, so that a test counts just the events it causes itself.
        analytics.Sent.clear();
    }
    SliderMicrophone& TheMeter() const { return *engine.ActiveScene()->FindComponent<SliderMicrophone>(); }
    engine::Image& Warning() const { return *Find("WarningImage")->GetComponent<engine::Image>(); }
    // A loss is counted by its analytics event, so two losses in a row would show as 2 where the
    // pause flag would look the same.
    int Losses() const { return static_cast<int>(std::count(analytics.Sent.begin(), analytics.Sent.end(), "lose_game")); }
};

TEST_F(Meter, LosesOnlyAboveFiveAndTurnsRedOnlyAboveTheWarning) {
    const struct {
        float Value;
        bool Loses;
        bool Red;
    } cases[] = {
        {5.f, false, false},  {5.0001f, true, false}, {6.f, true, false}, {6.0001f, true, true}, {0.f, false, false},
    };
    // One meter takes the cases in order. Both edges are exclusive: 5 does not lose and 6 is not
    // yet red. The closing 0 follows the red 6.0001, so it also checks that the colour comes back.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Value);
        // A case that lost left the game paused, and a paused game never loses, so the next case
        // could not lose without this.
        TheGame().UnPauseGame();
        analytics.Sent.clear();
        TheMeter().OnChangeLoudness(each.Value);
        Frames(60);  // the colour tween settles
        EXPECT_EQ(Losses(), each.Loses ? 1 : 0);
        EXPECT_EQ(Warning().Color.g < 0.5f, each.Red);
    }
}

TEST_F(Meter, WhilePausedTheMeterMovesAndColoursButNeverLoses) {
    TheGame().PauseGame();
    TheMeter().OnChangeLoudness(9.f);
    Frames(30);
    EXPECT_EQ(Losses(), 0);
    EXPECT_LT(Warning().Color.g, 0.5f);
    EXPECT_NEAR(Find("LoudnessMeter")->GetComponent<engine::Slider>()->GetValue(), 9.f, 1e-3f);
}

// The whole chain from the microphone: raw loudness × sensitivity, gated, to the meter and the hub.
class Chain : public GameContent {};

TEST_F(Chain, ACryOverSeveralStepsLosesOnceAndKillsThePlayerOnce) {
    Start("synth:0.4@0,0.6@1");
    Click("CompleteButton");
    // Default sensitivity 10 × 0.4 raw is 4, under the limit of 5, and the louder part begins only
    // at 1 s.
    Frames(40);  // 0.8 s at 4 meter units
    EXPECT_FALSE(TheGame().IsPause());
    EXPECT_EQ(std::count(analytics.Sent.begin(), analytics.Sent.end(), "lose_game"), 0);
    // These frames reach about 1.2 s, past the switch. The first step at 6 loses and pauses the
    // game, so the loud steps after it add no second loss.
    Frames(20);  // 0.6 raw: 6 units for a few steps
    EXPECT_EQ(std::count(analytics.Sent.begin(), analytics.Sent.end(), "lose_game"), 1);
    EXPECT_TRUE(TheGame().IsPause());
    EXPECT_TRUE(engine.ActiveScene()->FindComponent<Player>()->IsDead());
}

TEST_F(Chain, SmallValuesAreGatedAndTheSensitivityScales) {
    const struct {
        const char* Microphone;
        float Sensitivity;
        float Published;
    } cases[] = {
        // Values a float holds exactly, so the gate's edge is the edge: 0.5 × 0.5 is 0.25.
        {"synth:0.5@0", 0.499f, 0.f},   {"synth:0.5@0", 0.5f, 0.25f},  {"synth:1@0", 5.f, 5.f},
        {"synth:0.051@0", 100.f, 5.1f}, {"synth:1@0", 0.2f, 0.f},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Microphone);
        engine.Prefs().SetFloat(MicrophoneLoudnessHandler::SensetivityMicroKey, each.Sensitivity);
        Start(each.Microphone);
        // Starts at a value no case expects, so a handler that publishes nothing fails even where
        // 0 is right.
        float published = -1.f;
        const engine::Subscription heard = Handler().OnChangeLoudness.Subscribe([&](float value) { published = value; });
        Frames(3);
        EXPECT_NEAR(published, each.Published, 1e-4f);
        engine.Scenes().UnloadActiveScene();
    }
}

TEST_F(Chain, AStoredSensitivityThatIsNotANumberCountsAsAbsent) {
    // NaN is neither below nor above a bound, so it needs a check of its own besides the range
    // check.
    engine.Prefs().SetFloat(MicrophoneLoudnessHandler::SensetivityMicroKey, std::numeric_limits<float>::quiet_NaN());
    Start("synth:0.1@0");
    EXPECT_FLOAT_EQ(Handler().GetSaveSensitivity(), MicrophoneLoudnessHandler::DefaultSensitivity);
    EXPECT_GE(Count("The saved microphone sensitivity is not a finite number; using the default"), 1);
}

TEST_F(Chain, AStoredSensitivityOutsideThePanelsRangeIsClampedIntoIt) {
    const struct {
        float Stored;
        float Used;
        const char* Warning;
    } cases[] = {
        {-5.f, 0.1f, "The saved microphone sensitivity -5 is outside 0.1 to 100; using 0.1"},
        {1e-45f, 0.1f, "The saved microphone sensitivity 1.401298E-45 is outside 0.1 to 100; using 0.1"},
        {3e38f, 100.f, "The saved microphone sensitivity 3E+38 is outside 0.1 to 100; using 100"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Stored);
        // Each case must find its own warning, not one left by the case before.
        log.Lines.clear();
        engine.Prefs().SetFloat(MicrophoneLoudnessHandler::SensetivityMicroKey, each.Stored);
        Start("synth:0.04@0");
        float published = -1.f;
        const engine::Subscription heard = Handler().OnChangeLoudness.Subscribe([&](float value) { published = value; });
        Frames(3);
        EXPECT_FLOAT_EQ(Handler().GetSaveSensitivity(), each.Used);
        // At the bottom 0.04 × 0.1 is 0.004, far below the gate at 0.25; at the top 0.04 × 100 is
        // 4, still under the limit of 5.
        EXPECT_GE(Count(each.Warning), 1);
        // 0.04 raw: 4 meter units at the top of the range (the game goes on), gated to 0 at the bottom.
        EXPECT_NEAR(published, each.Used == 100.f ? 4.f : 0.f, 1e-3f);
        EXPECT_FLOAT_EQ(engine.Prefs().GetFloat(MicrophoneLoudnessHandler::SensetivityMicroKey), each.Used)
            << "the panel saves the value it shows";
        engine.Scenes().UnloadActiveScene();
    }
}

}  // namespace
}  // namespace hush
