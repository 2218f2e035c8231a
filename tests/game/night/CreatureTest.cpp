/*
 * Releases creatures into a small walled or open scene and follows them until they are reclaimed.
 * A test loads the scene, releases with OnTriggerPlayer on a zone or OnSpawn on the sequence, then
 * advances in 0.02 s steps. Results are read from whether a GameEntity can still be found, how
 * many windows hang under the canvas and what was logged. The expected step counts follow from
 * distance, speed and lifetime, so changing those in the game's templates moves the numbers here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/navigation/NavMeshAgent.h"
#include "night/GameEntity.h"
#include "tests/game/night/NightScene.h"

namespace hush {
namespace {

using testing::NightScene;

// Creatures of the game's own templates released by trigger zones (the player as look-at) or by the sequence.
class CreatureTest : public NightScene {
protected:
    // A zone releasing `model` from `from` towards `to`, loaded; returns the zone.
    TriggerSpawnEntity& ZoneScene(std::shared_ptr<ModelScream> model, glm::vec3 from, glm::vec3 to,
                                  const std::function<void(engine::Scene&)>& more = {}) {
        // Load runs the build callback before it returns, so the pointer is filled by the time it
        // is dereferenced. The callback holds this call's locals by reference and stays stored in
        // Configure, so the scene must not be loaded again once this helper has returned.
        TriggerSpawnEntity* zone = nullptr;
        Configure = [&, model](engine::Scene& scene) {
            Position& spawn = Spawn(scene, "Spawn", from, to);
            // The zone stands some 30 m from the player at (0, 0.9, -15), so nothing walks into it
            // and the release happens when the test calls OnTriggerPlayer.
            zone = &Zone(scene, "Zone", {15.f, 1.f, 15.f}, {1.f, 2.f, 1.f}, model, spawn);
            if (more) more(scene);
        };
        Load();
        return *zone;
    }
    // Null once the creature is gone, which is how the tests detect its end. Check it before using
    // a GameEntity pointer kept from an earlier step.
    [[nodiscard]] GameEntity* Creature() const { return engine.ActiveScene()->FindComponent<GameEntity>(false); }
};

TEST_F(CreatureTest, ARunnerGoesOverTheMeshToItsTargetAndIsReclaimedWithItsWindow) {
    TriggerSpawnEntity& zone = ZoneScene(Scare("DefaultEntity", "WindowScream", false), {-10.f, 0.f, 5.f}, {10.f, 0.f, 5.f});
    zone.OnTriggerPlayer();
    GameEntity* creature = Creature();
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(creature->Object().Parent(), nullptr) << "out from under its spawn point";
    EXPECT_EQ(creature->Object().Name(), "DefaultEntity");
    Steps(100);
    ASSERT_NE(Creature(), nullptr) << "20 m at 6 m/s take more than 2 s";
    // 100 steps are 2 s, at most 12 m at 6 m/s, which would put it near x = 2. The bound of -2
    // leaves 4 m of slack.
    EXPECT_GT(creature->GetTransform().Position().x, -2.f);
    // The limit of 300 further steps, 6 s, makes a creature that never arrives fail the next check
    // instead of hanging the test.
    for (int i = 0; i < 300 && Creature(); ++i) Steps(1);
    EXPECT_EQ(Creature(), nullptr);
    EXPECT_EQ(Count("ReclaimEntity"), 1);
    EXPECT_EQ(Windows(), 1) << "a trigger's creature shows the window on completion";
}

TEST_F(CreatureTest, ATargetWithinTheStoppingDistanceIsReachedOnTheStepAfterThePath) {
    TriggerSpawnEntity& zone = ZoneScene(Scare("DefaultEntity", "", false), {0.f, 0.f, 5.f}, {0.3f, 0.f, 5.f});
    zone.OnTriggerPlayer();
    ASSERT_NE(Creature(), nullptr);
    Steps(1);  // the path is made
    ASSERT_NE(Creature(), nullptr);
    Steps(1);
    EXPECT_EQ(Creature(), nullptr);
    EXPECT_EQ(Windows(), 0) << "a model without a window shows none";
}

// Start and target are the same point, so distance alone would count as arrival from the outset.
// The creature must still last its full time.
TEST_F(CreatureTest, AStandingCreatureStaresAtThePlayerAndGoesAfterItsTime) {
    // DefaultEntityStanding: IsNotMove, 1.5 s; the player is at (0, 0.9, -15).
    TriggerSpawnEntity& zone = ZoneScene(Scare("DefaultEntityStanding", "WindowScream", false), {5.f, 0.f, 0.f}, {5.f, 0.f, 0.f});
    zone.OnTriggerPlayer();
    GameEntity* creature = Creature();
    ASSERT_NE(creature, nullptr);
    Steps(1);
    // From (5, 0, 0) to the player's (0, -15) on the ground. The y is 0 because the stare is
    // expected to be level, not tilted up to the body's centre.
    const glm::vec3 toPlayer = glm::normalize(glm::vec3(-5.f, 0.f, -15.f));
    EXPECT_NEAR(glm::dot(creature->GetTransform().Forward(), toPlayer), 1.f, 1e-4f);
    const glm::vec3 stood = creature->GetTransform().Position();
    // 1.5 s are 75 steps. With the one above this makes 74, so it must still be there; two more
    // make 76, which allows a step for rounding.
    Steps(73);
    ASSERT_NE(Creature(), nullptr);
    EXPECT_LT(glm::distance(creature->GetTransform().Position(), stood), 1e-4f);
    Steps(2);
    EXPECT_EQ(Creature(), nullptr);
    EXPECT_EQ(Count("ReclaimEntity"), 1) << "reclaimed once, not again by the arrival test of the same step";
    EXPECT_EQ(Windows(), 1);
}

TEST_F(CreatureTest, AStaringZombieRunsAllTheSameAndEndsAtWhicheverComesFirst) {
    // ZombieStaring: IsNotMove, 3 s, 4 m/s. Twenty metres take 5 s: its time ends it; two metres: arrival does.
    struct Case {
        // Steps is the expected lifetime when time ends the run; 0 marks the case that ends by
        // arrival.
        glm::vec3 Target;
        int Steps;
    };
    for (const Case each : {Case{{10.f, 0.f, 5.f}, 150}, Case{{-8.f, 0.f, 5.f}, 0}}) {
        SCOPED_TRACE(each.Target.x);
        // Each case gets its own world, so no creature, window or log line carries over from the
        // one before. The fixture's own world stays unloaded here.
        testing::NightWorld world;
        TriggerSpawnEntity* zone = nullptr;
        auto model = world.Scare("ZombieStaring", "", false);
        world.Configure = [&](engine::Scene& scene) {
            Position& spawn = world.Spawn(scene, "Spawn", {-10.f, 0.f, 5.f}, each.Target);
            zone = &world.Zone(scene, "Zone", {15.f, 1.f, 15.f}, {1.f, 2.f, 1.f}, model, spawn);
        };
        world.Load();
        zone->OnTriggerPlayer();
        GameEntity* creature = world.engine.ActiveScene()->FindComponent<GameEntity>(false);
        ASSERT_NE(creature, nullptr);
        int steps = 0;
        float farthest = -10.f;
        // The search comes first on each pass, so creature is dereferenced only while it still
        // exists; 400 steps bound a run that never ends.
        while (world.engine.ActiveScene()->FindComponent<GameEntity>(false) && steps < 400) {
            farthest = std::max(farthest, creature->GetTransform().Position().x);
            world.Steps(1);
            ++steps;
        }
        // 3 s are 150 steps, in which 4 m/s covers up to 12 m, from x = -10 to about 2. The short
        // case needs about 0.5 s, or 25 steps, well under 100.
        if (each.Steps) {
            EXPECT_NEAR(steps, each.Steps, 1) << "its 3 s";
            EXPECT_GT(farthest, -1.f) << "it ran";
        } else {
            EXPECT_LT(steps, 100) << "arrival";
        }
    }
}

// The floor reaches from -20 to 20, so x = 60 has no mesh under it. The log and the window are
// checked before any step, as both must come from the release itself; the object's absence is
// checked one step later.
TEST_F(CreatureTest, ACreatureStartedOffTheMeshWarnsAndIsReclaimedAtOnceWithItsWindow) {
    TriggerSpawnEntity& zone = ZoneScene(Scare("DefaultEntity", "WindowScream", false), {60.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    zone.OnTriggerPlayer();
    EXPECT_EQ(Count("DefaultEntity started off the navigation mesh at (60.00, 0.00, 0.00): reclaimed at once"), 1);
    EXPECT_EQ(Count("ReclaimEntity"), 1);
    EXPECT_EQ(Windows(), 1);
    Steps(1);
    EXPECT_EQ(Creature(), nullptr);
}

TEST_F(CreatureTest, ATargetItCannotReachIsRunToTheNearestPointAndEndsThere) {
    // A closed 6 x 6 room round (10, 10).
    TriggerSpawnEntity& zone = ZoneScene(Scare("DefaultEntity", "", false), {-10.f, 0.f, 10.f}, {10.f, 0.f, 10.f},
                                         [](engine::Scene& scene) {
                                             auto wall = [&](glm::vec3 at, glm::vec3 size) {
                                                 engine::SceneObject& o = scene.CreateObject("Room");
                                                 o.GetTransform().SetPosition(at);
                                                 o.AddComponent<engine::BoxCollider>().SetSize(size);
                                             };
                                             wall({7.f, 1.5f, 10.f}, {1.f, 3.f, 7.f});
                                             wall({13.f, 1.5f, 10.f}, {1.f, 3.f, 7.f});
                                             wall({10.f, 1.5f, 7.f}, {7.f, 3.f, 1.f});
                                             wall({10.f, 1.5f, 13.f}, {7.f, 3.f, 1.f});
                                         });
    zone.OnTriggerPlayer();
    GameEntity* creature = Creature();
    ASSERT_NE(creature, nullptr);
    glm::vec3 last{0.f};
    for (int i = 0; i < 600 && Creature(); ++i) {
        // Recorded before the step, because the step that reclaims the creature leaves no position
        // to read afterwards.
        last = creature->GetTransform().Position();
        Steps(1);
    }
    EXPECT_EQ(Creature(), nullptr);
    // Outside the room, by whichever wall (each is as near the target as the other).
    EXPECT_TRUE(last.x < 6.2f || last.x > 13.8f || last.z < 6.2f || last.z > 13.8f) << last.x << ", " << last.z;
    // A corner of the room, around (6.2, 6.2), is about 5.4 m from the centre, so 4.5 accepts a
    // stop along a wall and rejects one at a corner.
    EXPECT_LT(glm::distance(glm::vec2(last.x, last.z), glm::vec2(10.f, 10.f)), 4.5f);
}

TEST_F(CreatureTest, WhileThePauseHoldsASequenceCreatureShowsNoWindowButATriggerOneDoes) {
    Position* spawn = nullptr;
    TriggerSpawnEntity* zone = nullptr;
    auto model = Scare("DefaultEntity", "WindowScream", true);
    Configure = [&](engine::Scene& scene) {
        spawn = &Spawn(scene, "Spawn", {-3.f, 0.f, 5.f}, {3.f, 0.f, 5.f});
        // Load sets Sequence before it calls Configure, so the entry can be added here, ahead of
        // OnSpawn.
        Sequence->_modelsScreamSequence.push_back({model, spawn->HandleAs<Position>()});
        zone = &Zone(scene, "Zone", {15.f, 1.f, 15.f}, {1.f, 2.f, 1.f}, model, *spawn);
    };
    Load();
    Sequence->OnSpawn();
    zone->OnTriggerPlayer();
    EXPECT_EQ(engine.ActiveScene()->FindComponents<GameEntity>(false).size(), 2u);
    Walker->Paused = true;
    int windows = 0;
    for (int i = 0; i < 200; ++i) {
        Steps(1);
        // The greatest count is kept, so the check holds even if a window has gone by the last
        // step. Both creatures run the same 6 m, so a second window would show up as 2.
        windows = std::max(windows, Windows());
    }
    EXPECT_TRUE(engine.ActiveScene()->FindComponents<GameEntity>(false).empty()) << "creatures run on while paused";
    EXPECT_EQ(windows, 1) << "only the trigger's";
}

}  // namespace
}  // namespace hush
