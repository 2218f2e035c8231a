#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Event.h"
#include "engine/input/Key.h"
#include "engine/input/SmoothedAxis.h"
#include "engine/input/Touch.h"

namespace hush::engine {

class EventSystem;

// Holds the game's input away from it for as long as it lives: see Input::Capture. Move-only; dropping it (or
// resetting it) releases the hold, and one that outlives its Input does nothing.
class InputCapture {
public:
    InputCapture() = default;
    InputCapture(const InputCapture&) = delete;
    InputCapture& operator=(const InputCapture&) = delete;
    InputCapture(InputCapture&& other) noexcept : _count(std::move(other._count)) {}
    InputCapture& operator=(InputCapture&& other) noexcept {
        if (this != &other) {
            Reset();
            _count = std::move(other._count);
        }
        return *this;
    }
    ~InputCapture() { Reset(); }

    [[nodiscard]] bool IsHeld() const { return !_count.expired(); }
    void Reset() {
        if (const std::shared_ptr<int> count = std::exchange(_count, {}).lock()) --*count;
    }

private:
    friend class Input;
    explicit InputCapture(const std::shared_ptr<int>& count) : _count(count) { ++*count; }

    std::weak_ptr<int> _count;
};
// What the player plays a run with: nothing but a script (a headless run), a mouse and keyboard, or a touch screen
// (a phone, or a desktop run told to act as one). The game shows its phone controls on a touch screen and locks the
// cursor for the mouse look only with a mouse.
enum class PlayDevice { Script, MouseAndKeyboard, TouchScreen };

// Touches, keys and the two movement axes of one engine.
//
// Raw input is queued between frames, by the app's SDL layer or by a script, through the Queue... calls; the
// loop's BeginFrame, at the start of every frame, turns what was queued into this frame's state, which then
// holds still for the whole frame (every physics step, Update and GUI pass read the same touches and edges).
//
// Touches: a finger held without events reads Stationary in later frames; Ended and Canceled touches show for
// one frame and are gone in the next. Events of a finger that has not begun are dropped. Began and the end of a
// touch never share a frame: a tap queued whole between two frames begins in one frame and ends in the next.
// The mouse is finger 0 (MouseFingerId); real fingers take other ids.
//
// Every touch event BeginFrame takes is also handed to the UI's EventSystem, if one is connected, as a pointer
// of the same id (Began -> PointerDown, Moved -> PointerMove, Ended and Canceled -> PointerUp), in the order it
// came; BeginFrame runs just before the loop's EventSystem::ProcessPointers, so both see it in the same frame.
//
// Nothing here allocates in a steady state: touches live in a fixed array and the queues keep their capacity.
class Input {
public:
    static constexpr int MaxTouches = 16;
    static constexpr int MouseFingerId = 0;

    Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // --- Feeding (between frames) -------------------------------------------------------------------------------

    // One finger event at a screen point (pixels from the bottom-left). `delta` is the movement this event makes;
    // without it, the movement is worked out from the finger's previous position. A Stationary event only moves the
    // finger to `position`, like Moved. Events beyond MaxTouches fingers are dropped.
    void QueueTouch(int fingerId, TouchPhase phase, glm::vec2 position, std::optional<glm::vec2> delta = {});
    // A key went down or up. A repeat of a key already down (auto-repeat) changes nothing.
    void QueueKeyDown(Key key);
    void QueueKeyUp(Key key);
    // The mouse's left button and position: called for every button press, release and motion. While the button
    // is down the mouse is the touch with finger 0; a motion with the button up only moves the UI's pointer 0.
    void QueueMouse(bool buttonDown, glm::vec2 position);

    // The mouse moved by `delta` pixels (y up) while the cursor is locked to the window, so it has no position:
    // the motions queued before a frame add up to that frame's MouseDelta().
    void QueueMouseMotion(glm::vec2 delta) { _mouseMotion += delta; }

    // From the next frame on, "Horizontal" reads x and "Vertical" reads y, each clamped to [-1, 1], exactly as
    // given: a script's value is already the value it wants, so it is not eased (the dead zone still applies, and
    // a non-finite value reads as 0). The keys no longer move the axes until ClearScriptAxes.
    void SetScriptAxes(float x, float y);
    // From the next frame on, the keys drive the axes again, easing from the script's last values.
    void ClearScriptAxes();

    // A full-screen screen over the game (an advertisement) takes the input while it shows: from the next
    // BeginFrame on, and for as long as any capture lives, the game reads no touches, no keys and both axes at 0
    // (a script's axes included). Touches still reach the UI as pointers, where the capturing screen, drawn on top,
    // takes them. In the first frame of a capture every touch in progress reads as Canceled, so whatever follows a
    // finger (the look, the stick) lets go of it; a finger still down when the capture ends reads on from there,
    // without a Began.
    [[nodiscard]] InputCapture Capture() { return InputCapture(_captures); }
    // This frame's input is captured: fixed for the whole frame at BeginFrame.
    [[nodiscard]] bool IsCaptured() const { return _captured; }
    // Set by the app before the first frame; a script's input works with any of them.
    void SetPlayDevice(PlayDevice device) { _device = device; }
    [[nodiscard]] PlayDevice GetPlayDevice() const { return _device; }

