/*
 * Builds a small scene in code and checks how the hints lead the player to the key. ButtonHint
 * swaps its Hint and Arrow children and its own picture; while the arrow is active, FindArrowKey
 * takes the key from GlobalValue and turns the arrow by the player's bearing. The distance tag
 * hangs below the arrow, so it appears and disappears with it and shows how far the camera is from
 * the key.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <string>

#include "composition/LevelInstaller.h"
#include "engine/Math.h"
#include "engine/ui/Image.h"
#include "levels/ButtonHint.h"
#include "levels/FindArrowKey.h"
#include "levels/GlobalValue.h"
#include "levels/HintUI.h"
#include "levels/ResetPosition.h"
#include "tests/game/levels/LevelScenes.h"

namespace hush {
namespace {

// One location with its key at a single start point (the origin, turned by `keyYaw`), the player's body and camera,
// and the three hints: the button with its `Hint` and `Arrow`, the arrow's FindArrowKey and the distance tag.
class HintsTest : public testing::LevelCodeScene {
protected:
    // Called by the tests themselves instead of SetUp, so that each can choose the key's yaw. The
    // other members are null until it has run.
    void Build(float keyYaw = 0.f) {
        Load([=, this](engine::Scene& scene) {
            engine::SceneObject& location = scene.CreateObject("Location");
            engine::SceneObject& point = scene.CreateObject("KeyPoint", &location);
            point.GetTransform().SetEulerAngles({0.f, keyYaw, 0.f});
            key = &scene.CreateObject("Key", &point);
            auto& start = key->AddComponent<ResetPosition>();
            // With a single start point there is only one place the key can be put, which fixes
            // the positions the tests calculate with.
            start.startPos = {point.GetHandle()};

            auto& global = scene.CreateObject("GlobalValue").AddComponent<GlobalValue>();
            global.locations = {location.GetHandle()};
            global.keys = {start.HandleAs<ResetPosition>()};
            scene.CreateObject("Installer").AddComponent<LevelInstaller>()._global = global.HandleAs<GlobalValue>();

            body = &scene.CreateObject("Player");
            camera = &scene.CreateObject("Camera");

            engine::SceneObject& hintButton = scene.CreateObject("HintButton");
            auto& button = hintButton.AddComponent<engine::Button>();
            auto& picture = hintButton.AddComponent<engine::Image>();
            hint = &scene.CreateObject("Hint", &hintButton);
            arrow = &scene.CreateObject("Arrow", &hintButton);
            auto& find = arrow->AddComponent<FindArrowKey>();
            find.globalValue = global.HandleAs<GlobalValue>();
            find.player = body->GetHandle();
            // As a child of the arrow, the tag is hidden whenever the arrow is; a test has to call
            // ShowArrow before it looks at the tag.
            tagRoot = &scene.CreateObject("KeyTagRoot", arrow);
            engine::SceneObject& tag = scene.CreateObject("KeyTag", tagRoot);
            tagText = &tag.AddComponent<engine::Text>();
            tagImage = &tag.AddComponent<engine::Image>();
            auto& distance = tag.AddComponent<HintUI>();
            distance.camera = camera->GetHandle();
            distance.globalValue = global.HandleAs<GlobalValue>();
            distance.text = engine::MakeHandle(tagText);
            distance.img = engine::MakeHandle(tagImage);
            auto& hints = hintButton.AddComponent<ButtonHint>();
            hints.btn = engine::MakeHandle(&button);
            hints.img = engine::MakeHandle(&picture);
            hints.Hint = hint->GetHandle();
            hints.Arrow = arrow->GetHandle();
            // The locals in this lambda shadow the members of the same name, so `this->` is needed
            // to reach the members.
            this->hints = &hints;
            this->button = &button;
            this->picture = &picture;
        });
    }

    // Pointers into the loaded scene, which owns the objects; they are good only as long as that
    // scene is.
    engine::SceneObject* key = nullptr;
    engine::SceneObject* body = nullptr;
    engine::SceneObject* camera = nullptr;
    engine::SceneObject* hint = nullptr;
    engine::SceneObject* arrow = nullptr;
    engine::SceneObject* tagRoot = nullptr;
    engine::Text* tagText = nullptr;
    engine::Image* tagImage = nullptr;
    ButtonHint* hints = nullptr;
    engine::Button* button = nullptr;
    engine::Image* picture = nullptr;
};

TEST_F(HintsTest, TheButtonsThreeLooks) {
    Build();
    // Its first look comes when it starts.
    EXPECT_TRUE(hint->ActiveSelf());
    EXPECT_FALSE(arrow->ActiveSelf());
    EXPECT_EQ(Count("ResetUI"), 1);

    // Switched off beforehand, so the check below proves that ShowArrow turns it on again and did
    // not just find it on.
    button->Interactable = false;
    hints->ShowArrow();
    EXPECT_FALSE(hint->ActiveSelf());
    EXPECT_TRUE(arrow->ActiveSelf());
    EXPECT_FALSE(picture->Enabled());
    EXPECT_TRUE(button->Interactable);

    hints->Hide();
    EXPECT_FALSE(hint->ActiveSelf());
    EXPECT_FALSE(arrow->ActiveSelf());
    EXPECT_FALSE(picture->Enabled()) << "hidden leaves the picture as it was";

    button->Interactable = false;
    hints->ResetUI();
    EXPECT_TRUE(hint->ActiveSelf());
    EXPECT_FALSE(arrow->ActiveSelf());
    EXPECT_TRUE(picture->Enabled());
    EXPECT_TRUE(button->Interactable);
    EXPECT_EQ(Count("ResetUI"), 2);
}

TEST_F(HintsTest, TheArrowTurnsWithThePlayersBearingFromTheKeyInTheKeysFrame) {
    // The quarter turn makes the key's frame differ from the world's, so a bearing measured along
    // world axes would fail.
    Build(90.f);
    hints->ShowArrow();
    ASSERT_EQ(arrow->GetComponent<FindArrowKey>()->Target(), key);
    // Under this turn the key's +x is the world's -z. The player at (0, 0, -5) is therefore at x =
    // 5, z = 0 in the key's frame, and atan2(5, 0) is 90 degrees. At (3, 2, 3) the frame gives x =
    // -3, z = 3 and -45 degrees; the height of 2 plays no part.
    const struct {
        glm::vec3 Player;
        // atan2(x, z) of the player in the key's frame, the key turned 90 degrees (its +z is the world's +x).
        float Bearing;
    } cases[] = {{{5.f, 0.f, 0.f}, 0.f}, {{0.f, 0.f, -5.f}, 90.f}, {{3.f, 2.f, 3.f}, -45.f}, {{-4.f, 0.f, 0.f}, 180.f}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Bearing);
        MoveTo(*body, each.Player);
        Steps(1);
        const glm::quat expected = engine::Math::Euler({0.f, 180.f, each.Bearing + 180.f});
        // A quaternion and its negative are the same rotation, so the absolute value of the dot
        // product is compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(arrow->GetTransform().LocalRotation(), expected)), 1.f, 1e-5f);
    }
    hints->Hide();
    EXPECT_EQ(arrow->GetComponent<FindArrowKey>()->Target(), nullptr) << "disabled, it lets go of the key";
}

TEST_F(HintsTest, TheTagSitsAtTheKeyFacesTheCameraAndShowsWholeUnitsBeyondFive) {
    Build();
    camera->GetTransform().SetPosition({20.f, 0.f, 0.f});
    hints->ShowArrow();
    Steps(1);
    EXPECT_NEAR(glm::distance(tagRoot->GetTransform().Position(), glm::vec3(0.f)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::dot(tagRoot->GetTransform().Forward(), glm::normalize(glm::vec3(20.f, 0.f, -1.f))), 1.f, 1e-5f)
        << "its forward axis points at one unit behind the camera (which looks along +z)";

    // The distance is rounded to the nearest whole number, not cut off: 7.5 reads "8" and 6.49
    // reads "6". The limit applies to the unrounded distance, so 5.2 is shown as "5" while exactly
    // 5 is hidden.
    const struct {
        float Distance;
        bool Shown;
        const char* Text;
    } cases[] = {{20.f, true, "20"}, {7.5f, true, "8"}, {6.49f, true, "6"},
                 {5.2f, true, "5"},  {5.f, false, ""},  {1.f, false, ""}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Distance);
        // The key is at the origin, so the camera's z is the distance itself.
        camera->GetTransform().SetPosition({0.f, 0.f, each.Distance});
        Steps(1);
        EXPECT_EQ(tagImage->Enabled(), each.Shown);
        EXPECT_EQ(tagText->Enabled(), each.Shown);
        // The text is compared only while it is shown; what a hidden tag holds is left open.
        if (each.Shown) {
            EXPECT_EQ(tagText->GetText(), each.Text);
        }
    }

    // The key moved afterwards: the tag stays where it was put.
    key->GetTransform().SetPosition({3.f, 0.f, 0.f});
    Steps(1);
    EXPECT_NEAR(glm::length(tagRoot->GetTransform().Position()), 0.f, 1e-5f);
}

}  // namespace
}  // namespace hush
