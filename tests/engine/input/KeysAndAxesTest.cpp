/*
 * Checks how Input turns queued key events into what a frame may read: the down, held and up
 * answers, names for keys, and the two eased axes. The tests queue events, call BeginFrame with a
 * chosen frame time, then read, because a frame's state is settled in that call. Rows of a step
 * table run in order on one Input, so each row starts from the state the row before it left. Axes
 * set by a script are laid over the keys and are checked last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/Key.h"

namespace hush::engine {
namespace {

// At the axes' rate of 3 a second, one such frame moves an eased axis by 3 / 60 = 0.05.
constexpr float FrameTime = 1.f / 60.f;

TEST(InputKeys, KeyDownOnlyInTheFrameItWentDown) {
    enum class Feed { None, Down, Up, Tap };
    struct Step {
        Feed Queued;
        bool Down;
        bool Held;
        bool Up;
    };
    // The order of the rows matters. The second Down is an auto-repeat only because the key is
    // still held from the rows above it, and the second Up has nothing to release.
    const Step steps[] = {
        {Feed::None, false, false, false},
        {Feed::Down, true, true, false},
        {Feed::None, false, true, false},
        {Feed::Down, false, true, false},  // auto-repeat while held
        {Feed::Up, false, false, true},
        {Feed::None, false, false, false},
        {Feed::Up, false, false, false},  // an up without a down
        {Feed::Down, true, true, false},  // pressed again
        {Feed::Up, false, false, true},
        {Feed::Tap, true, false, true},  // down and up between two frames: both edges, not held
        {Feed::None, false, false, false},
    };
    Input input;
    int frame = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("frame " + std::to_string(++frame));
        // A Tap queues its down before its up. The other way round, the up would be dropped as one
        // without a down, and the key would end the frame held.
        if (step.Queued == Feed::Down || step.Queued == Feed::Tap) input.QueueKeyDown(Key::P);
        if (step.Queued == Feed::Up || step.Queued == Feed::Tap) input.QueueKeyUp(Key::P);
        input.BeginFrame(FrameTime);
        EXPECT_EQ(input.GetKeyDown(Key::P), step.Down);
        EXPECT_EQ(input.GetKey(Key::P), step.Held);
        EXPECT_EQ(input.GetKeyUp(Key::P), step.Up);
        EXPECT_FALSE(input.GetKey(Key::O)) << "other keys stay up";
    }
}

TEST(InputKeys, KeysParseFromTheirNames) {
    struct Case {
        const char* Name;
        std::optional<Key> Expected;
    };
    // Case is ignored and some keys have several names, but the whole text must match: a leading
    // space or a doubled letter gives nullopt.
    const Case cases[] = {
        {"P", Key::P},
        {"p", Key::P},
        {"7", Key::Digit7},
        {"0", Key::Digit0},
        {"Left", Key::LeftArrow},
        {"downarrow", Key::DownArrow},
        {"Escape", Key::Escape},
        {"SPACE", Key::Space},
        {"Return", Key::Return},
        {"Enter", Key::Return},
        {"Left Ctrl", Key::LeftControl},
        {"rightcontrol", Key::RightControl},
        {"", std::nullopt},
        {"PP", std::nullopt},
        {"F1", std::nullopt},
        {"Keypad 1", std::nullopt},
        {" P", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(KeyFromName(c.Name), c.Expected);
    }
    // Takes every value below KeyCount through its name and back. This fails if a key has no name
    // that parses, or if two keys share one, since the parser can return only one of them.
    for (std::size_t i = 0; i < KeyCount; ++i) {
        const Key key = static_cast<Key>(i);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
}

// One frame of the axis tables: which keys change before it, and what the axis reads after it.
struct AxisStep {
    // Keys not listed in a step keep their state, so a step with both lists empty lets the axis
    // ease on with whatever is held.
    std::vector<Key> Press;
    std::vector<Key> Release;
    float Expected;
};

void RunAxisSteps(Input& input, const char* axis, float frameTime, const std::vector<AxisStep>& steps) {
    int frame = 0;
    for (const AxisStep& step : steps) {
        SCOPED_TRACE("frame " + std::to_string(++frame));
        for (const Key key : step.Press) input.QueueKeyDown(key);
        for (const Key key : step.Release) input.QueueKeyUp(key);
        input.BeginFrame(frameTime);
        EXPECT_NEAR(input.GetAxis(axis), step.Expected, 1e-5f);
    }
}

TEST(InputAxes, EaseTowardsTheHeldDirectionAndBack) {
    struct Case {
        const char* Name;
        const char* Axis;
        std::vector<AxisStep> Steps;
    };
    // 0.1 s frames: sensitivity and gravity 3 move the axis 0.3 a frame.
    const Case cases[] = {
        {"hold D, then let go",
         "Horizontal",
         {{{Key::D}, {}, 0.3f},
          {{}, {}, 0.6f},
          {{}, {}, 0.9f},
          {{}, {}, 1.f},
          {{}, {}, 1.f},
          {{}, {Key::D}, 0.7f},
          {{}, {}, 0.4f},
          {{}, {}, 0.1f},
          {{}, {}, 0.f}}},
        {"reversing snaps through 0",
         "Horizontal",
         {{{Key::D}, {}, 0.3f}, {{}, {}, 0.6f}, {{Key::A}, {Key::D}, -0.3f}, {{}, {}, -0.6f}}},
        {"both directions held fall back like none",
         "Horizontal",
         {{{Key::RightArrow}, {}, 0.3f}, {{}, {}, 0.6f}, {{Key::LeftArrow}, {}, 0.3f}, {{}, {}, 0.f}}},
        {"an arrow and its letter together are one direction",
         "Horizontal",
         {{{Key::D, Key::RightArrow}, {}, 0.3f}, {{}, {Key::D}, 0.6f}}},
        {"vertical from W and the down arrow",
         "Vertical",
         {{{Key::W}, {}, 0.3f}, {{}, {}, 0.6f}, {{Key::DownArrow}, {Key::W}, -0.3f}}},
        {"horizontal keys leave the vertical axis alone", "Vertical", {{{Key::D}, {}, 0.f}, {{}, {}, 0.f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a new Input, or keys still held at the end of one case would steer the
        // next.
        Input input;
        RunAxisSteps(input, c.Axis, 0.1f, c.Steps);
    }
}

TEST(InputAxes, ValuesInsideTheDeadZoneReadExactlyZero) {
    Input input;
    input.QueueKeyDown(Key::D);
    input.BeginFrame(0.0003f);  // 0.0009
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.f);
    // The second frame reads 0.0018 and not 0.0009, so the dead zone only hides the value from the
    // reader; what has built up underneath is kept. Were it thrown away, very short frames could
    // not move an axis at all.
    input.BeginFrame(0.0003f);  // 0.0018
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.0018f, 1e-6f);
}

TEST(InputAxes, RawAxesJumpWithoutEasing) {
    Input input;
    input.QueueKeyDown(Key::A);
    input.QueueKeyDown(Key::UpArrow);
    input.BeginFrame(FrameTime);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1.f);
    EXPECT_EQ(input.GetAxisRaw("Vertical"), 1.f);
    EXPECT_NEAR(input.GetAxis("Horizontal"), -0.05f, 1e-6f);
    input.QueueKeyUp(Key::A);
    input.BeginFrame(FrameTime);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.f);
}

TEST(InputAxes, UnknownAxisReadsZero) {
    Input input;
    input.QueueKeyDown(Key::D);
    // One second at 3 a second would give 3, which is clamped to 1. The last check shows that D
    // did arrive, so the zeros come from the names: axis names, unlike key names, must match in
    // case.
    input.BeginFrame(1.f);
    EXPECT_EQ(input.GetAxis("horizontal"), 0.f);
    EXPECT_EQ(input.GetAxisRaw("Jump"), 0.f);
    EXPECT_EQ(input.GetAxis("Horizontal"), 1.f);
}

TEST(InputAxes, BadFrameTimesDoNotMoveTheAxes) {
    Input input;
    input.QueueKeyDown(Key::D);
    input.BeginFrame(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.f);
    input.BeginFrame(-1.f);
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.f);
    // Reading 0.3 here shows two things: the press queued before the bad frames was still taken,
    // and the NaN did not get into the stored value, where every later sum would be NaN too.
    input.BeginFrame(0.1f);
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.3f, 1e-6f);
}

TEST(InputAxes, ScriptSetsTheAxesAsGivenFromTheNextFrame) {
    Input input;
    input.SetScriptAxes(0.5f, -2.f);
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.f) << "not before the next frame";
    // With A held, the keys alone would give -0.3 after this frame, so the checks below can tell
    // the script's value from theirs.
    input.QueueKeyDown(Key::A);
    input.BeginFrame(0.1f);
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.5f) << "not eased, and the keys are overruled";
    EXPECT_EQ(input.GetAxis("Vertical"), -1.f) << "clamped";
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.5f);
    input.BeginFrame(0.1f);
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.5f) << "held from then on";

    // Infinity is not clamped to 1 as a large finite value would be; it counts as no input.
    input.SetScriptAxes(0.0005f, std::numeric_limits<float>::infinity());
    input.BeginFrame(0.1f);
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.f) << "inside the dead zone";
    EXPECT_EQ(input.GetAxis("Vertical"), 0.f) << "a non-finite value reads 0";

    // The script holds 1 for one frame so that there is a value to ease out from.
    input.SetScriptAxes(1.f, 0.f);
    input.BeginFrame(0.1f);
    input.ClearScriptAxes();
    // A has been held since early in the test. Left down, it would snap the axis through 0 to
    // -0.3; released, it leaves the axis to fall by 0.3 from 1.
    input.QueueKeyUp(Key::A);
    input.BeginFrame(0.1f);
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.7f, 1e-6f) << "back to the keys, easing out from the script's value";
}

}  // namespace
}  // namespace hush::engine
