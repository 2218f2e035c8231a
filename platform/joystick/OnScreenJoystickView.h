#pragma once

#include "engine/Container.h"
#include "engine/Event.h"
#include "engine/Handle.h"

namespace hush::engine {
class Engine;
class RectTransform;
class SceneObject;
}  // namespace hush::engine

namespace hush::platform {

class OnScreenJoystick;

// The on-screen stick as a player on a touch screen sees it: a ring where the thumb put the stick's centre and a knob
// under the thumb; while no finger holds it, a faint ring on the left half shows where to put one. It is made of UI
// objects in whatever scene is loaded ("OnScreenJoystick" with "Base" and "Knob"), above the game's UI and below the
// platform's own screens, that take no presses. Played with a mouse and keyboard, or by a script alone, it shows
// nothing.
class OnScreenJoystickView {
public:
    static constexpr int SortOrder = 31000;

    using Inject = engine::Constructor<engine::Engine&, OnScreenJoystick&>;

    OnScreenJoystickView(engine::Engine& engine, OnScreenJoystick& stick);
    // Its per-frame update is bound to this address.
    OnScreenJoystickView(const OnScreenJoystickView&) = delete;
    OnScreenJoystickView& operator=(const OnScreenJoystickView&) = delete;

private:
    void Update();
    void Build();

    engine::Engine& _engine;
    OnScreenJoystick& _stick;
    engine::Handle<engine::SceneObject> _root;
    engine::Handle<engine::RectTransform> _base;
    engine::Handle<engine::RectTransform> _knob;
    engine::Subscription _frameReady;
};

}  // namespace hush::platform
