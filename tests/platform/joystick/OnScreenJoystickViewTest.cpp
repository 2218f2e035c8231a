/*
 * Plays touches through a whole engine and checks where the view puts the stick's ring and knob in
 * the active scene. The fixture loads an empty scene after the view exists, and the view adds its
 * objects to it; tests find them by path and compare their screen centres.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "platform/joystick/OnScreenJoystick.h"
#include "platform/joystick/OnScreenJoystickView.h"

namespace hush::platform {
namespace {

using engine::TouchPhase;

// An 800 x 600 screen (the stick's radius is 90 px) played by touch, with an empty scene loaded.
class JoystickView : public ::testing::Test {
protected:
    // Runs after the members are built, so the stick and the view are already there when the size
    // is set and the scene is loaded.
    JoystickView() {
        _engine.GetScreen().SetSize(800, 600);
        _engine.GetInput().SetPlayDevice(engine::PlayDevice::TouchScreen);
        _engine.Scenes().Register("Play", [](engine::Scene&) {});
        _engine.Scenes().LoadSceneNow("Play");
    }
    void Touch(TouchPhase phase, glm::vec2 position) {
        _engine.GetInput().QueueTouch(1, phase, position);
        _engine.Frame(1.f / 60.f);
    }
    // Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. A
    // missing object gives (-1, -1), so the caller's comparison fails instead of reading through
    // null.
    [[nodiscard]] glm::vec2 CentreOf(const char* path) const {
        const engine::SceneObject* object = _engine.ActiveScene()->FindByPath(path);
        EXPECT_NE(object, nullptr) << path;
        return object ? object->GetComponent<engine::RectTransform>()->ScreenRect().Center() : glm::vec2(-1.f);
    }

    engine::Engine _engine;
    OnScreenJoystick _stick{_engine};
    OnScreenJoystickView _view{_engine, _stick};
};

TEST_F(JoystickView, TheRingSitsWhereTheThumbPutItAndTheKnobUnderTheThumb) {
    _engine.Frame(1.f / 60.f);
    const glm::vec2 resting = CentreOf("OnScreenJoystick/Base");
    EXPECT_LT(resting.x, 400.f) << "waiting on the left half";
    EXPECT_EQ(CentreOf("OnScreenJoystick/Knob"), resting);

    Touch(TouchPhase::Began, {200.f, 250.f});
    EXPECT_EQ(CentreOf("OnScreenJoystick/Base"), glm::vec2(200.f, 250.f));
    // The ring is as wide as two radii of 90 px.
    EXPECT_EQ(
        _engine.ActiveScene()->FindByPath("OnScreenJoystick/Base")->GetComponent<engine::RectTransform>()->Width(),
        180.f);
    Touch(TouchPhase::Moved, {250.f, 250.f});
    EXPECT_EQ(CentreOf("OnScreenJoystick/Knob"), glm::vec2(250.f, 250.f));
    Touch(TouchPhase::Moved, {500.f, 250.f});
    // The finger is 300 px from the centre, but the knob stops one radius away: 200 + 90 = 290.
    EXPECT_EQ(CentreOf("OnScreenJoystick/Knob"), glm::vec2(290.f, 250.f)) << "the knob stays on the rim";
    EXPECT_FALSE(
        _engine.ActiveScene()->FindByPath("OnScreenJoystick/Knob")->GetComponent<engine::Image>()->RaycastTarget)
        << "the stick takes no presses from the UI";
    Touch(TouchPhase::Ended, {500.f, 250.f});
    _engine.Frame(1.f / 60.f);
    EXPECT_EQ(CentreOf("OnScreenJoystick/Base"), resting);
}

TEST_F(JoystickView, EachSceneGetsItsOwnAndAMouseShowsNone) {
    _engine.Frame(1.f / 60.f);
    _engine.Scenes().LoadSceneNow("Play");
    // A view that built its objects just once would leave this newly loaded scene without a stick.
    _engine.Frame(1.f / 60.f);
    EXPECT_NE(_engine.ActiveScene()->Find("OnScreenJoystick"), nullptr);

    _engine.GetInput().SetPlayDevice(engine::PlayDevice::MouseAndKeyboard);
    // The scene is loaded again after the device changes, so the view decides afresh for it.
    _engine.Scenes().LoadSceneNow("Play");
    _engine.Frame(1.f / 60.f);
    EXPECT_EQ(_engine.ActiveScene()->Find("OnScreenJoystick", true), nullptr);
}

}  // namespace
}  // namespace hush::platform
