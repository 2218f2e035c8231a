/*
 * Drives a look controller with queued touches through a real engine and checks which finger
 * steers, how far the view turns and when it stops. LookScene builds the scene; the tests queue
 * touches, run frames and read the controller's targets or the transforms. Within a frame the
 * physics steps run first and the touches are read afterwards, so a movement read in one frame
 * turns the view in the next. That is why many tests run one more frame before checking an angle.
 * Angles are degrees: pixels moved times the sensitivity.
 */
#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/IInstaller.h"
#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Touch.h"
#include "engine/ui/Slider.h"
#include "player/CameraController.h"
#include "tests/game/player/PlayerScene.h"

namespace hush {
namespace {

using engine::TouchPhase;

// Stands in for the game's own pause wiring: the scene's container hands the fixture's pause
// object to whatever asks for an IPauseProvider.
class PauseBinding final : public engine::Component, public engine::IInstaller {
public:
    explicit PauseBinding(IPauseProvider& pause) : _pause(pause) {}
    void InstallBindings(engine::Container& container) override {
        container.Bind<IPauseProvider>().FromInstance(_pause);
    }

private:
    // Not owned, so the provider has to outlive the scene that holds this component.
    IPauseProvider& _pause;
};

// A body with the camera as its child carrying the look, and the settings panel's look-speed slider. Frames are
// one physics step long unless a test asks otherwise.
class LookScene : public ::testing::Test {
protected:
    // Unloads while the fixture's members still exist, since the scene's objects refer to them.
    ~LookScene() override { engine.Scenes().UnloadActiveScene(); }

    // `sliderValue` < 0: no slider, the authored sensitivity stays.
    void Build(int screenWidth = 1280, float sliderValue = 0.4f) {
        engine.GetScreen().SetSize(screenWidth, 720);
        // The builder runs at LoadSceneNow and reads authoredSensitivity and smooth then, so a
        // test that changes either must do so before Build. The slider value is captured by value
        // because it is a parameter of Build.
        engine.Scenes().Register("Look", [this, sliderValue](engine::Scene& scene) {
            scene.CreateObject("Installer").AddComponent<PauseBinding>(pause);
            body = &scene.CreateObject("Body");
            camera = &scene.CreateObject("Camera", body);
            camera->GetTransform().SetLocalPosition({0.f, 0.8f, 0.f});
            look = &camera->AddComponent<CameraController>();
            // The yaw is applied to this body and the pitch to the camera's own transform, which
            // is why the controller needs both objects.
            look->player = body->GetHandle();
            look->sensitivity = authoredSensitivity;
            look->smooth = smooth;
            if (sliderValue >= 0.f) {
                slider = &scene.CreateObject("LookSpeed").AddComponent<engine::Slider>();
                slider->SetValueWithoutNotify(sliderValue);
                look->settingCamSpeed = engine::MakeHandle(slider);
            }
        });
        engine.Scenes().LoadSceneNow("Look");
        // Uses the current fixed step, so a test with another step length sets it before Build and
        // still gets one step here.
        Frame(engine.GetTime().FixedDeltaTime());
    }

    void Frame(float seconds = 0.02f) { engine.Frame(seconds); }
    void Touch(int finger, TouchPhase phase, glm::vec2 position, glm::vec2 delta = glm::vec2(0.f)) {
        // Only queues the touch; the controller learns of it in the next Frame. Position decides
        // whether a beginning finger captures the look, while delta is what turns the view.
        engine.GetInput().QueueTouch(finger, phase, position, delta);
    }

    [[nodiscard]] float BodyYaw() const { return engine::Math::Heading(body->GetTransform().Forward()); }
    // Degrees, positive looking down, of the camera relative to the body.
    [[nodiscard]] float CameraPitch() const {
        return engine::Math::SignedAngle(camera->GetTransform().LocalEulerAngles().x);
    }

