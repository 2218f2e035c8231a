/*
 * Turns raw touches into a walking direction in two stages. On every FrameReady, Update() either
 * follows the finger it has captured or looks for a new one, and leaves the result in _fingerId,
 * _centre and _fingerDirection. Direction() then chooses between that result and the script's
 * vector, and applies the capture and dead-zone rules as it is read.
 */
#include "platform/joystick/OnScreenJoystick.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"

namespace hush::platform {

namespace {

// Shortened to length 1 if longer; a non-finite vector becomes (0, 0).
glm::vec2 ClampToUnit(glm::vec2 v) {
    // Also covers a radius of 0, where the caller's division gives infinities or NaN.
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return glm::vec2(0.f);
    const float length = glm::length(v);
    return length > 1.f ? v / length : v;
}

}  // namespace

OnScreenJoystick::OnScreenJoystick(engine::Input& input, const engine::Screen& screen)
    : _input(input), _screen(screen), _frameReady(input.FrameReady.Subscribe([this] { Update(); })) {}

OnScreenJoystick::OnScreenJoystick(engine::Engine& engine) : OnScreenJoystick(engine.GetInput(), engine.GetScreen()) {}

glm::vec2 OnScreenJoystick::Direction() const {
    // Tested on reading and not in Update(), so the finger is still tracked during a capture and
    // the script's vector is left as it was.
    if (_input.IsCaptured()) return glm::vec2(0.f);
    const glm::vec2 direction = _scripted ? _scriptDirection : _fingerDirection;
    return glm::length(direction) < DeadZone ? glm::vec2(0.f) : direction;
}

void OnScreenJoystick::SetScriptDirection(float x, float y) {
    _scriptDirection = ClampToUnit({x, y});
    // Decided after clamping, so a NaN lets go too. A short vector such as (0.05, 0) still holds
    // the stick: it reads as (0, 0) and hides the finger.
    _scripted = _scriptDirection != glm::vec2(0.f);
}

float OnScreenJoystick::Radius() const {
    return RadiusShare * static_cast<float>(std::min(_screen.Width(), _screen.Height()));
}

void OnScreenJoystick::Update() {
    if (_fingerId >= 0) {
        const auto touches = _input.Touches();
        const auto held = std::find_if(touches.begin(), touches.end(),
                                       [this](const engine::Touch& touch) { return touch.FingerId == _fingerId; });
        // A finger that is gone without an end (the input was reset) lets go as well.
        if (held == touches.end() || held->Phase == engine::TouchPhase::Ended ||
            held->Phase == engine::TouchPhase::Canceled) {
            Release();
        } else {
            // With a radius of 108 px, a drag of 54 px gives length 0.5 and one of 216 px gives 1.
            _fingerDirection = ClampToUnit((held->Position - _centre) / Radius());
        }
    }
    // Tested again because Release() may just have run: a touch that began in this same frame can
    // then take the stick at once.
    if (_fingerId >= 0) return;
    const float half = static_cast<float>(_screen.Width()) * 0.5f;
    for (const engine::Touch& touch : _input.Touches()) {
        if (touch.Phase == engine::TouchPhase::Began && touch.Position.x <= half) {
            _fingerId = touch.FingerId;
            _centre = touch.Position;
            _fingerDirection = glm::vec2(0.f);
            return;
        }
    }
}

void OnScreenJoystick::Release() {
    _fingerId = -1;
    _fingerDirection = glm::vec2(0.f);
}

}  // namespace hush::platform
