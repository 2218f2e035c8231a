#include <gtest/gtest.h>

#include "core/FactoryGameObject.h"
#include "engine/Container.h"
#include "night/GameEntity.h"
#include "night/Position.h"
#include "night/ScareRelease.h"
#include "night/SpawnerEntity.h"
#include "night/TimeDay.h"
#include "platform/joystick/OnScreenJoystick.h"
#include "player/Player.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GameContent.h"

namespace hush {
namespace {

using testing::GameContent;

class NightStep : public GameContent {};

TEST_F(NightStep, ASteadyNightStepWithTenCreaturesRunningAllocatesNothing) {
    Start("synth:0.01@0");
    // The frame-time overlay formats its text in every GUI pass: a frame's cost, not the step's.
    Find("FPS")->SetActive(false);
    Click("CompleteButton");
    Frames(2);
    engine.AppContainer().Resolve<platform::OnScreenJoystick>().SetScriptDirection(-1.f, 0.f);
    Frames(1510);
    engine::Scene& scene = *engine.ActiveScene();
    ASSERT_TRUE(scene.FindComponent<TimeDay>()->IsNight());
    // Ten zombies down the east side: 57 m at 3.5 m/s, so they all run on for the whole count.
    auto model = std::dynamic_pointer_cast<ModelScream>(engine.Content().LoadAsset("ScareZombie"));
    Position* spawn = scene.Find("SpawnEastAlong")->GetComponent<Position>();
    auto& factory = scene.GetContainer().Resolve<FactoryGameEntity>();
    for (int i = 0; i < 10; ++i) ScareRelease::StartCreature(factory, model, spawn->Object(), *spawn, {}, {});
    Frames(10);
    ASSERT_EQ(scene.FindComponents<GameEntity>(false).size(), 10u);
    ASSERT_TRUE(scene.FindComponent<Player>()->IsMovement());
    const std::size_t before = engine::testing::AllocationCount();
    Frames(200);
    const std::size_t made = engine::testing::AllocationCount() - before;
    EXPECT_EQ(scene.FindComponents<GameEntity>(false).size(), 10u);
    if (engine::testing::IsCounting()) {
        EXPECT_EQ(made, 0u);
    }
}

}  // namespace
}  // namespace hush
