/*
 * Pushes hand-made SDL events into the real queue, lets Window::PumpEvents turn them into changes
 * of Input, Screen and Microphone, and checks what a reader of those would see. The input tests
 * keep one order: push, pump, begin a frame, then read, since presses, releases and deltas are
 * told per frame. The device test pumps without beginning a frame, because what it checks has to
 * happen inside the pump itself.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/Cursor.h"
#include "engine/DebugLog.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/microphone/Microphone.h"
#include "engine/microphone/MicrophoneBackends.h"
#include "engine/microphone/SimulatedDevices.h"
#include "engine/window/Window.h"
#include "tests/support/TestWindow.h"

namespace hush::engine {
namespace {

// The two sides differ, so a flip that took the width for the height would give wrong positions in
// the tests below.
constexpr int Width = 320;
constexpr int Height = 200;

// A window on a display of the test's own; SDL events are pushed into its queue as the system would deliver them,
// and read back through the input layer a frame later.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        _window = _testWindow.Open();
        ASSERT_NE(_window, nullptr);
        // Whatever the display sent on opening (exposure, focus) is not the test's.
        (void)_window->PumpEvents(_input, _screen);
        _input.BeginFrame(1.f / 60.f);
    }

    // Pumps what was pushed and begins a frame with it; false once the window was closed.
    bool NextFrame() {
        const bool open = _window->PumpEvents(_input, _screen);
        // The frame begins even when the pump reported a close; the result was taken before it.
        _input.BeginFrame(1.f / 60.f);
        return open;
    }

    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error. SDL copies the event, so the callers' locals may go. A failed assertion
    // leaves only this helper, not the test that called it.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void Key(SDL_Keycode key, bool down, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        // Only the keycode is filled in; the scancode stays zero.
        event.key.keysym.sym = key;
        event.key.repeat = repeat ? 1 : 0;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        Push(event);
    }
    // Coordinates are SDL's: pixels from the top left, y down. dx and dy count for motion only,
    // and any other type is sent as the left button.
    static void Mouse(Uint32 type, int x, int y, int dx = 0, int dy = 0) {
        SDL_Event event{};
        event.type = type;
        // SDL_Event is a union, so the member written has to match the type.
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
            event.motion.xrel = dx;
            event.motion.yrel = dy;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        Push(event);
    }
    // Positions are fractions of the window from 0 to 1, y down, as SDL reports touches.
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        Push(event);
    }
    // Gives nullptr when no touch has this id in the current frame. Look it up again after each
    // NextFrame rather than keeping the pointer.
    [[nodiscard]] const Touch* FindTouch(int finger) const {
        for (const Touch& touch : _input.Touches()) {
            if (touch.FingerId == finger) return &touch;
        }
        return nullptr;
    }

    // Declared before _window, so the window it opened is destroyed first.
    testing::TestWindow _testWindow{Width, Height};
    std::unique_ptr<Window> _window;
    Input _input;
    Screen _screen{Width, Height};
};

TEST_F(WindowTest, KeysGoDownOnceAndUpAgainWhateverTheirRepeats) {
    Key(SDLK_w, true);
    Key(SDLK_LCTRL, true);
    ASSERT_TRUE(NextFrame());
    EXPECT_TRUE(_input.GetKeyDown(Key::W));
    EXPECT_TRUE(_input.GetKeyDown(Key::LeftControl));
    Key(SDLK_w, true, /*repeat=*/true);
    ASSERT_TRUE(NextFrame());
    EXPECT_FALSE(_input.GetKeyDown(Key::W)) << "a held key's repeat is no new press";
    EXPECT_TRUE(_input.GetKey(Key::W));
    EXPECT_GT(_input.GetAxis("Vertical"), 0.f) << "W walks forward";
    Key(SDLK_w, false);
    ASSERT_TRUE(NextFrame());
    EXPECT_TRUE(_input.GetKeyUp(Key::W));
}

TEST_F(WindowTest, LosingTheFocusLetsGoOfWhatWasHeld) {
    Key(SDLK_d, true);
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    ASSERT_TRUE(NextFrame());
    // No key or button release is pushed, so both endings checked below can only come from the
    // lost focus.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(event);
    ASSERT_TRUE(NextFrame());
    EXPECT_TRUE(_input.GetKeyUp(Key::D));
    ASSERT_NE(FindTouch(Input::MouseFingerId), nullptr);
    EXPECT_EQ(FindTouch(Input::MouseFingerId)->Phase, TouchPhase::Ended);
}

TEST_F(WindowTest, TheFreeMouseIsFingerZeroFlippedToTheBottomLeft) {
    Mouse(SDL_MOUSEBUTTONDOWN, 40, 30);
    ASSERT_TRUE(NextFrame());
    const Touch* touch = FindTouch(Input::MouseFingerId);
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(touch->Phase, TouchPhase::Began);
    // 30 from the top of a window 200 high is 170 from the bottom.
    EXPECT_EQ(touch->Position, glm::vec2(40.f, Height - 30.f));
    Mouse(SDL_MOUSEMOTION, 50, 20);
    ASSERT_TRUE(NextFrame());
    // The motion was pushed with zero relative movement, so this delta comes from the positions: x
    // 40 to 50, flipped y 170 to 180.
    EXPECT_EQ(FindTouch(Input::MouseFingerId)->DeltaPosition, glm::vec2(10.f, 10.f));
    Mouse(SDL_MOUSEBUTTONUP, 50, 20);
    ASSERT_TRUE(NextFrame());
    EXPECT_EQ(FindTouch(Input::MouseFingerId)->Phase, TouchPhase::Ended);
}

