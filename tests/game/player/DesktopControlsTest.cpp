/*
 * Plays the built game scene with a mouse and keyboard and checks the key presses, the mouse look,
 * the cursor lock and the saved sensitivity, then checks that other play devices leave the cursor
 * and the look alone. A second fixture tests key-driven buttons in a small scene without the game.
 * Input is queued and takes effect when frames run, so each check follows at least one frame. The
 * mouse look works by dragging a simulated finger, which is why the tests read the look
 * controller's finger id.
 */
#include <gtest/gtest.h>

#include "engine/Cursor.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "player/ButtonKeys.h"
#include "player/CameraController.h"
#include "player/DesktopLook.h"
#include "player/Player.h"
#include "tests/support/GameContent.h"

namespace hush {
namespace {

using engine::Key;
using engine::PlayDevice;

// The game scene as content builds it, played with a mouse and keyboard: keys tapped as a player taps them (down in
// one frame, up in the next).
class DesktopControls : public testing::GameContent {
protected:
    void StartPlaying(PlayDevice device = PlayDevice::MouseAndKeyboard) {
        // The device is chosen before the game starts, so the scene comes up already knowing what
        // it is played with.
        engine.GetInput().SetPlayDevice(device);
        Start();
        // The advice shows once a run of the app.
        if (Shown("HeadphonesPopup")) Click("HeadphonesPopupOkButton");
        // Closes the settings panel the game opens behind, which ends the pause; the frames after
        // it let the controls take hold.
        Click("CompleteButton");
        Frames(2);
    }
    void Tap(Key key) {
        engine.GetInput().QueueKeyDown(key);
        Frames(1);
        engine.GetInput().QueueKeyUp(key);
        Frames(1);
    }
    // Looked up on each call instead of stored, so it follows the active scene. A scene with the
    // component must be loaded.
    [[nodiscard]] Player& ThePlayer() const { return *engine.ActiveScene()->FindComponent<Player>(); }
    [[nodiscard]] CameraController& Look() const { return *engine.ActiveScene()->FindComponent<CameraController>(); }
};

TEST_F(DesktopControls, EscapeOpensTheSettingsWindowAndCOrCtrlDucks) {
    StartPlaying();
    ASSERT_FALSE(TheGame().IsPause());
    Tap(Key::C);
    EXPECT_TRUE(ThePlayer().IsDuck());
    // Both keys work the same toggle: C ducks and Ctrl stands the player up again.
    Tap(Key::LeftControl);
    EXPECT_FALSE(ThePlayer().IsDuck());
    Tap(Key::Escape);
    EXPECT_TRUE(Shown("SettingsPanel"));
    EXPECT_TRUE(TheGame().IsPause());
}

TEST_F(DesktopControls, TheMouseLooksOnlyWhileTheGameRuns) {
    StartPlaying();
    EXPECT_TRUE(engine.GetCursor().Locked());
    EXPECT_FALSE(engine.GetCursor().Visible());
    EXPECT_EQ(Look().FingerId(), DesktopLook::LookFingerId) << "the mouse drags a finger on the look's half";
    const float yaw = Look().TargetYaw();
    engine.GetInput().QueueMouseMotion({40.f, 0.f});
    // One frame is not enough: the motion first becomes a finger movement, and a later physics
    // step turns the view by it.
    Frames(3);
    EXPECT_GT(Look().TargetYaw(), yaw) << "moving the mouse right turns right";

    Tap(Key::Escape);
    Frames(1);
    EXPECT_FALSE(engine.GetCursor().Locked()) << "paused, the cursor is free to press the settings window";
    EXPECT_TRUE(engine.GetCursor().Visible());
    EXPECT_EQ(Look().FingerId(), -1) << "the look finger lifted";
    const float paused = Look().TargetYaw();
    engine.GetInput().QueueMouseMotion({40.f, 0.f});
    Frames(3);
    // Exact equality, since a paused mouse must add nothing at all to the target.
    EXPECT_EQ(Look().TargetYaw(), paused);
}

TEST_F(DesktopControls, TheMouseSensitivityIsTheSettingsSlidersAndIsKept) {
    // Saved before the game starts, because the slider takes its value from the preferences when
    // the scene comes up.
    engine.Prefs().SetFloat(DesktopLook::SensitivityKey, 1.5f);
    StartPlaying();
    auto* slider = Find("MouseSensitivitySlider")->GetComponent<engine::Slider>();
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.5f) << "the saved value shows";
    // Returns the yaw gained by one mouse motion, as a difference, so earlier turns do not matter.
    const auto turn = [this](float mouse) {
        const float before = Look().TargetYaw();
        engine.GetInput().QueueMouseMotion({mouse, 0.f});
        Frames(3);
        return Look().TargetYaw() - before;
    };
    const float fast = turn(10.f);
    // Unlike SetValueWithoutNotify, this notifies the listeners, which is how the preference and
    // the look both change without an apply step.
    slider->SetValue(0.5f);
    EXPECT_FLOAT_EQ(engine.Prefs().GetFloat(DesktopLook::SensitivityKey), 0.5f);
    // 0.5 is a third of the 1.5 used for the first turn.
    EXPECT_NEAR(turn(10.f), fast / 3.f, 1e-3f) << "a third of the sensitivity turns a third as far";
}

class DesktopControlsOff : public DesktopControls, public ::testing::WithParamInterface<PlayDevice> {};

TEST_P(DesktopControlsOff, NeitherATouchScreenNorAScriptLocksTheCursor) {
    StartPlaying(GetParam());
    EXPECT_FALSE(engine.GetCursor().Locked());
    EXPECT_EQ(Look().FingerId(), -1) << "no finger but the player's own drives the look";
    if (GetParam() == PlayDevice::TouchScreen) {
        EXPECT_FALSE(Shown("MouseLookRow")) << "a phone has no mouse to set";
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, DesktopControlsOff, ::testing::Values(PlayDevice::TouchScreen, PlayDevice::Script));

// A button and, optionally, a popup over it, in a scene of their own.
class ButtonKeysScene : public ::testing::Test {
protected:
    // Can be called twice in one test: the second call registers the scene name anew, and button
    // and clicks then refer to the new scene's button.
    void Build(bool covered) {
        engine.Scenes().Register("Keys", [this, covered](engine::Scene& scene) {
            engine::SceneObject& object = scene.CreateObject("Button");
            object.AddComponent<engine::RectTransform>();
            object.AddComponent<engine::Image>();
            button = &object.AddComponent<engine::Button>();
            object.AddComponent<ButtonKeys>().Keys = {"E"};
            // The subscription is kept in a member so that the count goes on after the builder
            // returns.
            clicks = button->OnClick.Subscribe([this] { ++pressed; });
            if (covered) {
                // Created after the button and given an image, so it lies on top and catches
                // pointer hits meant for the button.
                engine::SceneObject& popup = scene.CreateObject("Popup");
                popup.AddComponent<engine::RectTransform>().SizeDelta = {400.f, 400.f};
                popup.AddComponent<engine::Image>();
            }
        });
        engine.Scenes().LoadSceneNow("Keys");
    }
    void TapE() {
        // Down and up arrive within a single frame, so the press must be noticed even though the
        // key is already up when the frame ends.
        engine.GetInput().QueueKeyDown(Key::E);
        engine.GetInput().QueueKeyUp(Key::E);
        engine.Frame(0.02f);
    }

    engine::Engine engine;
    engine::Button* button = nullptr;
    engine::Subscription clicks;
    int pressed = 0;
};

TEST_F(ButtonKeysScene, AKeyPressesItsButtonOnlyWhereAClickWouldReachIt) {
    Build(/*covered=*/false);
    TapE();
    EXPECT_EQ(pressed, 1);
    // Each obstacle is tested on its own: the button is made interactable again before it is
    // hidden.
    button->Interactable = false;
    TapE();
    EXPECT_EQ(pressed, 1) << "not while the button is not interactable";
    button->Interactable = true;
    button->Object().SetActive(false);
    TapE();
    EXPECT_EQ(pressed, 1) << "not while it is hidden";

    // The count starts over, so the covered button's result does not depend on the presses before.
    pressed = 0;
    Build(/*covered=*/true);
    TapE();
    EXPECT_EQ(pressed, 0) << "a popup over the button takes what a click there would do";
}

}  // namespace
}  // namespace hush
