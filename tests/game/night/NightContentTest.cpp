/*
 * Starts the game from its real content and checks how the night part of the game scene is bound
 * and authored. It first compares what the container resolves with the components found in the
 * scene, then reads settings by field name, and last walks the scare sequence and the trigger
 * zones. Nothing is built in code here, so a failure points at the content or at the installer's
 * bindings.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/IScareCounter.h"
#include "engine/ComponentRegistry.h"
#include "engine/Container.h"
#include "night/ButtonAction.h"
#include "night/SpawnScreamSequence.h"
#include "night/SpawnerEntity.h"
#include "night/TimeDay.h"
#include "night/TriggerAction.h"
#include "night/TriggerSpawnEntity.h"
#include "tests/support/GameContent.h"

namespace hush {
namespace {

using testing::GameContent;

class NightContent : public GameContent {
protected:
    // Reads through the component's registered fields, by the name content uses. The name must be
    // a registered one, as the lookup's result is used at once.
    static nlohmann::json Field(const engine::Component& component, const char* name) {
        return component.Type()->FindField(name)->Read(component);
    }
};

TEST_F(NightContent, TheGameSceneBindsItsNightAndAuthorsEveryKindOfScare) {
    Start();
    engine::Scene& scene = *engine.ActiveScene();
    engine::Container& container = scene.GetContainer();
    // Addresses are compared, so a second instance made by the container would fail even with
    // equal values.
    EXPECT_EQ(&container.Resolve<TimeDay>(), scene.FindComponent<TimeDay>());
    SpawnerEntity* spawner = scene.FindComponent<SpawnerEntity>();
    EXPECT_EQ(&container.Resolve<SpawnerEntity>(), spawner);
    // The spawner is the scene's scare counter wherever the win screen's binding looks for one.
    EXPECT_EQ(scene.FindComponent<IScareCounter>(), static_cast<IScareCounter*>(spawner));
    EXPECT_EQ(Count("Time day"), 1);
    EXPECT_EQ(Field(*scene.FindComponent<TimeDay>(), "_secondToNight"), 30);
    EXPECT_EQ(Field(*spawner, "_timeSpawnEntity"), 15.0);

    // Every kind of scare at least once: creature only, window only, creature then window, a standing creature,
    // a Zombie.
    const auto& sequence = scene.FindComponent<SpawnScreamSequence>()->_modelsScreamSequence;
    EXPECT_GE(sequence.size(), 5u);
    std::set<std::string> kinds;
    for (const ModelScremWithPosition& entry : sequence) {
        const ModelScream& model = *entry.ModelScream;
        ASSERT_TRUE(entry.Position);
        if (!model.IsScreamWithEntity) {
            // Such an entry has no creature to inspect, so it skips the name checks below. Its
            // position was already required above.
            kinds.insert("window only");
            continue;
        }
        // One entry can count for several kinds: a DefaultEntityStanding without a window adds
        // both "creature only" and "standing".
        kinds.insert(model.IsScreamWithWindow ? "creature then window" : "creature only");
        const std::string& root = model.GameEntityTemplate.Name;
        // rfind from position 0 tests for a prefix, so ZombieStaring matches and a name with
        // Zombie further in does not.
        if (root.rfind("Zombie", 0) == 0) kinds.insert("zombie");
        if (root.find("Standing") != std::string::npos) kinds.insert("standing");
    }
    // Only these five strings can be inserted, so equality means that each kind occurred at least
    // once.
    EXPECT_EQ(kinds, (std::set<std::string>{"window only", "creature only", "creature then window", "standing", "zombie"}));

    const std::vector<TriggerSpawnEntity*> zones = scene.FindComponents<TriggerSpawnEntity>();
    EXPECT_GE(zones.size(), 4u);
    const std::vector<TriggerAction*> actions = scene.FindComponents<TriggerAction>();
    // Without at least one action zone the loop below would pass having checked nothing.
    ASSERT_GE(actions.size(), 1u);
    for (TriggerAction* action : actions) {
        SCOPED_TRACE(action->Object().Name());
        ASSERT_TRUE(action->_triggerSpawnEntity);
        EXPECT_FALSE(action->_triggerSpawnEntity->IsArmed()) << "the trigger an action zone arms starts spent";
        EXPECT_FALSE(action->_actionButton->Object().ActiveSelf());
    }
}

}  // namespace
}  // namespace hush