    // Declared before the engine, so it is destroyed after it and the reference in PauseBinding
    // stays valid throughout.
    testing::TestPause pause;
    engine::Engine engine;
    float authoredSensitivity = 0.f;
    float smooth = 10.f;
    engine::SceneObject* body = nullptr;
    engine::SceneObject* camera = nullptr;
    CameraController* look = nullptr;
    engine::Slider* slider = nullptr;
};

// Captures says whether a touch beginning at X, in pixels, on a screen Width pixels wide should
// take over the look.
struct MiddleCase {
    const char* Name;
    int Width;
    float X;
    bool Captures;
};

class LookBoundary : public LookScene, public ::testing::WithParamInterface<MiddleCase> {};

TEST_P(LookBoundary, OnlyATouchRightOfTheMiddleColumnCapturesTheLook) {
    const MiddleCase& test = GetParam();
    Build(test.Width);
    // Integer division on purpose: 1281 / 2 is 640, not 640.5.
    EXPECT_FLOAT_EQ(look->HalfScreenWidth(), static_cast<float>(test.Width / 2));
    Touch(7, TouchPhase::Began, {test.X, 300.f});
    Frame();
    // A FingerId of -1 means that no finger drives the look.
    EXPECT_EQ(look->FingerId(), test.Captures ? 7 : -1);
}

// The comparison is strict: on a 1280 screen 640 stays outside and 641 captures. At width 1281 the
// middle is still 640, so a touch at 640.5 already counts as right of it.
INSTANTIATE_TEST_SUITE_P(Widths, LookBoundary,
                         ::testing::Values(MiddleCase{"OnTheMiddle", 1280, 640.f, false},
                                           MiddleCase{"OnePixelRight", 1280, 641.f, true},
                                           MiddleCase{"LeftHalf", 1280, 100.f, false},
                                           MiddleCase{"OddWidthDropsTheHalfPixel", 1281, 640.5f, true},
                                           MiddleCase{"OddWidthMiddle", 1281, 640.f, false}),
                         [](const ::testing::TestParamInfo<MiddleCase>& info) { return std::string(info.param.Name); });

TEST_F(LookScene, TheLastFingerToBeginOnTheRightDrivesAndOnlyItsEndStopsTheLook) {
    Build();
    Touch(1, TouchPhase::Began, {900.f, 300.f});
    Frame();
    // The first finger is still down; the later one takes the look over from it.
    Touch(2, TouchPhase::Began, {1000.f, 300.f});
    Frame();
    ASSERT_EQ(look->FingerId(), 2);

    // Both fingers move in the same frame, so a controller that summed the deltas would report
    // (60, 20) here. Direction is the driving finger's raw pixel delta, before any sensitivity.
    Touch(1, TouchPhase::Moved, {950.f, 300.f}, glm::vec2(50.f, 0.f));
    Touch(2, TouchPhase::Moved, {1010.f, 320.f}, glm::vec2(10.f, 20.f));
    Frame();
    EXPECT_EQ(look->Direction(), glm::vec2(10.f, 20.f)) << "the first finger's movement is ignored";

    // The end of a finger that lost the look must not release the finger that now holds it.
    Touch(1, TouchPhase::Ended, {950.f, 300.f});
    Touch(2, TouchPhase::Moved, {1015.f, 320.f}, glm::vec2(5.f, 0.f));
    Frame();
    EXPECT_EQ(look->FingerId(), 2);
    EXPECT_EQ(look->Direction(), glm::vec2(5.f, 0.f));

    Touch(2, TouchPhase::Ended, {1015.f, 320.f});
    Frame();
    EXPECT_EQ(look->FingerId(), -1);
    EXPECT_EQ(look->Direction(), glm::vec2(0.f));

    // A finger that began on the left never drives the look, even once it has crossed over.
    Touch(3, TouchPhase::Began, {300.f, 300.f});
    Frame();
    // The finger ends up at x 900, well inside the right half, but capture is decided where a
    // touch begins.
    Touch(3, TouchPhase::Moved, {900.f, 300.f}, glm::vec2(600.f, 0.f));
    Frame();
    EXPECT_EQ(look->FingerId(), -1);
    EXPECT_EQ(look->Direction(), glm::vec2(0.f));
    // A further frame gives a wrongly stored 600 pixel movement the chance to show up as yaw.
    const float yaw = look->TargetYaw();
    Frame();
    EXPECT_FLOAT_EQ(look->TargetYaw(), yaw);

    // The look is still free to be captured after an ignored finger, even though finger 3 was
    // never lifted.
    Touch(4, TouchPhase::Began, {800.f, 300.f});
    Frame();
    EXPECT_EQ(look->FingerId(), 4);
}

TEST_F(LookScene, AFingerHeldStillStopsTheTurningAtOnce) {
    Build();
    Touch(1, TouchPhase::Began, {900.f, 300.f});
    Frame();
    Touch(1, TouchPhase::Moved, {920.f, 300.f}, glm::vec2(20.f, 0.f));
    Frame();
    Frame();  // the step of this frame applies the movement; its touch reading then finds the finger still
    const float yaw = look->TargetYaw();
    // 20 pixels at the sensitivity of 0.3 make 6 degrees, applied once.
    EXPECT_FLOAT_EQ(yaw, 20.f * 0.3f);
    EXPECT_EQ(look->Direction(), glm::vec2(0.f));
    // Two more frames would add 12 degrees if the last movement were kept while the finger rests.
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(look->TargetYaw(), yaw);
}

// The cancel of a touch the system took away ends the look like a lift, so the view does not keep turning.
TEST_F(LookScene, ACancelledFingerStopsTheLookLikeALiftedOne) {
    Build();
    Touch(1, TouchPhase::Began, {900.f, 300.f});
    Frame();
    Touch(1, TouchPhase::Moved, {920.f, 300.f}, glm::vec2(20.f, 0.f));
    Frame();
    Touch(1, TouchPhase::Canceled, {920.f, 300.f});
    Frame();
    EXPECT_EQ(look->FingerId(), -1);
    EXPECT_EQ(look->Direction(), glm::vec2(0.f));
    // The step before the cancel was read may still have applied the 20 pixels, so the yaw is
    // sampled here rather than compared with zero; what counts is that it stops growing.
    const float yaw = look->TargetYaw();
    Frame();
    EXPECT_FLOAT_EQ(look->TargetYaw(), yaw);
}

// Upward drags give negative pitch. Each step adds 100 * 0.3 = 30 degrees, and the target is
// clamped to the range from -90 to 90.
TEST_F(LookScene, AHundredPixelDragUpTiltsThirtyDegreesPerStepWithinTheLimits) {
    Build();  // the slider's 0.4 gives a sensitivity of 0.3
    ASSERT_NEAR(look->sensitivity, 0.3f, 1e-6f);
    Touch(1, TouchPhase::Began, {900.f, 300.f});
    Frame();
    Touch(1, TouchPhase::Moved, {900.f, 400.f}, glm::vec2(0.f, 100.f));
    Frame();
    EXPECT_FLOAT_EQ(look->TargetPitch(), 0.f) << "read after the frame's steps: it applies from the next one";

    Frame(0.04f);  // two steps with the same movement
    EXPECT_NEAR(look->TargetPitch(), -60.f, 1e-3f);
    EXPECT_EQ(look->Direction(), glm::vec2(0.f)) << "the finger did not move in that frame";

    // The step of the following frame still sees no movement, so the pitch stays at -60 until the
    // longer frame after it.
    Touch(1, TouchPhase::Moved, {900.f, 500.f}, glm::vec2(0.f, 100.f));
    Frame();
    // Three steps of 30 degrees would lead from -60 to -150; the clamp holds the target at -90.
    Frame(0.06f);
    EXPECT_FLOAT_EQ(look->TargetPitch(), -90.f);

    // Downwards by 1000 pixels is 300 degrees in a single step, from -90 to 210, which is clamped
    // to 90.
    Touch(1, TouchPhase::Moved, {900.f, 0.f}, glm::vec2(0.f, -1000.f));
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(look->TargetPitch(), 90.f);
}

TEST_F(LookScene, TheViewFollowsThePitchOnTheCameraAndTheYawOnTheBody) {
    // Times the step of 0.02 this is 1, so the view reaches its target within one step and the
    // transforms can be compared with the full angles.
    smooth = 50.f;  // snaps
    Build();
    Touch(1, TouchPhase::Began, {900.f, 300.f});
    Frame();
    // At 0.3 degrees per pixel, 100 to the right is 30 degrees of yaw and 50 downwards is 15
    // degrees of pitch.
    Touch(1, TouchPhase::Moved, {1000.f, 250.f}, glm::vec2(100.f, -50.f));
    Frame();
    Frame();
    EXPECT_NEAR(BodyYaw(), 30.f, 1e-3f);
    EXPECT_NEAR(CameraPitch(), 15.f, 1e-3f) << "a drag downwards looks down";
    const glm::vec3 local = camera->GetTransform().LocalEulerAngles();
    EXPECT_NEAR(engine::Math::SignedAngle(local.y), 0.f, 1e-3f) << "the camera keeps no yaw of its own";
    EXPECT_NEAR(engine::Math::SignedAngle(local.z), 0.f, 1e-3f);
}

// Fraction is Smooth times Step, at most 1: the share of the remaining turn that one step has to
// cover.
struct EaseCase {
    const char* Name;
    float Smooth;
    float Step;
    // Of the remaining turn, per step.
    float Fraction;
};

class LookEasing : public LookScene, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(LookEasing, EachStepCoversSmoothTimesTheStepOfTheRemainingTurn) {
    const EaseCase& test = GetParam();
    // Must come before Build, whose first frame already takes its length from the fixed step.
    engine.GetTime().SetFixedDeltaTime(test.Step);
    smooth = test.Smooth;
    authoredSensitivity = 0.1f;
    // A negative value leaves the slider out, so the authored 0.1 makes the 100 pixel drag a
    // target of exactly 10 degrees.
    Build(1280, -1.f);
    ASSERT_FLOAT_EQ(look->sensitivity, 0.1f) << "without a slider the authored sensitivity stays";
    Touch(1, TouchPhase::Began, {900.f, 300.f});
    Frame(test.Step);
    Touch(1, TouchPhase::Moved, {1000.f, 300.f}, glm::vec2(100.f, 0.f));
    Frame(test.Step);