    // Where touches go as UI pointers; null for none. The engine connects its own EventSystem.
    void ForwardPointersTo(EventSystem* events) { _pointers = events; }

    // --- The loop ----------------------------------------------------------------------------------------------

    // Called by the loop at the start of every frame, before any physics step and before the UI's pointer
    // processing. `unscaledSeconds`: the frame's real duration, which eases the axes.
    void BeginFrame(float unscaledSeconds);

    // Raised at the end of every BeginFrame, once this frame's input is in place: where controls that follow the
    // input every frame (the on-screen stick) update, ahead of every physics step of the frame.
    Sink<> FrameReady{_frameReady};

    // --- Reading (during a frame) ------------------------------------------------------------------------------

    [[nodiscard]] int TouchCount() const { return _captured ? _releasedCount : _touchCount; }
    // In the order the touches began. An index outside [0, TouchCount()) reads as a Canceled touch of finger -1.
    [[nodiscard]] Touch GetTouch(int index) const;
    [[nodiscard]] std::span<const Touch> Touches() const {
        return _captured ? std::span<const Touch>(_released.data(), std::size_t(_releasedCount))
                         : std::span<const Touch>(_touches.data(), std::size_t(_touchCount));
    }

    // True only in the frame the key went down (again only after it was released).
    [[nodiscard]] bool GetKeyDown(Key key) const { return !_captured && Flag(_wentDown, key); }
    [[nodiscard]] bool GetKey(Key key) const { return !_captured && Flag(_held, key); }
    // True only in the frame the key was released.
    [[nodiscard]] bool GetKeyUp(Key key) const { return !_captured && Flag(_wentUp, key); }

    // "Horizontal" (A/D, left/right arrows) or "Vertical" (S/W, down/up arrows), eased, in [-1, 1]; exactly 0 at
    // rest. Any other name reads 0.
    [[nodiscard]] float GetAxis(std::string_view name) const;
    // The same without easing: -1, 0 or +1 from the keys (or the script's value).
    [[nodiscard]] float GetAxisRaw(std::string_view name) const;

    // Pixels the locked mouse moved since the previous frame (y up); (0, 0) while the cursor is free, and while the
    // input is captured.
    [[nodiscard]] glm::vec2 MouseDelta() const { return _captured ? glm::vec2(0.f) : _mouseDelta; }

private:
    Event<> _frameReady;
    enum class AxisId { Horizontal, Vertical };

    struct QueuedTouch {
        int FingerId;
        TouchPhase Phase;
        glm::vec2 Position;
        glm::vec2 Delta;
        bool HasDelta;
        // A mouse motion with the button up: a UI pointer move only, no touch.
        bool HoverOnly;
    };

    struct QueuedKey {
        Key Which;
        bool Down;
    };

    using KeyFlags = std::array<bool, KeyCount>;

    [[nodiscard]] static bool Flag(const KeyFlags& flags, Key key);
    [[nodiscard]] static std::optional<AxisId> ParseAxis(std::string_view name);

    void ApplyKeys();
    void ApplyCapture();
    void ApplyTouches();
    void ApplyTouch(const QueuedTouch& event);
    void AdvanceAxes(float seconds);
    [[nodiscard]] int KeyDirection(Key negative, Key negativeAlt, Key positive, Key positiveAlt) const;

    [[nodiscard]] Touch* FindTouch(int fingerId);
    [[nodiscard]] bool HasDeferred(int fingerId) const;
    void DropFinishedTouches();
    void Forward(TouchPhase phase, int fingerId, glm::vec2 position);

    std::array<Touch, MaxTouches> _touches{};
    int _touchCount = 0;
    std::vector<QueuedTouch> _touchQueue;
    // Events that belong to a later frame than the one being read (the end of a touch that began in it, and what
    // follows), applied first in the next BeginFrame.
    std::vector<QueuedTouch> _deferred;
    std::vector<QueuedTouch> _applying;

    std::vector<QueuedKey> _keyQueue;
    std::vector<QueuedKey> _applyingKeys;
    KeyFlags _held{};
    KeyFlags _wentDown{};
    KeyFlags _wentUp{};

    SmoothedAxis _horizontal;
    SmoothedAxis _vertical;
    glm::vec2 _raw{0.f};
    bool _scriptAxesActive = false;
    bool _scriptAxesChanged = false;
    bool _scriptAxesPendingActive = false;
    glm::vec2 _scriptAxesPending{0.f};

    // Live captures, counted by their InputCapture values.
    std::shared_ptr<int> _captures = std::make_shared<int>(0);
    bool _captured = false;
    // What the game reads while captured: in the capture's first frame the touches it took, as Canceled.
    std::array<Touch, MaxTouches> _released{};
    int _releasedCount = 0;

    // The button as queued so far (not as this frame reads it).
    bool _mouseDown = false;
    glm::vec2 _mouseMotion{0.f};
    glm::vec2 _mouseDelta{0.f};
    PlayDevice _device = PlayDevice::Script;
    EventSystem* _pointers = nullptr;
};

}  // namespace hush::engine
