/*
 * Feeds queued touches, mouse events, keys and script directions to the on-screen stick and checks
 * the direction it reports. Queued input takes effect at the next BeginFrame, so the fixture tests
 * follow one pattern: queue, run a frame, read. A script's direction comes before the finger's,
 * and DesktopStick adds the keyboard axes for when the stick is at rest. The last two tests run a
 * whole engine to check the order within a frame and the container bindings.
 */
#include "platform/joystick/OnScreenJoystick.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <glm/geometric.hpp>

#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "platform/joystick/DesktopStick.h"

namespace hush::platform {
namespace {

using engine::Key;
using engine::TouchPhase;

constexpr float FrameTime = 1.f / 60.f;

// Allows for float rounding. A NaN fails EXPECT_NEAR, so it cannot pass as a direction.
void ExpectDirection(glm::vec2 actual, glm::vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}

// An 800 x 600 screen: the stick's radius is 90 px and the left half ends at x = 400.
class JoystickFixture : public ::testing::Test {
protected:
    // Offsets below are multiples of this, so it must equal the radius the stick works out for
    // this screen; the first test compares the two.
    static constexpr float Radius = 90.f;

    void Frame() { _input.BeginFrame(FrameTime); }

    // Gives one phase its own frame, so a press and the move after it are seen one after the
    // other.
    void Touch(int finger, TouchPhase phase, glm::vec2 position) {
        _input.QueueTouch(finger, phase, position);
        Frame();
    }

