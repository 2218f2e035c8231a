/*
 * Feeds Input the raw touches, mouse states and keys a platform would queue, and checks what a
 * frame then reads. Events wait in a queue until BeginFrame turns them into the frame's touches,
 * at most one phase per finger, so the tests queue first, begin a frame, then look. The
 * InputTouches tests use a bare Input; MouseFixture runs a whole Engine with a button, where Frame
 * takes the place of BeginFrame and the same events must also reach the UI. The capture tests
 * cover hiding input from the game while something holds an InputCapture.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/AllocationCounter.h"

namespace hush::engine {
namespace {

constexpr float FrameTime = 1.f / 60.f;

using Phase = TouchPhase;

// One event as queued, without a delta: Input has to work that out from the positions.
struct RawTouch {
    int Finger;
    TouchPhase Phase;
    glm::vec2 Position;
};

// Queued is handed over before one BeginFrame, and Expected is what GetTouch then returns, in
// index order.
struct FrameCase {
    std::vector<RawTouch> Queued;
    std::vector<Touch> Expected;
};

// The frames of a case run on one Input, so each builds on the touches and held-back events its
// predecessors left.
struct TouchCase {
    const char* Name;
    std::vector<FrameCase> Frames;
};

// Touches as text, so that a table's mismatch reads as what the frame held.
std::string Describe(const std::vector<Touch>& touches) {
    // Indexed by the numeric value of the phase, so the order must match TouchPhase, and a new
    // phase needs its name here.
    static const char* const phases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    std::ostringstream out;
    for (const Touch& touch : touches) {
        out << "{finger " << touch.FingerId << ", " << phases[int(touch.Phase)] << ", (" << touch.Position.x << ", "
            << touch.Position.y << "), delta (" << touch.DeltaPosition.x << ", " << touch.DeltaPosition.y << ")} ";
    }
    return out.str();
}

std::string TouchesOf(const Input& input) {
    std::vector<Touch> touches;
    for (int i = 0; i < input.TouchCount(); ++i) touches.push_back(input.GetTouch(i));
    return Describe(touches);
}

std::string Touches(std::vector<Touch> touches) { return Describe(touches); }

TEST(InputTouches, PhasesAcrossFrames) {
    // A finger shows one phase per frame, which shapes most of these tables. A Began and an Ended
    // queued together give Began in this frame and Ended in the next, even if nothing more is
    // queued. Moves merge instead: from (10, 10) through (12, 10) to (20, 15) is one Moved with
    // delta (10, 5). A finger that ended stays listed for that frame and is gone in the following
    // one, when later fingers move up.
    const TouchCase cases[] = {
        {"began, stationary, moved, stationary, ended, gone",
         {{{{1, Phase::Began, {10, 20}}}, {{1, Phase::Began, {10, 20}, {0, 0}}}},
          {{}, {{1, Phase::Stationary, {10, 20}, {0, 0}}}},
          {{{1, Phase::Moved, {15, 26}}}, {{1, Phase::Moved, {15, 26}, {5, 6}}}},
          {{}, {{1, Phase::Stationary, {15, 26}, {0, 0}}}},
          {{{1, Phase::Ended, {17, 26}}}, {{1, Phase::Ended, {17, 26}, {2, 0}}}},
          {{}, {}}}},
        {"an end or a move without a begin is ignored",
         {{{{3, Phase::Ended, {5, 5}}, {3, Phase::Moved, {6, 6}}, {3, Phase::Canceled, {6, 6}}}, {}}, {{}, {}}}},
        {"canceled shows for one frame",
         {{{{2, Phase::Began, {1, 1}}}, {{2, Phase::Began, {1, 1}, {0, 0}}}},
          {{{2, Phase::Canceled, {4, 5}}}, {{2, Phase::Canceled, {4, 5}, {3, 4}}}},
          {{}, {}}}},
        {"a tap queued whole between two frames begins in one and ends in the next",
         {{{{1, Phase::Began, {7, 7}}, {1, Phase::Ended, {7, 7}}}, {{1, Phase::Began, {7, 7}, {0, 0}}}},
          {{}, {{1, Phase::Ended, {7, 7}, {0, 0}}}},
          {{}, {}}}},
        {"moves in the frame of the begin place the touch without a delta",
         {{{{1, Phase::Began, {0, 0}}, {1, Phase::Moved, {4, 0}}}, {{1, Phase::Began, {4, 0}, {0, 0}}}},
          {{}, {{1, Phase::Stationary, {4, 0}, {0, 0}}}}}},
        {"moves between two frames add up; moving back reads stationary",
         {{{{1, Phase::Began, {10, 10}}}, {{1, Phase::Began, {10, 10}, {0, 0}}}},
          {{{1, Phase::Moved, {12, 10}}, {1, Phase::Moved, {20, 15}}}, {{1, Phase::Moved, {20, 15}, {10, 5}}}},
          {{{1, Phase::Moved, {25, 15}}, {1, Phase::Moved, {20, 15}}}, {{1, Phase::Stationary, {20, 15}, {0, 0}}}}}},
        {"a begin without the end of the previous touch cancels that one first",
         {{{{1, Phase::Began, {1, 1}}}, {{1, Phase::Began, {1, 1}, {0, 0}}}},
          {{{1, Phase::Began, {50, 50}}}, {{1, Phase::Canceled, {1, 1}, {0, 0}}}},
          {{}, {{1, Phase::Began, {50, 50}, {0, 0}}}},
          {{}, {{1, Phase::Stationary, {50, 50}, {0, 0}}}}}},
        {"what follows a held-back end waits with it, in order",
         {{{{1, Phase::Began, {1, 1}}, {1, Phase::Ended, {1, 1}}, {1, Phase::Began, {9, 9}}},
           {{1, Phase::Began, {1, 1}, {0, 0}}}},
          {{}, {{1, Phase::Ended, {1, 1}, {0, 0}}}},
          {{}, {{1, Phase::Began, {9, 9}, {0, 0}}}}}},
        {"fingers keep the order they began in; one ending leaves the other",
         {{{{5, Phase::Began, {1, 1}}, {2, Phase::Began, {2, 2}}},
           {{5, Phase::Began, {1, 1}, {0, 0}}, {2, Phase::Began, {2, 2}, {0, 0}}}},
          {{{2, Phase::Moved, {3, 2}}, {5, Phase::Ended, {1, 1}}},
           {{5, Phase::Ended, {1, 1}, {0, 0}}, {2, Phase::Moved, {3, 2}, {1, 0}}}},
          {{{7, Phase::Began, {4, 4}}}, {{2, Phase::Stationary, {3, 2}, {0, 0}}, {7, Phase::Began, {4, 4}, {0, 0}}}}}},
        {"a second end is ignored",
         {{{{1, Phase::Began, {1, 1}}}, {{1, Phase::Began, {1, 1}, {0, 0}}}},
          {{{1, Phase::Ended, {1, 1}}, {1, Phase::Canceled, {1, 1}}, {1, Phase::Ended, {1, 1}}},
           {{1, Phase::Ended, {1, 1}, {0, 0}}}},
          {{}, {}}}},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new Input for each case, so that no finger or waiting event leaks from one table into
        // the next.
        Input input;
        for (std::size_t frame = 0; frame < c.Frames.size(); ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame + 1));
            for (const RawTouch& raw : c.Frames[frame].Queued) input.QueueTouch(raw.Finger, raw.Phase, raw.Position);
            input.BeginFrame(FrameTime);
            EXPECT_EQ(TouchesOf(input), Touches(c.Frames[frame].Expected));
        }
    }
}

TEST(InputTouches, GivenDeltaIsReportedInsteadOfTheWorkedOutOne) {
    Input input;
    input.QueueTouch(1, Phase::Began, {100, 100});
    input.BeginFrame(FrameTime);
    // The given deltas add up to (4, 5), while the positions alone would give (20, 0), so the
    // result shows which of them was used.
    input.QueueTouch(1, Phase::Moved, {110, 100}, glm::vec2(3, 4));
    input.QueueTouch(1, Phase::Moved, {120, 100}, glm::vec2(1, 1));
    input.BeginFrame(FrameTime);
    EXPECT_EQ(TouchesOf(input), Touches({{1, Phase::Moved, {120, 100}, {4, 5}}}));
}

TEST(InputTouches, QueuedInputWaitsForTheNextFrame) {
    Input input;
    input.QueueTouch(1, Phase::Began, {1, 1});
    EXPECT_EQ(input.TouchCount(), 0);
    input.BeginFrame(FrameTime);
    // Queued while a frame is running; a script that reads the touch twice in one frame must get
    // the same answer both times.
    input.QueueTouch(1, Phase::Moved, {9, 9});
    EXPECT_EQ(input.GetTouch(0).Phase, Phase::Began) << "a frame's touches hold still while it runs";
    EXPECT_EQ(input.GetTouch(0).Position, glm::vec2(1, 1));
}

TEST(InputTouches, FingersBeyondTheCapacityAreDroppedWhole) {
    Input input;
    // Begins one finger more than fits. The last one to begin is the one dropped, and the earlier
    // fingers keep their indices.
    for (int finger = 1; finger <= Input::MaxTouches + 1; ++finger) input.QueueTouch(finger, Phase::Began, {1, 1});
    input.BeginFrame(FrameTime);
    ASSERT_EQ(input.TouchCount(), Input::MaxTouches);
    EXPECT_EQ(input.GetTouch(Input::MaxTouches - 1).FingerId, Input::MaxTouches);

    input.QueueTouch(Input::MaxTouches + 1, Phase::Moved, {5, 5});
    input.QueueTouch(1, Phase::Ended, {1, 1});
    // The first frame still lists finger 1 as Ended; the second removes it and so frees its place.
    input.BeginFrame(FrameTime);
    input.BeginFrame(FrameTime);
    EXPECT_EQ(input.TouchCount(), Input::MaxTouches - 1) << "the dropped finger's move did not make a touch";
    input.QueueTouch(Input::MaxTouches + 1, Phase::Began, {2, 2});
    input.BeginFrame(FrameTime);
    // The newcomer is found at the last index, because touches are listed in the order they began.
    EXPECT_EQ(input.GetTouch(Input::MaxTouches - 1).FingerId, Input::MaxTouches + 1) << "room again after an end";
}

TEST(InputTouches, AnIndexOutsideTheTouchesReadsAsNoFinger) {
    Input input;
    input.QueueTouch(1, Phase::Began, {1, 1});
    input.BeginFrame(FrameTime);
    // With one touch, index 1 is the first past the end. An index out of range yields finger -1
    // and Canceled, so a caller needs no check of its own to avoid a bad read.
    for (const int index : {-1, 1, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(input.GetTouch(index).FingerId, -1);
        EXPECT_EQ(input.GetTouch(index).Phase, Phase::Canceled);
    }
}

TEST(InputTouches, SteadyFramesMakeNoHeapAllocation) {
    if (!testing::IsCounting()) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    Input input;
    int ready = 0;
    // The subscription object is kept in a variable so that it lasts through both loops; the final
    // count of 340 is the 40 warm-up frames plus the 300 measured ones.
    const Subscription counting = input.FrameReady.Subscribe([&] { ++ready; });
    const auto busyFrame = [&](int i) {
        const float x = static_cast<float>(i % 50);
        // Every twentieth frame begins finger 1 again without an end, which takes the
        // cancel-and-hold-back path. Finger 2 begins, ends, and then sends ends that are ignored.
        // The measured frames thus include the queue's less common routes.
        input.QueueTouch(1, i % 20 == 0 ? Phase::Began : Phase::Moved, {x, 1});
        input.QueueTouch(2, i % 20 == 0 ? Phase::Began : Phase::Ended, {x, 2});
        input.QueueMouse(i % 3 != 0, {x, 3});
        if (i % 2 == 0)
            input.QueueKeyDown(Key::D);
        else
            input.QueueKeyUp(Key::D);
        input.BeginFrame(FrameTime);
    };
    // Warm-up: buffers may grow here. It covers two of the 20-frame rounds, so the repeated begin
    // has happened before counting starts.
    for (int i = 0; i < 40; ++i) busyFrame(i);

    const std::size_t before = testing::AllocationCount();
    for (int i = 0; i < 300; ++i) busyFrame(i);
    EXPECT_EQ(testing::AllocationCount() - before, 0u);
    EXPECT_EQ(ready, 340);
}

// A running scene on an 800 x 600 screen with one button at (100, 100, 200, 80); the input hands its touches to
// the engine's event system.
class MouseFixture : public ::testing::Test {
protected:
    MouseFixture() : _engine(Options()) {
        _engine.Scenes().Register("Ui", [](Scene&) {});
        Scene& scene = _engine.Scenes().LoadSceneNow("Ui");
        SceneObject& object = scene.CreateObject("Play");
        auto& rect = object.AddComponent<RectTransform>();
        // With anchors and pivot at zero, AnchoredPosition is the button's corner, so it covers
        // (100, 100) to (300, 180). The tests press inside it at (150, 120) and outside it at
        // (600, 400).
        rect.AnchorMin = rect.AnchorMax = rect.Pivot = {0.f, 0.f};
        rect.SizeDelta = {200, 80};
        rect.AnchoredPosition = {100, 100};
        object.AddComponent<Image>();
        _button = &object.AddComponent<Button>();
        _clicks = _button->OnClick.Subscribe([this] { ++_clickCount; });
        _engine.GetInput().ForwardPointersTo(&_engine.Events());
    }

    // Static because it is called in the constructor's initializer list, before the members exist.
    static EngineOptions Options() {
        EngineOptions options;
        options.ScreenWidth = 800;
        options.ScreenHeight = 600;
        return options;
    }

    Input& GetInput() { return _engine.GetInput(); }

    // Declared first, so it is destroyed last: the click subscription goes while the button it
    // belongs to is still there.
    Engine _engine;
    Button* _button = nullptr;
    Subscription _clicks;
    int _clickCount = 0;
};

TEST_F(MouseFixture, MousePressIsFingerZeroAndClicksTheButton) {
    GetInput().QueueMouse(true, {150, 120});
    _engine.Frame(FrameTime);
    EXPECT_EQ(TouchesOf(GetInput()), Touches({{0, Phase::Began, {150, 120}, {0, 0}}}));
    EXPECT_TRUE(_engine.Events().IsPointerOverUi(0)) << "the press reached the UI as pointer 0";
    EXPECT_EQ(_clickCount, 0);

    // The button is still down, so a second true is motion and not another press.
    GetInput().QueueMouse(true, {160, 125});
    _engine.Frame(FrameTime);
    EXPECT_EQ(TouchesOf(GetInput()), Touches({{0, Phase::Moved, {160, 125}, {10, 5}}}));

    _engine.Frame(FrameTime);
    EXPECT_EQ(GetInput().GetTouch(0).Phase, Phase::Stationary) << "a held button without motion";

    GetInput().QueueMouse(false, {160, 125});
    _engine.Frame(FrameTime);
    // The delta is zero because the release comes at the position the last motion left; the click
    // is counted on this release, not on the press.
    EXPECT_EQ(TouchesOf(GetInput()), Touches({{0, Phase::Ended, {160, 125}, {0, 0}}}));
    EXPECT_EQ(_clickCount, 1);

    _engine.Frame(FrameTime);
    EXPECT_EQ(GetInput().TouchCount(), 0);
}

TEST_F(MouseFixture, ClickWithinOneFrameStillPressesAndShowsBothPhases) {
    // The release is held back a frame as with a finger. The UI must get its up at that same time,
    // so the click is complete after the second frame.
    GetInput().QueueMouse(true, {150, 120});
    GetInput().QueueMouse(false, {150, 120});
    _engine.Frame(FrameTime);
    EXPECT_EQ(GetInput().GetTouch(0).Phase, Phase::Began);
    _engine.Frame(FrameTime);
    EXPECT_EQ(GetInput().GetTouch(0).Phase, Phase::Ended);
    EXPECT_EQ(_clickCount, 1) << "the UI's up came with the touch's end";
}

TEST_F(MouseFixture, PressOffTheButtonIsATouchWithoutAClick) {
    GetInput().QueueMouse(true, {600, 400});
    // Both states arrive before one frame. The UI has to see the press at (600, 400), where it
    // happened, and not at the position the touch has reached by the time the frame reads it;
    // otherwise the release over the button would count as a click.
    GetInput().QueueMouse(true, {150, 120});
    _engine.Frame(FrameTime);
    GetInput().QueueMouse(false, {150, 120});
    _engine.Frame(FrameTime);
    EXPECT_EQ(GetInput().GetTouch(0).Phase, Phase::Ended);
    EXPECT_EQ(_clickCount, 0) << "pressed outside, released over it";
}

TEST_F(MouseFixture, MotionWithTheButtonUpIsNoTouch) {
    // No button is down, so this is hovering: it moves pointer 0 for the UI but starts no touch
    // for the game.
    GetInput().QueueMouse(false, {150, 120});
    GetInput().QueueMouse(false, {160, 120});
    _engine.Frame(FrameTime);
    EXPECT_EQ(GetInput().TouchCount(), 0);
    EXPECT_TRUE(_engine.Events().IsPointerOverUi(0)) << "the UI's pointer still follows the mouse";
    EXPECT_EQ(_clickCount, 0);
}

TEST_F(MouseFixture, FingersReachTheUiUnderTheirOwnIds) {
    GetInput().QueueTouch(3, Phase::Began, {150, 120});
    _engine.Frame(FrameTime);
    EXPECT_TRUE(_engine.Events().IsPointerOverUi(3));
    EXPECT_FALSE(_engine.Events().IsPointerOverUi(0));
    GetInput().QueueTouch(3, Phase::Ended, {150, 120});
    _engine.Frame(FrameTime);
    EXPECT_EQ(_clickCount, 1);
}

TEST_F(MouseFixture, AnIgnoredEndDoesNotReachTheUi) {
    // Presses the UI directly, past Input, which therefore knows no finger 4. If the ignored end
    // were passed on all the same, it would complete this press and the click count would become
    // 1.
    _engine.Events().PointerDown(4, {150, 120});
    _engine.Frame(FrameTime);
    GetInput().QueueTouch(4, Phase::Ended, {150, 120});
    _engine.Frame(FrameTime);
    EXPECT_EQ(_clickCount, 0) << "finger 4 never began as a touch, so its end is not the UI's either";
}

TEST_F(MouseFixture, ACaptureEndsTheTouchesInProgressHidesTheRestAndLetsTheUiTakePresses) {
    GetInput().QueueTouch(1, Phase::Began, {600, 400});
    GetInput().QueueKeyDown(Key::W);
    _engine.Frame(FrameTime);
    // Queued before the capture but not yet read by a frame. The Canceled touch below still stands
    // at (600, 400) with no delta, so this move is not shown to the game.
    GetInput().QueueTouch(1, Phase::Moved, {610, 400});
    InputCapture capture = GetInput().Capture();
    _engine.Frame(FrameTime);
    EXPECT_TRUE(GetInput().IsCaptured());
    EXPECT_EQ(TouchesOf(GetInput()), Touches({{1, Phase::Canceled, {600, 400}, {0, 0}}}))
        << "the look or the stick following finger 1 lets go of it";
    EXPECT_FALSE(GetInput().GetKey(Key::W));
    EXPECT_EQ(GetInput().GetAxis("Vertical"), 0.f);

    // A new finger that begins and ends entirely under the capture: the game sees no touch from
    // it, yet the button gets its click.
    GetInput().QueueTouch(2, Phase::Began, {150, 120});
    _engine.Frame(FrameTime);
    GetInput().QueueTouch(2, Phase::Ended, {150, 120});
    _engine.Frame(FrameTime);
    EXPECT_EQ(GetInput().TouchCount(), 0) << "nothing of the game reads a touch while captured";
    EXPECT_EQ(_clickCount, 1) << "but the UI on top still takes the press";

    capture.Reset();
    // The delta of (10, 0) is measured from (610, 400), so the position of a hidden finger is
    // still followed during the capture. Measured from the last place the game saw, it would be
    // (20, 0), a jump for whatever follows the finger.
    GetInput().QueueTouch(1, Phase::Moved, {620, 400});
    _engine.Frame(FrameTime);
    EXPECT_FALSE(GetInput().IsCaptured());
    EXPECT_EQ(TouchesOf(GetInput()), Touches({{1, Phase::Moved, {620, 400}, {10, 0}}}))
        << "a finger held through the capture reads on, without a second Began";
    // W was pressed before the capture and has had no key-up since, so it reads as held again once
    // the capture is gone.
    EXPECT_TRUE(GetInput().GetKey(Key::W));
}

TEST(InputCapture, HoldsWhileAnyCaptureLivesAndHidesAScriptsAxes) {
    Input input;
    input.SetScriptAxes(0.f, 1.f);
    input.BeginFrame(FrameTime);
    ASSERT_EQ(input.GetAxis("Vertical"), 1.f);

    InputCapture first = input.Capture();
    // Captures add up: input stays hidden until the last one is released, whichever order they go
    // in.
    InputCapture second = input.Capture();
    input.BeginFrame(FrameTime);
    EXPECT_EQ(input.GetAxis("Vertical"), 0.f);
    EXPECT_EQ(input.GetAxisRaw("Vertical"), 0.f);

    first.Reset();
    input.BeginFrame(FrameTime);
    EXPECT_TRUE(input.IsCaptured()) << "the second capture still holds";

    // Moving hands the hold over and leaves the source empty, so the capture is released once and
    // not twice.
    InputCapture moved = std::move(second);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_TRUE(moved.IsHeld());
    // Assigning an empty capture releases the one held so far, just as Reset does.
    moved = InputCapture();
    input.BeginFrame(FrameTime);
    EXPECT_FALSE(input.IsCaptured());
    // The axes were set once, before the captures, and are not set again; a capture hides the
    // value without clearing it.
    EXPECT_EQ(input.GetAxis("Vertical"), 1.f) << "the script's hold comes back";
}

TEST(InputCapture, ACaptureThatOutlivesItsInputReleasesNothing) {
    // Declared outside the block so that it outlives the Input. It must notice that the input is
    // gone: IsHeld turns false, and a Reset after that has nothing to release.
    InputCapture capture;
    {
        Input input;
        capture = input.Capture();
        EXPECT_TRUE(capture.IsHeld());
    }
    EXPECT_FALSE(capture.IsHeld());
    capture.Reset();
}

}  // namespace
}  // namespace hush::engine
