#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/Math.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "levels/OpenDoor.h"
#include "tests/game/levels/LevelScenes.h"

namespace hush {
namespace {

// A door on a kinematic body hinged at the origin: its 2 m leaf lies along its local X, so at a yaw of 0 it runs
// east along the X axis; opened by -90 degrees it swings north, into +z. A body stands wherever the test puts it.
class OpenDoorTest : public testing::LevelCodeScene {
protected:
    void Build(float closedYaw, float openAngle, glm::vec3 bodyFoot = {-15.f, 0.f, -15.f}) {
        Load([=, this](engine::Scene& scene) {
            Floor(scene);
            body = &PlayerBody(scene, bodyFoot);
            engine::SceneObject& object = scene.CreateObject("Door");
            object.GetTransform().SetEulerAngles({0.f, closedYaw, 0.f});
            object.AddComponent<engine::RigidBody>().SetKinematic(true);
            auto& leaf = object.AddComponent<engine::BoxCollider>();
            leaf.SetSize({2.f, 2.2f, 0.1f});
            leaf.SetCenter({1.f, 1.1f, 0.f});
            auto& creak = object.AddComponent<engine::AudioSource>();
            creak.SetPlayOnAwake(false);
            creak.SetClip(engine::AudioClip::Create("Creak", 0.5f));
            door = &object.AddComponent<OpenDoor>();
            door->doorOpenAngle = openAngle;
            door->doorOpenSpeed = 2.f;
        });
    }
    // The door's yaw in (-180, 180].
    [[nodiscard]] float Yaw() const { return engine::Math::SignedAngle(door->GetTransform().EulerAngles().y); }
    [[nodiscard]] bool Creaking() const { return door->GetComponent<engine::AudioSource>()->IsPlaying(); }

    engine::SceneObject* body = nullptr;
    OpenDoor* door = nullptr;
};

TEST_F(OpenDoorTest, EasesTowardsItsGoalByTheFrameTimesItsSpeed) {
    Build(0.f, -90.f);
    EXPECT_EQ(door->OpenedAngles(), glm::vec3(0.f, -90.f, 0.f));
    door->open = true;
    Steps(1);
    EXPECT_NEAR(Yaw(), -90.f * 0.04f, 1e-3f) << "4 % of the turn in a 0.02 s frame at 2 per second";
    EXPECT_TRUE(Creaking()) << "it creaks as it sets off";
    Steps(1);
    EXPECT_NEAR(Yaw(), -3.6f - 86.4f * 0.04f, 1e-3f);
    Seconds(5.f);
    EXPECT_NEAR(Yaw(), -90.f, 0.01f);
    door->open = false;
    Seconds(5.f);
    EXPECT_NEAR(Yaw(), 0.f, 0.01f);
}

// A closed yaw of 300 opened by 90 ends at 390, read back as 30: the door must not take the reading for its angle and
// swing the long way round.
TEST_F(OpenDoorTest, AYawThatPassesThreeSixtyKeepsTurningTheSameWay) {
    Build(300.f, 90.f);
    door->open = true;
    float previous = 300.f;
    for (int i = 0; i < 300; ++i) {
        Steps(1);
        float yaw = door->GetTransform().EulerAngles().y;
        if (yaw < 180.f) yaw += 360.f;
        ASSERT_GE(yaw, previous - 1e-3f) << "frame " << i;
        previous = yaw;
    }
    EXPECT_NEAR(previous, 390.f, 0.1f);
    door->open = false;
    Seconds(4.f);
    EXPECT_NEAR(door->GetTransform().EulerAngles().y, 300.f, 0.1f);
}

// Opening north with the body standing north of the hinge: the door stops short of it and goes on once it has left.
TEST_F(OpenDoorTest, HoldsWhileABodyStandsInItsSwingAndGoesOnOnceItLeaves) {
    Build(0.f, -90.f, {1.f, 0.f, 1.2f});
    const glm::vec3 where = body->GetTransform().Position();
    door->open = true;
    Seconds(2.f);
    EXPECT_TRUE(door->IsBlocked());
    EXPECT_LT(Yaw(), -20.f);
    EXPECT_GT(Yaw(), -45.f) << "stopped before it reaches the body";
    EXPECT_LT(glm::distance(body->GetTransform().Position(), where), 0.01f) << "the body was not pushed";

    MoveTo(*body, {4.f, 0.9f, 4.f});
    Seconds(5.f);
    EXPECT_FALSE(door->IsBlocked());
    EXPECT_NEAR(Yaw(), -90.f, 0.05f);
}

TEST_F(OpenDoorTest, ABodyBehindTheLeafDoesNotHoldIt) {
    // South of the hinge, where the leaf swings away from.
    Build(0.f, -90.f, {1.f, 0.f, -0.8f});
    door->open = true;
    Seconds(4.f);
    EXPECT_FALSE(door->IsBlocked());
    EXPECT_NEAR(Yaw(), -90.f, 0.05f);
}

}  // namespace
}  // namespace hush
