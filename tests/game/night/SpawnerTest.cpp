/*
 * Plays the night's scare releases in a small world. Walking brings the night, then each 15 s of
 * walking releases the next entry of the sequence, while a trigger zone releases its own scare and
 * may set that count back. Scenes are described in Configure, which has to be assigned before
 * Load, and then advanced in steps of 0.02 s. The outcome is read from the spawner's counters, the
 * counted messages and the windows under the canvas. The last two tests check content instead:
 * which scares load and the exact text of each refusal.
 */
#include <gtest/gtest.h>

#include "engine/ContentLoader.h"
#include "night/GameEntity.h"
#include "tests/game/night/NightScene.h"

namespace hush {
namespace {

using testing::NightScene;
using testing::NightWorld;

// Three window-only scares in the sequence, told apart by their templates' window lengths.
class SpawnerTest : public NightScene {
protected:
    // The models are captured by value because the lambda is kept in Configure and outlives this
    // call's arguments. The entries share one spawn position, so a test can tell them apart by
    // their windows alone.
    void LoadWithSequence(std::vector<std::shared_ptr<ModelScream>> models) {
        Configure = [this, models](engine::Scene& scene) {
            Position& spawn = Spawn(scene, "Spawn", {0.f, 0.f, 10.f}, {0.f, 0.f, 12.f});
            for (const auto& model : models) Sequence->_modelsScreamSequence.push_back({model, spawn.HandleAs<Position>()});
        };
        Load();
    }
    // 30 s of walking is the length of the day in these scenes. A failed ASSERT here ends this
    // helper but not the test that called it.
    void ToNight() {
        Walk(30.f);
        ASSERT_TRUE(Spawner->IsNight());
    }
};

TEST_F(SpawnerTest, ReleasesEveryFifteenSecondsOfWalkingAtNightOnly) {
    LoadWithSequence({Scare("", "WindowScream", true)});
    Spawner->IncreaseWaitSpawn();
    Walk(29.f);
    EXPECT_EQ(Spawner->FixedTime(), 0.f) << "no count by day";
    Walk(1.f);
    // The spawner steps after the clock, so the step in which night fell already counts.
    const float counted = Spawner->FixedTime();
    EXPECT_NEAR(counted, 0.02f, 1e-6f);
    // The count goes from 0.02 to 14.98 s, one step short of the period, so the next single step
    // has to bring the release.
    Walk(14.96f);
    EXPECT_EQ(Count("OnSpawn"), 0);
    Walk(0.02f);
    EXPECT_EQ(Count("OnSpawn"), 1);
    EXPECT_EQ(Spawner->AmountSpawnEntity(), 1);
    EXPECT_EQ(Spawner->FixedTime(), 0.f) << "restarts from 0";
    // Stands, pauses, walks while paused: nothing counts.
    Walk(30.f, false);
    // Walking goes on during the pause, so this part tests the pause itself and not the lack of
    // movement.
    Walker->Paused = true;
    Walk(30.f);
    Walker->Paused = false;
    EXPECT_EQ(Count("OnSpawn"), 1);
    // 10 + 5 s make exactly one period, which holds only if the minute of standing and pausing
    // left the count at 0.
    Walk(10.f);
    Walk(5.f);
    EXPECT_EQ(Count("OnSpawn"), 2);
}

TEST_F(SpawnerTest, TheSequenceReleasesItsEntriesInOrderAndWraps) {
    LoadWithSequence({Scare("", "WindowScream", true), Scare("", "WindowScreamLong", true), Scare("", "WindowScream", false)});
    ToNight();
    std::vector<int> order;
    for (int release = 0; release < 6; ++release) {
        // The difference in windows shows whether this release made one, since an entry without a
        // window leaves no other trace on the canvas.
        const int windowsBefore = Windows();
        // One period gives one release. ToNight leaves 0.02 s on the count, so the release falls a
        // step before the end of this walk, and the one step after it leaves about the same 0.02 s
        // for the next round.
        Walk(15.f);
        const int made = Windows() - windowsBefore;
        // Entry 3 shows no window (its model does not ask for one), entry 2's is the long one.
        if (made == 0) {
            order.push_back(3);
        } else {
            // New windows are added at the end of the canvas's children, so the last one belongs
            // to this release.
            order.push_back(Canvas->Children().back()->Name() == "WindowScreamLong" ? 2 : 1);
        }
        // The value counts from 1 and goes from 3 back to 1, not to 0: release 2 gives 2 % 3 + 1 =
        // 3 and release 3 gives 3 % 3 + 1 = 1.
        EXPECT_EQ(Sequence->SequenceValue(), release % 3 + 1);
        Walk(3.f, false);  // every window gone, the clock standing
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST_F(SpawnerTest, AZoneEnteredLateInAPeriodPutsTheReleaseBackAndCountsEvenByDay) {
    struct Case {
        float IntoPeriod;
        float ExpectedAfter;
    };
    // Late in a period the zone takes 5 s off the count: 12 becomes 7 and 10.5 becomes 5.5. At 9 s
    // the count stays as it is, so the limit lies somewhere between 9 and 10.5 s.
    for (const Case each : {Case{12.f, 7.f}, Case{9.f, 9.f}, Case{10.5f, 5.5f}}) {
        SCOPED_TRACE(each.IntoPeriod);
        // A world of its own for each case, so that no clock, count or spent zone carries over
        // from the one before.
        NightWorld world;
        TriggerSpawnEntity* zone = nullptr;
        world.Configure = [&](engine::Scene& scene) {
            Position& spawn = world.Spawn(scene, "Spawn", {0.f, 0.f, 10.f}, {0.f, 0.f, 12.f});
            world.Sequence->_modelsScreamSequence.push_back({world.Scare("", "WindowScream", true), spawn.HandleAs<Position>()});
            // A scare with neither creature nor window still counts.
            auto nothing = std::make_shared<ModelScream>();
            nothing->IsScreamWithEntity = false;
            zone = &world.Zone(scene, "Zone", {0.f, 1.f, 0.f}, {2.f, 2.f, 2.f}, nothing, spawn);
        };
        world.Load();
        // Called directly, without any body in the zone, so the test controls the exact moment of
        // the release.
        zone->OnTriggerPlayer();
        EXPECT_EQ(world.Spawner->AmountSpawnEntity(), 1) << "by day";
        EXPECT_FALSE(zone->IsArmed()) << "spent";
        world.Walk(30.f);
        // The step night fell in counted already (the spawner steps after the clock).
        world.Walk(each.IntoPeriod - 0.02f);
        // The release by day spent the zone; it is armed again so that the second entry counts.
        zone->ActivateTrigger();
        zone->OnTriggerPlayer();
        EXPECT_NEAR(world.Spawner->FixedTime(), each.ExpectedAfter, 1e-3f);
        EXPECT_EQ(world.Spawner->AmountSpawnEntity(), 2);
        // The next release comes when 15 s have gathered again.
        world.Walk(15.f - each.ExpectedAfter - 0.02f);
        EXPECT_EQ(world.Count("OnSpawn"), 0);
        // In the 12 s case the count stands at 7 + 7.98 = 14.98 s by now. Two steps instead of one
        // leave room for float rounding in the sum.
        world.Walk(0.04f);
        EXPECT_EQ(world.Count("OnSpawn"), 1);
    }
}

TEST_F(SpawnerTest, OnlyThePlayerWalkingInReleasesAZoneAndASpentZoneWaitsToBeArmed) {
    TriggerSpawnEntity* zone = nullptr;
    engine::RigidBody* crate = nullptr;
    Configure = [&](engine::Scene& scene) {
        Position& spawn = Spawn(scene, "Spawn", {0.f, 0.f, 10.f}, {0.f, 0.f, 12.f});
        Sequence->_modelsScreamSequence.push_back({Scare("", "WindowScream", true), spawn.HandleAs<Position>()});
        zone = &Zone(scene, "Zone", {0.f, 1.f, -10.f}, {6.f, 2.f, 1.f}, Scare("", "WindowScream", false), spawn);
        engine::SceneObject& box = scene.CreateObject("Crate");
        box.GetTransform().SetPosition({4.f, 0.5f, -13.f});
        box.AddComponent<engine::BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
        crate = &box.AddComponent<engine::RigidBody>();
        crate->SetUseGravity(false);
        crate->SetVelocity({0.f, 0.f, 3.f});
    };
    Load();
    Steps(100);
    EXPECT_EQ(Spawner->AmountSpawnEntity(), 0) << "a crate through the zone";
    engine::RigidBody& body = *Walker->Object().GetComponent<engine::RigidBody>();
    // 100 steps are 2 s, so 3 m/s carries the walker 6 m, from z -15 to -9 and across the zone at
    // z -10.5 to -9.5.
    body.SetVelocity({0.f, 0.f, 3.f});
    Steps(100);
    EXPECT_EQ(Spawner->AmountSpawnEntity(), 1);
    EXPECT_EQ(Windows(), 1) << "a trigger shows its window whatever IsScreamWithWindow says";
    body.SetVelocity({0.f, 0.f, -3.f});
    Steps(100);
    EXPECT_EQ(Spawner->AmountSpawnEntity(), 1) << "spent: walking back through does nothing";
    // Armed while the walker is back outside at z -15, so the next pass is a fresh entry.
    zone->ActivateTrigger();
    body.SetVelocity({0.f, 0.f, 3.f});
    Steps(100);
    EXPECT_EQ(Spawner->AmountSpawnEntity(), 2);
}

TEST(SpawnScreamSequenceContent, AnEmptySequenceOrAScareWithoutItsPartFailsTheLoad) {
    NightWorld world;
    struct Case {
        nlohmann::json Component;
        std::string Message;
    };
    // A missing field gives the same message as an empty array, and the third case lacks the
    // Position half of its pair. The JSON library reads a brace list made up of string-keyed pairs
    // as an object and other lists as arrays, so the extra braces in the third case make an array
    // holding one object.
    const Case cases[] = {
        {{{"type", "SpawnScreamSequence"}, {"_modelsScreamSequence", nlohmann::json::array()}},
         "scenes/night.json: object 'Sequence', component SpawnScreamSequence: field '_modelsScreamSequence' is "
         "empty: the night's releases need at least one scare"},
        {{{"type", "SpawnScreamSequence"}},
         "scenes/night.json: object 'Sequence', component SpawnScreamSequence: field '_modelsScreamSequence' is "
         "empty: the night's releases need at least one scare"},
        {{{"type", "SpawnScreamSequence"}, {"_modelsScreamSequence", {{{"ModelScream", "ScareRunner"}}}}},
         "scenes/night.json: object 'Sequence', component SpawnScreamSequence: field '_modelsScreamSequence' "
         "element 0 expects {\"ModelScream\": asset, \"Position\": object id}, got object {\"ModelScream\":\"ScareRunner\"}"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Message);
        const nlohmann::json scene = {{"objects", {{{"name", "Sequence"}, {"components", {each.Component}}}}}};
        // A scratch scene for each case keeps whatever a failed build left behind out of the next
        // one.
        engine::Scene scratch(world.engine, "Check", nullptr);
        try {
            world.engine.Content().BuildScene(scratch, scene, "scenes/night.json");
            ADD_FAILURE() << "loaded";
        } catch (const engine::ContentError& error) {
            EXPECT_EQ(std::string(error.what()), each.Message);
        }
    }
}

TEST(ModelScreamContent, TheGamesScaresLoadAndOneAskingForAMissingPartIsRefused) {
    NightWorld world;
    for (const char* name : {"ScareRunner", "ScareFlash", "ScareRunnerThenFlash", "ScareStare", "ScareZombie",
                             "ScareZombieStaring"}) {
        SCOPED_TRACE(name);
        // The loaded asset is dropped; what counts is that loading raises no exception.
        EXPECT_NO_THROW(static_cast<void>(world.engine.Content().LoadAsset(name)));
    }
    // A new model already asks for a creature and has no template, so it is the refused case
    // without any further setup.
    auto model = std::make_shared<ModelScream>();
    const engine::AssetType* type = world.engine.Components().FindAsset("ModelScream");
    // An ASSERT because the pointer is used right below.
    ASSERT_NE(type, nullptr);
    try {
        // Validation is called on the type itself, so the message starts at the field, without the
        // scene and object that BuildScene puts before it.
        type->ValidateAll(*model);
        ADD_FAILURE() << "a creature scare without a template passed";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "field 'GameEntityTemplate' must name a creature template while 'IsScreamWithEntity' is set");
    }
}

}  // namespace
}  // namespace hush
