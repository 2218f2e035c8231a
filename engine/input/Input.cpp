#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/EventSystem.h"

namespace hush::engine {

namespace {

// Room for a few seconds of heavy input between two frames before a queue grows.
constexpr std::size_t QueueCapacity = 256;

bool IsFinal(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

float ScriptAxisValue(float value) { return std::isfinite(value) ? std::clamp(value, -1.f, 1.f) : 0.f; }

}  // namespace

Input::Input() {
    _touchQueue.reserve(QueueCapacity);
    _deferred.reserve(QueueCapacity);
    _applying.reserve(QueueCapacity);
    _keyQueue.reserve(QueueCapacity);
    _applyingKeys.reserve(QueueCapacity);
}

void Input::QueueTouch(int fingerId, TouchPhase phase, glm::vec2 position, std::optional<glm::vec2> delta) {
    _touchQueue.push_back({fingerId, phase, position, delta.value_or(glm::vec2(0.f)), delta.has_value(), false});
}

void Input::QueueKeyDown(Key key) { _keyQueue.push_back({key, true}); }

void Input::QueueKeyUp(Key key) { _keyQueue.push_back({key, false}); }

void Input::QueueMouse(bool buttonDown, glm::vec2 position) {
    if (buttonDown) {
        QueueTouch(MouseFingerId, _mouseDown ? TouchPhase::Moved : TouchPhase::Began, position);
    } else if (_mouseDown) {
        QueueTouch(MouseFingerId, TouchPhase::Ended, position);
    } else {
        _touchQueue.push_back({MouseFingerId, TouchPhase::Moved, position, glm::vec2(0.f), false, true});
    }
    _mouseDown = buttonDown;
}

void Input::SetScriptAxes(float x, float y) {
    _scriptAxesChanged = true;
    _scriptAxesPendingActive = true;
    _scriptAxesPending = {ScriptAxisValue(x), ScriptAxisValue(y)};
}

void Input::ClearScriptAxes() {
    _scriptAxesChanged = true;
    _scriptAxesPendingActive = false;
}

void Input::BeginFrame(float unscaledSeconds) {
    _mouseDelta = _mouseMotion;
    _mouseMotion = glm::vec2(0.f);
    ApplyKeys();
    ApplyCapture();
    ApplyTouches();
    // A NaN or negative frame time would stall or reverse the easing.
    AdvanceAxes(unscaledSeconds > 0.f ? unscaledSeconds : 0.f);
    _frameReady.Raise();
}

Touch Input::GetTouch(int index) const {
    const std::span<const Touch> touches = Touches();
    if (index < 0 || index >= static_cast<int>(touches.size())) return Touch{};
    return touches[std::size_t(index)];
}

float Input::GetAxis(std::string_view name) const {
    const std::optional<AxisId> axis = ParseAxis(name);
    if (!axis || _captured) return 0.f;
    return *axis == AxisId::Horizontal ? _horizontal.Read() : _vertical.Read();
}

float Input::GetAxisRaw(std::string_view name) const {
    const std::optional<AxisId> axis = ParseAxis(name);
    if (!axis || _captured) return 0.f;
    return *axis == AxisId::Horizontal ? _raw.x : _raw.y;
}

bool Input::Flag(const KeyFlags& flags, Key key) {
    const auto index = static_cast<std::size_t>(key);
    return index < flags.size() && flags[index];
}

std::optional<Input::AxisId> Input::ParseAxis(std::string_view name) {
    if (name == "Horizontal") return AxisId::Horizontal;
    if (name == "Vertical") return AxisId::Vertical;
    return std::nullopt;
}

void Input::ApplyKeys() {
    _wentDown.fill(false);
    _wentUp.fill(false);
    _applyingKeys.swap(_keyQueue);
    for (const QueuedKey& event : _applyingKeys) {
        const auto index = static_cast<std::size_t>(event.Which);
        if (index >= KeyCount) continue;
        if (event.Down && !_held[index]) {
            _held[index] = true;
            _wentDown[index] = true;
        } else if (!event.Down && _held[index]) {
            _held[index] = false;
            _wentUp[index] = true;
        }
    }
    _applyingKeys.clear();
}

// Before this frame's touch events: the touches a new capture takes away are the ones in progress until now.
void Input::ApplyCapture() {
    const bool captured = *_captures > 0;
    _releasedCount = 0;
    if (captured && !_captured) {
        for (int i = 0; i < _touchCount; ++i) {
            const Touch& touch = _touches[std::size_t(i)];
            if (IsFinal(touch.Phase)) continue;
            _released[std::size_t(_releasedCount++)] = {touch.FingerId, TouchPhase::Canceled, touch.Position, {}};
        }
    }
    _captured = captured;
}

void Input::ApplyTouches() {
    DropFinishedTouches();
    for (int i = 0; i < _touchCount; ++i) {
        _touches[std::size_t(i)].Phase = TouchPhase::Stationary;
        _touches[std::size_t(i)].DeltaPosition = glm::vec2(0.f);
    }
    // What was held back from the last frame comes before what arrived since.
    _applying.clear();
    _applying.swap(_deferred);
    _applying.insert(_applying.end(), _touchQueue.begin(), _touchQueue.end());
    _touchQueue.clear();
    for (const QueuedTouch& event : _applying) ApplyTouch(event);
    _applying.clear();
}

// Each finger gets at most one phase change per frame; whatever would need a second one (an end right after the
// begin, a begin after a lost end) waits, with everything after it for that finger, for the next frame.
void Input::ApplyTouch(const QueuedTouch& event) {
    if (event.HoverOnly) {
        if (_pointers) _pointers->PointerMove(event.FingerId, event.Position);
        return;
    }
    if (HasDeferred(event.FingerId)) {
        _deferred.push_back(event);
        return;
    }
    Touch* touch = FindTouch(event.FingerId);
    switch (event.Phase) {
        case TouchPhase::Began:
            if (!touch) {
                if (_touchCount == MaxTouches) return;
                _touches[std::size_t(_touchCount++)] = {event.FingerId, TouchPhase::Began, event.Position, {}};
                Forward(TouchPhase::Began, event.FingerId, event.Position);
                return;
            }
            // A finger that begins again without having ended lost its end: that touch is canceled now. The UI
            // needs no up for it: its next down for the pointer ends the old press without a click.
            if (!IsFinal(touch->Phase) && touch->Phase != TouchPhase::Began) touch->Phase = TouchPhase::Canceled;
            _deferred.push_back(event);
            return;

        case TouchPhase::Moved:
        case TouchPhase::Stationary: {
            if (!touch || IsFinal(touch->Phase)) return;
            const glm::vec2 moved = event.HasDelta ? event.Delta : event.Position - touch->Position;
            touch->Position = event.Position;
            // The frame a touch begins in reports where it is now, but no movement.
            if (touch->Phase != TouchPhase::Began) {
                touch->DeltaPosition += moved;
                // Moved only if the frame's movement adds up to something: there and back again is stationary.
                touch->Phase = touch->DeltaPosition != glm::vec2(0.f) ? TouchPhase::Moved : TouchPhase::Stationary;
            }
            Forward(TouchPhase::Moved, event.FingerId, event.Position);
            return;
        }

        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (!touch || IsFinal(touch->Phase)) return;
            if (touch->Phase == TouchPhase::Began) {
                _deferred.push_back(event);
                return;
            }
            touch->DeltaPosition += event.HasDelta ? event.Delta : event.Position - touch->Position;
            touch->Position = event.Position;
            touch->Phase = event.Phase;
            Forward(event.Phase, event.FingerId, event.Position);
            return;
    }
}

Touch* Input::FindTouch(int fingerId) {
    for (int i = 0; i < _touchCount; ++i) {
        if (_touches[std::size_t(i)].FingerId == fingerId) return &_touches[std::size_t(i)];
    }
    return nullptr;
}

bool Input::HasDeferred(int fingerId) const {
    return std::any_of(_deferred.begin(), _deferred.end(),
                       [fingerId](const QueuedTouch& event) { return event.FingerId == fingerId && !event.HoverOnly; });
}

void Input::DropFinishedTouches() {
    const auto end = std::remove_if(_touches.begin(), _touches.begin() + _touchCount,
                                    [](const Touch& touch) { return IsFinal(touch.Phase); });
    _touchCount = static_cast<int>(end - _touches.begin());
}

void Input::Forward(TouchPhase phase, int fingerId, glm::vec2 position) {
    if (!_pointers) return;
    switch (phase) {
        case TouchPhase::Began: _pointers->PointerDown(fingerId, position); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: _pointers->PointerMove(fingerId, position); break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled: _pointers->PointerUp(fingerId, position); break;
    }
}

void Input::AdvanceAxes(float seconds) {
    if (_scriptAxesChanged) {
        _scriptAxesChanged = false;
        _scriptAxesActive = _scriptAxesPendingActive;
    }
    if (_scriptAxesActive) {
        // Held in the eased values too, so that handing back to the keys eases out from here.
        _horizontal.Value = _scriptAxesPending.x;
        _vertical.Value = _scriptAxesPending.y;
        _raw = _scriptAxesPending;
        return;
    }
    const int x = KeyDirection(Key::A, Key::LeftArrow, Key::D, Key::RightArrow);
    const int y = KeyDirection(Key::S, Key::DownArrow, Key::W, Key::UpArrow);
    _horizontal.Advance(x, seconds);
    _vertical.Advance(y, seconds);
    _raw = {static_cast<float>(x), static_cast<float>(y)};
}

int Input::KeyDirection(Key negative, Key negativeAlt, Key positive, Key positiveAlt) const {
    const bool toNegative = GetKey(negative) || GetKey(negativeAlt);
    const bool toPositive = GetKey(positive) || GetKey(positiveAlt);
    return (toPositive ? 1 : 0) - (toNegative ? 1 : 0);
}

}  // namespace hush::engine