TEST_F(WindowTest, TheLockedMouseOnlyMovesAndItsPressEndsWhereItWas) {
    Mouse(SDL_MOUSEBUTTONDOWN, 40, 30);
    ASSERT_TRUE(NextFrame());
    Cursor cursor;
    cursor.SetLocked(true);
    // The lock comes after a frame in which the press had begun, so there is a touch for it to
    // end.
    _window->ApplyCursor(cursor, _input);
    Mouse(SDL_MOUSEMOTION, 0, 0, 7, 3);
    Mouse(SDL_MOUSEMOTION, 0, 0, 1, 1);
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    ASSERT_TRUE(NextFrame());
    // 7 + 1 across and 3 + 1 down, the latter negated to point up.
    EXPECT_EQ(_input.MouseDelta(), glm::vec2(8.f, -4.f)) << "the frame's motions add up, y up";
    ASSERT_NE(FindTouch(Input::MouseFingerId), nullptr);
    EXPECT_EQ(FindTouch(Input::MouseFingerId)->Phase, TouchPhase::Ended) << "the press going on ended at the lock";
    // An empty frame: the ended touch is dropped and the motion starts again from zero.
    ASSERT_TRUE(NextFrame());
    EXPECT_EQ(FindTouch(Input::MouseFingerId), nullptr) << "a locked cursor's click presses nothing";
    EXPECT_EQ(_input.MouseDelta(), glm::vec2(0.f));
}

TEST_F(WindowTest, ATouchScreensFingersAreFingersFromOneUp) {
    Finger(SDL_FINGERDOWN, 555, 0.5f, 0.25f);
    Finger(SDL_FINGERDOWN, 777, 0.1f, 0.9f);
    ASSERT_TRUE(NextFrame());
    ASSERT_NE(FindTouch(1), nullptr);
    // Fractions (0.5, 0.25) become (160, 150): y is flipped to 0.75 and then scaled by 200.
    EXPECT_EQ(FindTouch(1)->Position, glm::vec2(Width * 0.5f, Height * 0.75f));
    ASSERT_NE(FindTouch(2), nullptr);
    Finger(SDL_FINGERUP, 555, 0.5f, 0.25f);
    ASSERT_TRUE(NextFrame());
    EXPECT_EQ(FindTouch(1)->Phase, TouchPhase::Ended);
    // The lifted finger had its Ended frame first; SDL's new id 888 then takes number 1, while 777
    // keeps number 2 throughout.
    Finger(SDL_FINGERDOWN, 888, 0.9f, 0.5f);
    ASSERT_TRUE(NextFrame());
    ASSERT_NE(FindTouch(1), nullptr) << "a lifted finger's id is free for the next";
    EXPECT_EQ(FindTouch(1)->Phase, TouchPhase::Began);
    EXPECT_EQ(FindTouch(2)->Phase, TouchPhase::Stationary);
}

TEST_F(WindowTest, ANewSizeReachesTheScreenAndClosingEndsTheRun) {
    // Finds the window through the current GL context, so that context has to be current on this
    // thread.
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 400, 300);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // The pushed event's own size fields are zero, so the 400 expected below cannot have come from
    // it.
    Push(event);
    ASSERT_TRUE(NextFrame());
    EXPECT_EQ(_screen.Width(), _window->DrawableSize().x);
    EXPECT_EQ(_screen.Height(), _window->DrawableSize().y);
    EXPECT_EQ(_screen.Width(), 400);

    event = {};
    event.type = SDL_QUIT;
    Push(event);
    EXPECT_FALSE(NextFrame());
}

TEST_F(WindowTest, SdlsReportOfARecordingDeviceRemovedEndsItsRecordingInThatPass) {
    DebugLog log;
    Microphone microphone(log);
    microphone.SetBackend(MakeMicrophoneBackend("synth:0.1@0", log, {"USB headset"}));
    std::vector<std::string> heard;
    // The lambdas hold heard by reference; it is declared before both subscriptions and so
    // outlives them. The device name is copied into a string, as a view need not last beyond the
    // call.
    const Subscription lost = microphone.RecordingLost.Subscribe(
        [&heard](std::string_view device, RecordingLoss) { heard.push_back("lost " + std::string(device)); });
    const Subscription changed = microphone.DevicesChanged.Subscribe([&heard] { heard.push_back("devices"); });
    (void)microphone.Start("USB headset", true, 1, 44100);
    // The device goes; nothing but SDL's event tells the microphone here (no frame polls it).
    microphone.Backend().Faults()->Inject(MicrophoneFault::Unplug, "USB headset");

    SDL_Event playback{};
    playback.type = SDL_AUDIODEVICEREMOVED;
    playback.adevice.iscapture = 0;
    Push(playback);
    // Pumped directly, since NextFrame passes no microphone. The device is already gone here, yet
    // the recording still counts as running: a playback event does not make the microphone look.
    ASSERT_TRUE(_window->PumpEvents(_input, _screen, &microphone));
    EXPECT_TRUE(heard.empty()) << "a playback device is the sound output's to notice";
    EXPECT_TRUE(microphone.IsRecording("USB headset"));

    SDL_Event capture{};
    capture.type = SDL_AUDIODEVICEREMOVED;
    // Only this flag differs from the event before. The event names no device, so the name
    // reported below comes from the microphone's side.
    capture.adevice.iscapture = 1;
    Push(capture);
    ASSERT_TRUE(_window->PumpEvents(_input, _screen, &microphone));
    // The order matters too: the loss is told before the change of the device list, each once.
    EXPECT_EQ(heard, (std::vector<std::string>{"lost USB headset", "devices"}));
    EXPECT_FALSE(microphone.IsRecording("USB headset"));
}

}  // namespace
}  // namespace hush::engine