    engine::Input _input;
    engine::Screen _screen{800, 600};
    // Built from the input and the screen, so it has to be declared after both.
    OnScreenJoystick _stick{_input, _screen};
};

TEST_F(JoystickFixture, ReadsExactlyZeroAtRest) {
    // Compared exactly, not with ExpectDirection: a tiny remainder such as 1e-6 would pass there
    // but is not rest.
    EXPECT_EQ(_stick.Direction(), glm::vec2(0.f));
    Frame();
    EXPECT_EQ(_stick.Direction(), glm::vec2(0.f));
    EXPECT_FALSE(_stick.IsHeld());
    EXPECT_EQ(_stick.Radius(), Radius);
}

TEST_F(JoystickFixture, DragGivesTheOffsetOverTheRadiusUpToLengthOne) {
    struct Case {
        const char* Name;
        glm::vec2 Offset;
        glm::vec2 Expected;
    };
    // The direction is the offset over 90, cut to length 1. Up and left is (-108, 144), which
    // gives (-1.2, 1.6) of length 2 and so (-0.6, 0.8). The diagonal (0.07, 0.07) has length 0.099
    // and reads zero, while 0.11 passes the dead zone and stays 0.11 instead of being stretched
    // from the zone's edge.
    const Case cases[] = {
        {"two radii to the right", {2 * Radius, 0}, {1, 0}},
        {"two radii down", {0, -2 * Radius}, {0, -1}},
        {"two radii up and left", {-2 * Radius * 0.6f, 2 * Radius * 0.8f}, {-0.6f, 0.8f}},
        {"half a radius forward", {0, Radius / 2}, {0, 0.5f}},
        {"exactly on the rim", {0, Radius}, {0, 1}},
        {"inside the dead zone", {Radius * 0.09f, 0}, {0, 0}},
        {"inside the dead zone on a diagonal", {Radius * 0.07f, Radius * 0.07f}, {0, 0}},
        {"just outside the dead zone, not rescaled", {0, -Radius * 0.11f}, {0, -0.11f}},
    };
    const glm::vec2 centre(200, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Touch(1, TouchPhase::Began, centre);
        EXPECT_EQ(_stick.Direction(), glm::vec2(0.f)) << "the press puts the centre under the finger";
        Touch(1, TouchPhase::Moved, centre + c.Offset);
        ExpectDirection(_stick.Direction(), c.Expected);
        // No tolerance here: rounding must not push the length over 1 either.
        EXPECT_LE(glm::length(_stick.Direction()), 1.f);
        const glm::vec2 handleOffset = _stick.HandlePosition() - centre;
        EXPECT_LE(glm::length(handleOffset), Radius + 1e-3f) << "the handle stays on the rim";
        Touch(1, TouchPhase::Ended, centre + c.Offset);
        EXPECT_EQ(_stick.Direction(), glm::vec2(0.f)) << "released";
        EXPECT_FALSE(_stick.IsHeld());
        // An empty frame separates this release from the next press of the same finger.
        Frame();
    }
}

TEST_F(JoystickFixture, HoldsItsDirectionWhileTheFingerRestsAndCancelReleases) {
    Touch(2, TouchPhase::Began, {100, 100});
    Touch(2, TouchPhase::Moved, {100 + Radius, 100});
    // A resting finger queues no events, so these frames bring nothing and the stick must keep its
    // last direction.
    Frame();
    Frame();
    ExpectDirection(_stick.Direction(), {1, 0});
    Touch(2, TouchPhase::Canceled, {100 + Radius, 100});
    EXPECT_EQ(_stick.Direction(), glm::vec2(0.f));
}

TEST_F(JoystickFixture, OnlyTouchesBeginningOnTheLeftHalfTakeIt) {
    struct Case {
        float X;
        bool Taken;
    };
    // The middle, 400, still belongs to the left half.
    const Case cases[] = {{10, true}, {399, true}, {400, true}, {400.5f, false}, {799, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.X);
        Touch(1, TouchPhase::Began, {c.X, 300});
        // From 400.5 this drag ends at 220.5, well inside the left half, and is still refused:
        // where the touch began decides. From 10 it ends at -170, off the screen, and still
        // counts.
        Touch(1, TouchPhase::Moved, {c.X - 2 * Radius, 300});
        EXPECT_EQ(_stick.IsHeld(), c.Taken);
        ExpectDirection(_stick.Direction(), c.Taken ? glm::vec2(-1, 0) : glm::vec2(0, 0));
        Touch(1, TouchPhase::Ended, {c.X - 2 * Radius, 300});
        Frame();
    }
}

TEST_F(JoystickFixture, FingerThatTookItKeepsItAcrossTheMiddle) {
    Touch(1, TouchPhase::Began, {350, 300});
    Touch(1, TouchPhase::Moved, {700, 300});
    ExpectDirection(_stick.Direction(), {1, 0});
}

TEST_F(JoystickFixture, OtherFingersAreIgnoredWhileItIsHeld) {
    Touch(1, TouchPhase::Began, {100, 300});
    Touch(2, TouchPhase::Began, {300, 300});
    // Two radii up would read (0, 1) if this finger drove the stick. Finger 1 rests on its centre,
    // so zero shows that it was ignored.
    Touch(2, TouchPhase::Moved, {300, 300 + 2 * Radius});
    EXPECT_EQ(_stick.FingerId(), 1);
    EXPECT_EQ(_stick.Direction(), glm::vec2(0.f));

    Touch(1, TouchPhase::Ended, {100, 300});
    Touch(2, TouchPhase::Moved, {300, 300});
    EXPECT_FALSE(_stick.IsHeld()) << "a finger already down does not take it over";

    Touch(3, TouchPhase::Began, {50, 50});
    EXPECT_EQ(_stick.FingerId(), 3);
}

TEST_F(JoystickFixture, MouseDrivesItAsFingerZero) {
    _input.QueueMouse(true, {200, 200});
    Frame();
    // A second event with the button still down is a drag, not a new press. It moves 270 px, three
    // radii, and is cut to length 1.
    _input.QueueMouse(true, {200, 200 + 3 * Radius});
    Frame();
    EXPECT_EQ(_stick.FingerId(), engine::Input::MouseFingerId);
    ExpectDirection(_stick.Direction(), {0, 1});
    _input.QueueMouse(false, {200, 200 + 3 * Radius});
    Frame();
    EXPECT_EQ(_stick.Direction(), glm::vec2(0.f));
}

TEST_F(JoystickFixture, ScriptDirectionIsClampedAndWinsUntilItLetsGo) {
    struct Case {
        glm::vec2 Set;
        glm::vec2 Expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // (3, 4) has length 5 and becomes (0.6, 0.8). The dead zone applies to scripts too, so 0.05
    // reads as zero, and one NaN component zeroes both.
    const Case cases[] = {
        {{3, 4}, {0.6f, 0.8f}}, {{0.5f, 0}, {0.5f, 0}}, {{0, -1}, {0, -1}},
        {{0.05f, 0}, {0, 0}},   {{nan, 1}, {0, 0}},     {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Set.x) + ", " + std::to_string(c.Set.y));
        _stick.SetScriptDirection(c.Set.x, c.Set.y);
        // Checked before and after a frame: the script's value counts at once and is not used up
        // by the frame.
        ExpectDirection(_stick.Direction(), c.Expected);
        Frame();
        ExpectDirection(_stick.Direction(), c.Expected);
    }

    Touch(1, TouchPhase::Began, {100, 100});
    Touch(1, TouchPhase::Moved, {100 - 2 * Radius, 100});
    _stick.SetScriptDirection(0, 1);
    ExpectDirection(_stick.Direction(), {0, 1});
    // Zero is how the script lets go, and the finger's direction beneath it shows without a new
    // touch event.
    _stick.SetScriptDirection(0, 0);
    SCOPED_TRACE("the finger still holding it shows again");
    ExpectDirection(_stick.Direction(), {-1, 0});
}

TEST_F(JoystickFixture, ACapturedInputLetsGoOfTheFingerAndHidesTheScriptsHold) {
    Touch(1, TouchPhase::Began, {100, 100});
    Touch(1, TouchPhase::Moved, {100, 190});
    ExpectDirection(_stick.Direction(), {0.f, 1.f});
    engine::InputCapture capture = _input.Capture();
    Frame();
    EXPECT_FALSE(_stick.IsHeld()) << "the ad's first frame ends the finger's touch";
    EXPECT_EQ(_stick.Direction(), glm::vec2(0.f));

    // A direction set during the capture is hidden, not dropped: it shows on the first frame after
    // Reset().
    _stick.SetScriptDirection(0.f, 1.f);
    Frame();
    EXPECT_EQ(_stick.Direction(), glm::vec2(0.f));
    capture.Reset();
    Frame();
    ExpectDirection(_stick.Direction(), {0.f, 1.f});
}

TEST_F(JoystickFixture, DesktopStickFallsBackToTheAxesAtRest) {
    const DesktopStick desktop(_stick, _input);
    EXPECT_EQ(desktop.Direction(), glm::vec2(0.f));

    // The axis moves by 3 a second, so 0.1 s gives 0.3. After a further second with W down too,
    // both axes are at 1, and (1, 1) is cut to length 1, about 0.707 each.
    _input.QueueKeyDown(Key::D);
    _input.BeginFrame(0.1f);
    ExpectDirection(desktop.Direction(), {0.3f, 0});

    _input.QueueKeyDown(Key::W);
    _input.BeginFrame(1.f);
    ExpectDirection(desktop.Direction(), {0.70710677f, 0.70710677f});

    Touch(1, TouchPhase::Began, {100, 100});
    Touch(1, TouchPhase::Moved, {100, 100 - Radius / 2});
    // The keys are still down, so this shows that the held stick replaces the axes and is not
    // added to them.
    ExpectDirection(desktop.Direction(), {0, -0.5f});

    _input.QueueKeyUp(Key::D);
    _input.QueueKeyUp(Key::W);
    Touch(1, TouchPhase::Ended, {100, 100 - Radius / 2});
    // Gives the axes a full second to run back from 1 to exactly zero after the keys are released.
    for (int i = 0; i < 10; ++i) _input.BeginFrame(0.1f);
    EXPECT_EQ(desktop.Direction(), glm::vec2(0.f)) << "both at rest";
}

// Reads the stick on every physics step, as the player does.
class StickReader : public engine::Component {
public:
    // Uses the pointer unchecked, so Stick must be set before the first physics step.
    void FixedUpdate() override { Seen = Stick->Direction(); }
    const IJoystick* Stick = nullptr;
    // No stick can report this, as directions have at most length 1. If no step ran, the first
    // check for zero fails.
    glm::vec2 Seen{-5.f};
};

TEST(OnScreenJoystickInEngine, PhysicsStepReadsTheTouchesOfItsOwnFrame) {
    engine::EngineOptions options;
    options.ScreenWidth = 800;
    options.ScreenHeight = 600;
    engine::Engine engine(options);
    OnScreenJoystick stick(engine);
    engine.Scenes().Register("Stick", [](engine::Scene&) {});
    auto& reader = engine.Scenes().LoadSceneNow("Stick").CreateObject("Reader").AddComponent<StickReader>();
    reader.Stick = &stick;

    engine.GetInput().QueueTouch(1, TouchPhase::Began, {100, 100});
    // Each frame must be long enough to run a physics step, or Seen keeps its old value. If
    // touches were taken in after physics, the move below would show one frame late.
    engine.Frame(0.02f);
    EXPECT_EQ(reader.Seen, glm::vec2(0.f));
    engine.GetInput().QueueTouch(1, TouchPhase::Moved, {100 + 180, 100});
    engine.Frame(0.02f);
    ExpectDirection(reader.Seen, {1, 0});
    engine.GetInput().QueueTouch(1, TouchPhase::Ended, {100 + 180, 100});
    engine.Frame(0.02f);
    EXPECT_EQ(reader.Seen, glm::vec2(0.f));
}

TEST(OnScreenJoystickInEngine, ContainerMakesTheDesktopStickOverTheEnginesInput) {
    engine::Engine engine;
    engine::Container container(&engine.AppContainer());
    // Bound under its own type, which leaves IJoystick to the DesktopStick even though this class
    // is an IJoystick as well.
    container.Bind<OnScreenJoystick>().NonLazy();
    container.BindInterfacesTo<DesktopStick>();
    container.Start();
    const IJoystick& joystick = container.Resolve<IJoystick>();

    engine.GetInput().QueueKeyDown(Key::A);
    engine.Frame(0.1f);
    ExpectDirection(joystick.Direction(), {-0.3f, 0});

    OnScreenJoystick& stick = container.Resolve<OnScreenJoystick>();
    // Shows through the interface just if the container hands out the very stick that DesktopStick
    // reads.
    stick.SetScriptDirection(0, 1);
    ExpectDirection(joystick.Direction(), {0, 1});
}

}  // namespace
}  // namespace hush::platform