    // Target yaw 10 degrees; the finger then holds still, so the target stays.
    float covered = 0.f;
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        Frame(test.Step);
        ASSERT_FLOAT_EQ(look->TargetYaw(), 10.f);
        const float yaw = BodyYaw();
        // Measured against what is left, not against the whole turn. With a fraction of 0.2 the
        // yaw goes 2, 3.6, 4.88: each step covers a fifth of the remaining 10, 8 and 6.4 degrees.
        EXPECT_NEAR((yaw - covered) / (10.f - covered), test.Fraction, 0.005f);
        covered = yaw;
        // After a snap nothing remains, and the next round would divide zero by zero.
        if (test.Fraction == 1.f) break;
    }
}

// Smooth 100 at a step of 0.02 gives 2, which has to act as 1, or the view would overshoot its
// target. The last case reaches 1 through a longer step instead of a larger rate.
INSTANTIATE_TEST_SUITE_P(Rates, LookEasing,
                         ::testing::Values(EaseCase{"TenAtTwoHundredths", 10.f, 0.02f, 0.2f},
                                           EaseCase{"FiveAtTwoHundredths", 5.f, 0.02f, 0.1f},
                                           EaseCase{"ExactlyOneSnaps", 50.f, 0.02f, 1.f},
                                           EaseCase{"AboveOneSnaps", 100.f, 0.02f, 1.f},
                                           EaseCase{"LongStepSnaps", 25.f, 0.04f, 1.f}),
                         [](const ::testing::TestParamInfo<EaseCase>& info) { return std::string(info.param.Name); });

TEST_F(LookScene, TheSensitivityChangesOnlyWhenTheSettingsAreApplied) {
    Build();
    slider->SetValue(0.8f);
    EXPECT_NEAR(look->sensitivity, 0.3f, 1e-6f) << "moving the slider alone changes nothing";
    look->ApplySettings();
    // The settings scale the slider by 0.75: 0.4 gives 0.3 and 0.8 gives 0.6.
    EXPECT_NEAR(look->sensitivity, 0.6f, 1e-6f);
    look->SetCameraSpeed(2.f);
    // Setting the speed directly uses another formula, slider * 5 * speed: 0.8 * 5 * 2 = 8.
    EXPECT_NEAR(look->sensitivity, 8.f, 1e-5f);
}

TEST_F(LookScene, TheLookFollowsTheFingerWhilePaused) {
    Build();
    // The pause has to be seen by the controller through its injected provider, which the next
    // line confirms before any touch is made.
    pause.PauseGame();
    EXPECT_TRUE(look->IsPause());
    Touch(1, TouchPhase::Began, {900.f, 300.f});
    Frame();
    Touch(1, TouchPhase::Moved, {910.f, 300.f}, glm::vec2(10.f, 0.f));
    Frame();
    Frame();
    // 10 pixels * 0.3, the same as in a running game.
    EXPECT_FLOAT_EQ(look->TargetYaw(), 3.f);
}

// Switched off mid-drag (the player died) and on again (an extra life) after the finger has left the glass: the
// look neither saw that finger end nor turns on with its old movement.
TEST_F(LookScene, SwitchedOffMidDragItKeepsItsAnglesAndDropsTheFinger) {
    smooth = 50.f;
    Build();
    Touch(1, TouchPhase::Began, {900.f, 300.f});
    Frame();
    Touch(1, TouchPhase::Moved, {920.f, 300.f}, glm::vec2(20.f, 0.f));
    Frame();
    // The movement has been read but no step has applied it yet, the moment at which a leftover
    // could survive.
    look->SetEnabled(false);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(look->TargetYaw(), 0.f) << "no look step while switched off";
    // Lifted while nobody reads touches, so the controller keeps the stale finger 1 until it is
    // enabled again.
    Touch(1, TouchPhase::Ended, {920.f, 300.f});
    Frame();
    Frame();
    EXPECT_EQ(look->FingerId(), 1) << "no touch reading while switched off";

    look->SetEnabled(true);
    Frame();
    Frame();
    EXPECT_EQ(look->FingerId(), -1);
    EXPECT_FLOAT_EQ(look->TargetYaw(), 0.f) << "the old movement does not spin the view";

    // The angles survive a switch: turn, switch off and on, and the view stays where it was.
    Touch(2, TouchPhase::Began, {900.f, 300.f});
    Frame();
    Touch(2, TouchPhase::Moved, {920.f, 300.f}, glm::vec2(20.f, 0.f));
    Frame();
    Frame();
    // Off and on with no frame between: enabling must drop the finger without resetting the target
    // of 20 * 0.3 = 6 degrees.
    look->SetEnabled(false);
    look->SetEnabled(true);
    Frame();
    EXPECT_FLOAT_EQ(look->TargetYaw(), 6.f);
    EXPECT_NEAR(BodyYaw(), 6.f, 1e-3f);
}

}  // namespace
}  // namespace hush
