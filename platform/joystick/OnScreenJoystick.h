#pragma once

#include <glm/vec2.hpp>

#include "engine/Container.h"
#include "engine/Event.h"
#include "platform/joystick/IJoystick.h"

namespace hush::engine {
class Engine;
class Input;
class Screen;
}  // namespace hush::engine

namespace hush::platform {

// The phone's on-screen stick. It floats: a finger (or the mouse, finger 0) that begins on the left half of the
// screen (x <= width / 2) puts the stick's centre where it touched; dragging moves the handle up to Radius() pixels
// from there, and beyond that the handle stays on the rim in the drag's direction. Ending or cancelling that
// touch releases the stick. While one finger holds it, other touches are ignored; touches that begin on the right
// half never reach it (they are the camera look's).
//
// Direction() is the handle's offset over the radius: length at most 1, and exactly (0, 0) while its length is
// below DeadZone (a tenth of the radius), so a resting thumb does not walk. Above the dead zone the value is not
// rescaled: a drag to half the radius reads 0.5.
//
// A script may hold the stick instead (SetScriptDirection); its direction wins over any finger until it sets
// (0, 0), which lets go. While the input is captured (an advertisement over the game) it reads (0, 0), a
// script's direction included; the script's hold comes back when the capture ends.
//
// It follows the input by itself: it updates at the end of every Input::BeginFrame, ahead of the frame's physics
// steps, so a physics step reads the touches of its own frame.
class OnScreenJoystick final : public IJoystick {
public:
    using Interfaces = engine::Implements<IJoystick>;

    static constexpr float DeadZone = 0.1f;
    // The radius as a share of the screen's shorter side: 108 px on a 1280 x 720 screen.
    static constexpr float RadiusShare = 0.15f;

    OnScreenJoystick(engine::Input& input, const engine::Screen& screen);
    // The engine's own input and screen; the constructor the container uses.
    explicit OnScreenJoystick(engine::Engine& engine);
    // Its per-frame update is bound to this address.
    OnScreenJoystick(const OnScreenJoystick&) = delete;
    OnScreenJoystick& operator=(const OnScreenJoystick&) = delete;

    [[nodiscard]] glm::vec2 Direction() const override;

    // The stick's direction from now on, clamped to length 1; (0, 0) or a non-finite value lets go.
    void SetScriptDirection(float x, float y);

    // For drawing: whether a finger holds it, where that finger put the centre, and the handle's position.
    [[nodiscard]] bool IsHeld() const { return _fingerId >= 0; }
    [[nodiscard]] int FingerId() const { return _fingerId; }
    [[nodiscard]] glm::vec2 Centre() const { return _centre; }
    [[nodiscard]] glm::vec2 HandlePosition() const { return _centre + _fingerDirection * Radius(); }
    // In pixels, for the screen's current size.
    [[nodiscard]] float Radius() const;

private:
    void Update();
    void Release();

    const engine::Input& _input;
    const engine::Screen& _screen;
    engine::Subscription _frameReady;
    int _fingerId = -1;
    glm::vec2 _centre{0.f};
    // The finger's offset over the radius, clamped to length 1, before the dead zone.
    glm::vec2 _fingerDirection{0.f};
    bool _scripted = false;
    glm::vec2 _scriptDirection{0.f};
};

}  // namespace hush::platform
