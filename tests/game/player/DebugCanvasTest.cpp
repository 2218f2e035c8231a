/*
 * Checks that a debug panel passes speeds on to the player and the look controller, and that its
 * label reports the player's resulting speed. The fixture adds the panel to the shared walking
 * scene and wires its handles by hand; each test then calls the panel's setters and reads the
 * label, the player or the look.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Format.h"
#include "engine/SceneObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "player/CameraController.h"
#include "player/DebugCanvas.h"
#include "player/Player.h"
#include "tests/game/player/PlayerScene.h"

namespace hush {
namespace {

// The debug panel beside the player of the walking scene (`_speed` 4, `_speedDuck` 1), with a look-speed slider.
class DebugPanel : public testing::PlayerScene {
protected:
    void SetUp() override {
        Build([this](engine::Scene& scene) {
            engine::SceneObject& panel = scene.CreateObject("DebugCanvas");
            canvas = &panel.AddComponent<DebugCanvas>();
            label = &scene.CreateObject("PlayerSpeed", &panel).AddComponent<engine::Text>();
            slider = &scene.CreateObject("LookSpeed", &panel).AddComponent<engine::Slider>();
            slider->SetValueWithoutNotify(0.5f);
            // The look needs its slider as well, because the panel's camera speed is multiplied by
            // the slider's value.
            Look().settingCamSpeed = engine::MakeHandle(slider);
            canvas->Player = engine::MakeHandle(&ThePlayer());
            canvas->CameraController = engine::MakeHandle(&Look());
            canvas->PlayerSpeed = engine::MakeHandle(label);
        });
        Steps(1);
    }

    DebugCanvas* canvas = nullptr;
    engine::Text* label = nullptr;
    engine::Slider* slider = nullptr;
};

// Speed is the factor handed to the panel, and Shown is the exact label text expected for it.
struct SpeedCase {
    const char* Name;
    bool Bonus;
    bool Ducked;
    float Speed;
    const char* Shown;
};

class DebugPlayerSpeed : public DebugPanel, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(DebugPlayerSpeed, ShowsTheSpeedThatResultsNotTheOneGiven) {
    const SpeedCase& test = GetParam();
    // Ducking and the bonus are set up first, so the panel's setter meets a player already in that
    // state.
    if (test.Ducked) ThePlayer().Ducking();
    if (test.Bonus) ThePlayer().ActivateBonusSpeed();
    canvas->SetPlayerSpeed(test.Speed);
    EXPECT_EQ(label->GetText(), test.Shown);
    EXPECT_EQ(label->GetText(), engine::Format::ToString(ThePlayer().CurrentSpeed()));
}

// The factor multiplies the walking speed of 4: 1.5 gives 6 and 0.3 gives 1.2. A ducking player
// also shows 6, not 1.5 times the ducking speed of 1. With the bonus active the result is 8, twice
// the walking speed, whatever factor was given.
INSTANTIATE_TEST_SUITE_P(Speeds, DebugPlayerSpeed,
                         ::testing::Values(SpeedCase{"Standing", false, false, 1.5f, "6"},
                                           SpeedCase{"DuckingGetsTheStandingFormula", false, true, 1.5f, "6"},
                                           SpeedCase{"Fraction", false, false, 0.3f, "1.2"},
                                           SpeedCase{"BonusMultiplierWins", true, false, 1.5f, "8"}),
                         [](const ::testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.Name); });

TEST_F(DebugPanel, SetsTheLookSpeedFromTheSlider) {
    canvas->SetCameraSpeed(2.f);
    // Slider value * 5 * given speed, here 5.
    EXPECT_FLOAT_EQ(Look().sensitivity, 0.5f * 5.f * 2.f);
}

}  // namespace
}  // namespace hush
