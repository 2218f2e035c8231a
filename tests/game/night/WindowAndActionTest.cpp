/*
 * Checks a scare window from its first frame to its own removal, and the action zone that makes a
 * spent trigger work again. Standing in the zone shows a button; pressing it arms the trigger,
 * hides the button and removes the zone, and walking on into the trigger then releases its scare.
 * The walker is moved by setting its body's velocity, so entering and leaving come from stepping
 * the scene and not from direct calls.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "night/ButtonAction.h"
#include "night/TriggerAction.h"
#include "night/Window.h"
#include "tests/game/night/NightScene.h"

namespace hush {
namespace {

using testing::NightScene;

class WindowScreamTest : public NightScene {};

TEST_F(WindowScreamTest, AThreeSecondWindowFadesInStaysFadesOutAndIsGoneAtFourAndAHalf) {
    Load();
    engine::SceneObject& window = engine.ActiveScene()->CreateObject("WindowScream", Canvas);
    // Kept inactive while its parts are added, so that the time to reclaim is already 3 s when the
    // window becomes active.
    window.SetActive(false);
    window.AddComponent<engine::RectTransform>();
    engine::Image& image = window.AddComponent<engine::Image>();
    // Red to begin with, so the white checked later can only have been set by the window.
    image.Color = engine::Color::Red();
    testing::SetField(window.AddComponent<WindowScream>(), "_timeToReclaim", 3.f);
    window.SetActive(true);
    EXPECT_EQ(image.Color, (engine::Color{1.f, 1.f, 1.f, 0.f})) << "white and clear at its creation";
    struct Moment {
        float At;
        float Alpha;
    };
    // OutQuad: three quarters of the way at half of each fade.
    const Moment moments[] = {{0.76f, 0.75f}, {1.5f, 1.f}, {3.f, 1.f}, {3.78f, 0.25f}, {4.5f, 0.f}};
    float now = 0.f;
    // Each fade takes 1.5 s: in until 1.5, full until 3, out until 4.5. At 3.78 s the fade out is
    // 0.78 / 1.5 = 0.52 done, which leaves 0.48 * 0.48, about 0.23, within the tolerance of 0.25.
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.At);
        // Adding a half rounds to the nearest step. From 0.76 to 1.5 s is 0.74 s or 37 steps,
        // which plain truncation could turn into 36.
        Steps(static_cast<int>((moment.At - now) / 0.02f + 0.5f));
        now = moment.At;
        EXPECT_NEAR(image.Color.a, moment.Alpha, 0.03f);
        EXPECT_EQ(image.Color.r, 1.f);
    }
    // The alpha reaches 0 before the object goes, so a little more time is given for the removal.
    Steps(2);
    EXPECT_TRUE(Canvas->Children().empty());
}

// An action zone over the walker's start, its button (inactive, as authored) and the spent trigger it arms.
class ActionZoneTest : public NightScene {
protected:
    ActionZoneTest() {
        Configure = [this](engine::Scene& scene) {
            Position& spawn = Spawn(scene, "Spawn", {0.f, 0.f, 10.f}, {0.f, 0.f, 12.f});
            Trigger = &Zone(scene, "SpentScare", {0.f, 1.f, -5.f}, {4.f, 2.f, 1.f}, Scare("", "WindowScream", false), spawn);
            // A disabled collider is how a spent trigger looks: IsArmed stays false until the
            // zone's action turns it back on.
            Trigger->_collider->SetEnabled(false);
            engine::SceneObject& buttonObject = scene.CreateObject("ActionButton");
            buttonObject.SetActive(false);
            buttonObject.AddComponent<engine::RectTransform>();
            buttonObject.AddComponent<engine::Image>();
            Click = &buttonObject.AddComponent<engine::Button>();
            Button = &buttonObject.AddComponent<ButtonAction>();
            Button->_button = engine::MakeHandle(Click);
            engine::SceneObject& zoneObject = scene.CreateObject("ActionZone");
            zoneObject.GetTransform().SetPosition({0.f, 1.f, -12.f});
            auto& volume = zoneObject.AddComponent<engine::BoxCollider>();
            volume.SetSize({4.f, 2.f, 2.f});
            volume.SetTrigger(true);
            Action = &zoneObject.AddComponent<TriggerAction>();
            // The zone knows both the trigger and the button, so these links can be made only
            // after both exist.
            Action->_triggerSpawnEntity = engine::MakeHandle(Trigger);
            Action->_actionButton = engine::MakeHandle(Button);
        };
        Load();
        // The walker's body is fetched after Load, once the scene has been built.
        Body = Walker->Object().GetComponent<engine::RigidBody>();
    }
    // Moves the walker's body at `velocity` for `seconds`.
    void Move(glm::vec3 velocity, float seconds) {
        // The velocity is cleared again afterwards, so the distance is velocity times time: 3 m/s
        // for 1 s moves the body 3 m and leaves it standing there.
        Body->SetVelocity(velocity);
        Steps(static_cast<int>(seconds / 0.02f + 0.5f));
        Body->SetVelocity(glm::vec3(0.f));
    }
    void Press() {
        // A step follows the press, so that changes to the scene, such as the zone's removal, are
        // in effect before the test looks.
        Click->Press();
        Steps(1);
    }
    TriggerSpawnEntity* Trigger = nullptr;
    engine::Button* Click = nullptr;
    ButtonAction* Button = nullptr;
    TriggerAction* Action = nullptr;
    engine::RigidBody* Body = nullptr;
};

TEST_F(ActionZoneTest, TheButtonShowsWhileTheZoneIsOccupiedAndItsPressArmsTheTriggerAndRemovesTheZone) {
    EXPECT_FALSE(Button->Object().ActiveSelf());
    Move({0.f, 0.f, 3.f}, 1.f);  // into the zone (z -13 to -11) from z -15
    EXPECT_TRUE(Button->Object().ActiveSelf());
    Move({0.f, 0.f, -3.f}, 1.5f);  // out on the other side
    EXPECT_FALSE(Button->Object().ActiveSelf()) << "leaving hides it";
    Move({0.f, 0.f, 3.f}, 1.f);
    EXPECT_TRUE(Button->Object().ActiveSelf()) << "entering again shows it again";
    EXPECT_FALSE(Trigger->IsArmed());
    Press();
    EXPECT_FALSE(Button->Object().ActiveSelf());
    EXPECT_TRUE(Trigger->IsArmed());
    EXPECT_EQ(Find("ActionZone"), nullptr) << "a used zone is gone";
    // Walking on into the armed trigger releases it.
    Move({0.f, 0.f, 3.f}, 3.f);
    // The last move covers 9 m, from z -13.5 to -4.5, which takes the walker into the trigger at z
    // -5.5 to -4.5.
    EXPECT_EQ(Spawner->AmountSpawnEntity(), 1);
    EXPECT_FALSE(Trigger->IsArmed());
}

TEST_F(ActionZoneTest, AButtonWithoutAnActionDoesNothingAndAStaleZoneIsNeverCalled) {
    Move({0.f, 0.f, 3.f}, 1.f);
    ASSERT_TRUE(Button->Object().ActiveSelf());
    // With an empty action the press must leave things as they are, so the button even stays
    // visible.
    Button->SetCurrentAction({});
    Press();
    EXPECT_TRUE(Button->Object().ActiveSelf());
    EXPECT_FALSE(Trigger->IsArmed());
    // The zone's own action again, then the zone destroyed by something else: the press finds nobody.
    Action->ActivateButton();
    // The button still holds the zone's action at this point. The step lets the destruction take
    // effect, so the press meets an action whose owner is gone.
    engine.ActiveScene()->Destroy(Action->Object());
    Steps(1);
    Press();
    EXPECT_FALSE(Trigger->IsArmed());
}

}  // namespace
}  // namespace hush
