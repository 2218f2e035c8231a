/*
 * Runs agents over a flat test floor and checks how they plan, move, stop and report. A request
 * made with SetDestination stays pending until a later step plans it; from then on each step moves
 * the agent through the crowd, which writes its position back to the transform. Most tests
 * therefore follow one pattern: build the mesh, place an agent, ask for a target, step until it
 * has arrived, then measure. Further tests cover agents off the mesh, the field ranges of the
 * component, and memory use while running.
 */
#include <gtest/gtest.h>

#include <DetourAlloc.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/ContentLoader.h"
#include "engine/SceneManager.h"
#include "tests/engine/navigation/NavigationTestScene.h"
#include "tests/support/AllocationCounter.h"

namespace hush::engine {
namespace {

using testing::NavigationFixture;

// What RemainingDistance and Destination answer when the value is not known, so that a comparison
// such as "less than 1" cannot pass by accident.
constexpr float Inf = std::numeric_limits<float>::infinity();

// Distance over the ground. Height is left out because the mesh need not lie exactly on the floor.
float Flat(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

class NavMeshAgentTest : public ::testing::Test, public NavigationFixture {
protected:
    // Gives each test a fresh open floor with its mesh already built. A test that adds walls has
    // to call Build again, or its agents would walk on the mesh without them.
    NavMeshAgentTest() {
        Floor();
        Build();
    }
};

TEST_F(NavMeshAgentTest, RunsToItsDestinationAndStopsThere) {
    NavMeshAgent& agent = Agent("Runner", {-10.f, 0.f, 0.f});
    ASSERT_TRUE(agent.IsOnNavMesh());
    ASSERT_TRUE(agent.SetDestination({10.f, 0.f, 0.f}));
    // Asked, not yet planned: pending, and no distance that could pass for an arrival.
    EXPECT_TRUE(agent.PathPending());
    EXPECT_EQ(agent.RemainingDistance(), Inf);
    EXPECT_NEAR(agent.Destination().x, 10.f, 1e-3f);
    // One step is enough to plan a path over an open floor.
    Steps(1);
    EXPECT_FALSE(agent.PathPending());
    EXPECT_TRUE(agent.HasPath());
    EXPECT_EQ(agent.PathStatus(), NavMeshPathStatus::Complete);
    EXPECT_NEAR(agent.RemainingDistance(), 20.f, 0.2f);

    const int steps = StepsUntil([&] { return Arrived(agent); });
    // 20 m at 3.5 m/s with 8 m/s² each way: a little under 6.2 s.
    EXPECT_GT(steps, 280);
    EXPECT_LT(steps, 340);
    EXPECT_NEAR(agent.GetTransform().Position().x, 10.f, 0.06f);
    // On arrival the path is dropped and the distance reads 0, not infinity, so code that waits
    // for a small distance sees the end.
    EXPECT_FALSE(agent.HasPath());
    EXPECT_EQ(agent.RemainingDistance(), 0.f);
    const glm::vec3 there = agent.GetTransform().Position();
    // One more second of steps would bring out an agent that drifts or circles about its target.
    Steps(50);
    EXPECT_LT(glm::distance(agent.GetTransform().Position(), there), 1e-3f);
    EXPECT_EQ(agent.Velocity(), glm::vec3(0.f));
}

TEST_F(NavMeshAgentTest, RemainingDistanceFollowsThePathAroundAWall) {
    Wall("Wall", {0.f, 0.f, 0.f}, {1.f, 0.f, 20.f});  // from z = -10 to 10
    Build();
    NavMeshAgent& agent = Agent("Runner", {-4.f, 0.f, 0.f});
    ASSERT_TRUE(agent.SetDestination({4.f, 0.f, 0.f}));
    Steps(1);
    ASSERT_FALSE(agent.PathPending());
    // Round either end of the wall: about 2 * sqrt(4.9² + 10.4²) against 8 straight.
    EXPECT_GT(agent.RemainingDistance(), 22.f);
    EXPECT_LT(agent.RemainingDistance(), 24.f);
    float last = agent.RemainingDistance();
    bool shrinking = true;
    for (int i = 0; i < 50; ++i) {
        Steps(5);
        // The small allowance is for rounding. A distance that jumped at a corner of the path
        // would go beyond it.
        shrinking = shrinking && agent.RemainingDistance() <= last + 1e-3f;
        last = agent.RemainingDistance();
    }
    EXPECT_TRUE(shrinking);
    EXPECT_LE(StepsUntil([&] { return Arrived(agent); }), 600);
    EXPECT_LT(Flat(agent.GetTransform().Position(), {4.f, 0.f, 0.f}), 0.06f);
}

TEST_F(NavMeshAgentTest, StopsAtItsStoppingDistance) {
    // The function passed to Agent sets up the component as part of making it.
    NavMeshAgent& agent = Agent("Runner", {-5.f, 0.f, 0.f}, [](NavMeshAgent& a) { a.SetStoppingDistance(2.f); });
    ASSERT_TRUE(agent.SetDestination({5.f, 0.f, 0.f}));
    ASSERT_LE(StepsUntil([&] { return Arrived(agent); }), 600);
    const float left = Flat(agent.GetTransform().Position(), {5.f, 0.f, 0.f});
    // Checked from both sides: stopping well short of the two metres would be as wrong as running
    // past them.
    EXPECT_GT(left, 1.8f);
    EXPECT_LE(left, 2.01f);
    EXPECT_NEAR(agent.RemainingDistance(), left, 0.05f);
    Steps(25);
    EXPECT_NEAR(Flat(agent.GetTransform().Position(), {5.f, 0.f, 0.f}), left, 1e-3f);
}

TEST_F(NavMeshAgentTest, ATargetWithinTheStoppingDistanceArrivesOnceItsPathIsReady) {
    NavMeshAgent& agent = Agent("Runner", {0.f, 0.f, 0.f}, [](NavMeshAgent& a) { a.SetStoppingDistance(0.5f); });
    ASSERT_TRUE(agent.SetDestination({0.3f, 0.f, 0.f}));
    // The target is 0.3 m away and the stopping distance is 0.5, yet a pending path does not count
    // as arrived.
    EXPECT_FALSE(Arrived(agent));
    Steps(1);
    EXPECT_TRUE(Arrived(agent));
}

TEST_F(NavMeshAgentTest, DestinationReadsTheSnappedTargetElseItsOwnPlace) {
    NavMeshAgent& agent = Agent("Runner", {3.f, 0.f, 3.f});
    // With no request made, the destination is where the agent stands.
    EXPECT_NEAR(Flat(agent.Destination(), {3.f, 0.f, 3.f}), 0.f, 1e-3f);
    // Asked for a point a metre above the floor: the destination is the point on the mesh below it.
    ASSERT_TRUE(agent.SetDestination({-3.f, 1.f, 2.f}));
    EXPECT_NEAR(agent.Destination().x, -3.f, 1e-3f);
    EXPECT_LT(agent.Destination().y, 0.3f);
    // Nowhere near the mesh: refused, and the request before it stands.
    EXPECT_FALSE(agent.SetDestination({60.f, 0.f, 0.f}));
    EXPECT_NEAR(agent.Destination().x, -3.f, 1e-3f);
    EXPECT_TRUE(agent.PathPending());
}

TEST_F(NavMeshAgentTest, IsStoppedHaltsAndKeepsThePath) {
    NavMeshAgent& agent = Agent("Runner", {-10.f, 0.f, 0.f});
    ASSERT_TRUE(agent.SetDestination({10.f, 0.f, 0.f}));
    Steps(100);
    agent.SetIsStopped(true);
    const glm::vec3 halted = agent.GetTransform().Position();
    Steps(50);
    EXPECT_LT(glm::distance(agent.GetTransform().Position(), halted), 1e-3f);
    EXPECT_TRUE(agent.IsStopped());
    EXPECT_TRUE(agent.HasPath());
    // The way is straight along x, so what is left is the target's 10 less the agent's x.
    EXPECT_NEAR(agent.RemainingDistance(), 10.f - halted.x, 0.1f);
    agent.SetIsStopped(false);
    EXPECT_LE(StepsUntil([&] { return Arrived(agent); }), 400);
    EXPECT_NEAR(agent.GetTransform().Position().x, 10.f, 0.06f);
}

TEST_F(NavMeshAgentTest, WarpTeleportsAndClearsThePath) {
    NavMeshAgent& agent = Agent("Runner", {0.f, 0.f, 0.f});
    ASSERT_TRUE(agent.SetDestination({10.f, 0.f, 0.f}));
    Steps(20);
    EXPECT_TRUE(agent.Warp({-8.f, 0.5f, 4.f}));
    EXPECT_NEAR(Flat(agent.GetTransform().Position(), {-8.f, 0.f, 4.f}), 0.f, 1e-3f);
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FALSE(agent.PathPending());
    EXPECT_EQ(agent.RemainingDistance(), 0.f);
    // Stepping on shows that the crowd holds the new place too; had only the transform been moved,
    // the next step would pull it back.
    Steps(20);
    EXPECT_NEAR(Flat(agent.GetTransform().Position(), {-8.f, 0.f, 4.f}), 0.f, 1e-3f);
    // 80 is far beyond the edge of the floor at 15, so there is no mesh to land on.
    EXPECT_FALSE(agent.Warp({80.f, 0.f, 0.f}));
}

TEST_F(NavMeshAgentTest, SwitchedOffAndOnItAttachesWhereItsObjectNowStands) {
    NavMeshAgent& agent = Agent("Runner", {0.f, 0.f, 0.f});
    Steps(2);
    // Moving the transform alone would be undone at the next step. Switching the agent off and on
    // takes it out of the crowd and puts it back in at the place where the object is then.
    agent.GetTransform().SetPosition({6.f, 0.f, -6.f});
    agent.SetEnabled(false);
    agent.SetEnabled(true);
    ASSERT_TRUE(agent.IsOnNavMesh());
    EXPECT_NEAR(Flat(agent.GetTransform().Position(), {6.f, 0.f, -6.f}), 0.f, 1e-3f);
    Steps(5);
    EXPECT_NEAR(Flat(agent.GetTransform().Position(), {6.f, 0.f, -6.f}), 0.f, 1e-3f);
}

TEST_F(NavMeshAgentTest, ATransformMovedByCodeIsPutBackByTheCrowd) {
    NavMeshAgent& agent = Agent("Runner", {0.f, 0.f, 0.f});
    // While an agent is in the crowd, the crowd's position is the one that counts. Code that wants
    // to move an agent has to use Warp.
    agent.GetTransform().SetPosition({5.f, 0.f, 5.f});
    Steps(1);
    EXPECT_NEAR(Flat(agent.GetTransform().Position(), {0.f, 0.f, 0.f}), 0.f, 1e-3f);
}

TEST_F(NavMeshAgentTest, QueriesOffTheMeshWarnOnceEachAndReturnDefaults) {
    struct Case {
        const char* Name;
        std::function<NavMeshAgent&(NavigationFixture&)> Make;
        // The warning expected from placing the agent; an empty text means that none is looked
        // for.
        std::string Expected;
    };
    const Case cases[] = {
        {"placed far from the mesh", [](NavigationFixture& f) -> NavMeshAgent& { return f.Agent("Lost", {80.f, 0.f, 0.f}); },
         "no navigation mesh within reach of (80.00, 0.00, 0.00)"},
        {"disabled",
         [](NavigationFixture& f) -> NavMeshAgent& {
             NavMeshAgent& agent = f.Agent("Lost", {0.f, 0.f, 0.f});
             agent.SetEnabled(false);
             return agent;
         },
         ""},
        {"on an inactive object",
         [](NavigationFixture& f) -> NavMeshAgent& {
             NavMeshAgent& agent = f.Agent("Lost", {0.f, 0.f, 0.f});
             agent.Object().SetActive(false);
             return agent;
         },
         ""},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        // A new scene for each case, so its warnings are counted from zero.
        NavigationFixture scene;
        scene.Floor();
        scene.Build();
        NavMeshAgent& agent = each.Make(scene);
        if (!each.Expected.empty()) {
            EXPECT_EQ(scene.WarningsContaining(each.Expected), 1);
        }
        EXPECT_FALSE(agent.IsOnNavMesh());
        // The second round asks the same again and must not add a warning.
        for (int round = 0; round < 2; ++round) {
            EXPECT_FALSE(agent.SetDestination({1.f, 0.f, 1.f}));
            EXPECT_EQ(agent.Destination(), glm::vec3(Inf));
            EXPECT_FALSE(agent.PathPending());
            EXPECT_FALSE(agent.HasPath());
            EXPECT_EQ(agent.PathStatus(), NavMeshPathStatus::Invalid);
            EXPECT_EQ(agent.RemainingDistance(), Inf);
            EXPECT_EQ(agent.Velocity(), glm::vec3(0.f));
            agent.ResetPath();
            scene.Steps(1);
        }
        const std::string line = "NavMeshAgent on 'Lost': RemainingDistance can only be used on an active agent "
                                 "placed on a navigation mesh";
        EXPECT_EQ(scene.WarningsContaining(line), 1);
        // One for each of the eight calls in the loop, from SetDestination to ResetPath.
        // IsOnNavMesh is not among them: it is the question to ask first, and it answers without a
        // warning.
        EXPECT_EQ(scene.WarningsContaining("can only be used"), 8);
    }
}

TEST_F(NavMeshAgentTest, ATargetItCannotReachGivesAPartialPathThatItRunsToTheEndOf) {
    // A closed room round (8, 8): its inside has mesh, but none of it joins the floor outside.
    Wall("RoomWest", {5.f, 0.f, 8.f}, {1.f, 0.f, 7.f});
    Wall("RoomEast", {11.f, 0.f, 8.f}, {1.f, 0.f, 7.f});
    Wall("RoomSouth", {8.f, 0.f, 5.f}, {7.f, 0.f, 1.f});
    Wall("RoomNorth", {8.f, 0.f, 11.f}, {7.f, 0.f, 1.f});
    Build();
    NavMeshAgent& agent = Agent("Runner", {-5.f, 0.f, -5.f});
    ASSERT_TRUE(agent.SetDestination({8.f, 0.f, 8.f}));
    // The search may be spread over several steps, so the test waits for it and does not count on
    // a single one.
    ASSERT_LE(StepsUntil([&] { return !agent.PathPending(); }), 30);
    EXPECT_TRUE(agent.HasPath());
    EXPECT_EQ(agent.PathStatus(), NavMeshPathStatus::Partial);
    ASSERT_LE(StepsUntil([&] { return Arrived(agent); }), 1500);
    // It stands outside the room, by one of its walls (each is as near as the other).
    const glm::vec3 at = agent.GetTransform().Position();
    // The outer faces are at 4.5 and 11.5, and an agent standing inside would fail all four
    // comparisons.
    EXPECT_TRUE(at.x < 4.6f || at.x > 11.4f || at.z < 4.6f || at.z > 11.4f);
    // From the centre to an outer face is 3.5 m; the rest leaves room for the agent's own width.
    EXPECT_LT(Flat(at, {8.f, 0.f, 8.f}), 4.5f);
}

TEST_F(NavMeshAgentTest, TenAgentsCrossingOneAnotherAllArrive) {
    // Ten agents on a circle, each sent to the point opposite: they all meet in the middle.
    std::vector<NavMeshAgent*> agents;
    std::vector<glm::vec3> targets;
    for (int i = 0; i < 10; ++i) {
        // A tenth of a full turn apart. The first starts at (10, 0) and is sent to (-10, 0), and
        // so on round the circle.
        const float angle = 6.2831853f * static_cast<float>(i) / 10.f;
        const glm::vec3 onCircle{10.f * std::cos(angle), 0.f, 10.f * std::sin(angle)};
        agents.push_back(&Agent("Runner" + std::to_string(i), onCircle,
                                [](NavMeshAgent& a) { a.SetStoppingDistance(0.5f); }));
        targets.push_back(-onCircle);
    }
    for (std::size_t i = 0; i < agents.size(); ++i) ASSERT_TRUE(agents[i]->SetDestination(targets[i]));
    const int steps = StepsUntil([&] {
        for (const NavMeshAgent* agent : agents) {
            if (!Arrived(*agent)) return false;
        }
        return true;
    });
    // 20 m at 3.5 m/s is under 6 s alone; the crowd in the middle may cost some.
    EXPECT_LE(steps, 750);
    for (std::size_t i = 0; i < agents.size(); ++i) {
        // The stopping distance of 0.5 plus a little for rounding: being pushed aside by others
        // must not pass for an arrival.
        EXPECT_LE(Flat(agents[i]->GetTransform().Position(), targets[i]), 0.51f) << agents[i]->Object().Name();
    }
    EXPECT_EQ(Nav().PlacedAgentCount(), 10);
}

TEST_F(NavMeshAgentTest, WithoutAutoBrakingItRunsTheLastStretchAtFullSpeed) {
    // Returns the steps needed and passes out the speed near the target. Each call has its own
    // scene, so braking is the only difference between the two runs.
    auto timeToArrive = [](bool braking, float& speedNearEnd) {
        NavigationFixture scene;
        scene.Floor();
        scene.Build();
        NavMeshAgent& agent =
            scene.Agent("Runner", {-5.f, 0.f, 0.f}, [&](NavMeshAgent& a) { a.SetAutoBraking(braking); });
        agent.SetDestination({5.f, 0.f, 0.f});
        speedNearEnd = 0.f;
        return scene.StepsUntil([&] {
            // Takes the speed once, at the first step within 0.15 m of the target; the comparison
            // with 0 keeps later steps from replacing it. An agent that brakes at 8 m/s² can have
            // at most the root of 2 * 8 * 0.15 there, about 1.55 m/s, which is why 2 is the limit
            // below.
            if (agent.GetTransform().Position().x > 4.85f && speedNearEnd == 0.f)
                speedNearEnd = glm::length(agent.Velocity());
            return NavigationFixture::Arrived(agent);
        });
    };
    float brakingSpeed = 0.f;
    float fullSpeed = 0.f;
    const int braking = timeToArrive(true, brakingSpeed);
    const int running = timeToArrive(false, fullSpeed);
    EXPECT_LT(running, braking);
    EXPECT_NEAR(fullSpeed, 3.5f, 0.05f);
    EXPECT_LT(brakingSpeed, 2.f);
}

TEST_F(NavMeshAgentTest, FacesWhereItWalksUnlessRotationIsLeftToCode) {
    NavMeshAgent& turning = Agent("Turning", {0.f, 0.f, -5.f});
    NavMeshAgent& fixed = Agent("Fixed", {0.f, 0.f, 5.f}, [](NavMeshAgent& a) { a.SetUpdateRotation(false); });
    turning.SetDestination({10.f, 0.f, -5.f});
    fixed.SetDestination({10.f, 0.f, 5.f});
    // 90 degrees at 120 degrees a second: in place after 0.75 s.
    Steps(45);
    // Both agents start out facing along z and walk along x, so the one that turns ends with its
    // forward on x and the other keeps z.
    EXPECT_NEAR(turning.GetTransform().Forward().x, 1.f, 1e-3f);
    EXPECT_NEAR(fixed.GetTransform().Forward().z, 1.f, 1e-6f);
}

TEST_F(NavMeshAgentTest, SpeedChangesApplyAtTheNextStep) {
    // With this acceleration going from 3.5 to 8 takes 0.0045 s, less than one step, so the speed
    // measured below depends on the new limit alone.
    NavMeshAgent& agent = Agent("Runner", {-10.f, 0.f, 0.f}, [](NavMeshAgent& a) { a.SetAcceleration(1000.f); });
    agent.SetDestination({10.f, 0.f, 0.f});
    Steps(20);
    agent.SetSpeed(8.f);
    Steps(2);
    EXPECT_NEAR(glm::length(agent.Velocity()), 8.f, 0.05f);
}

TEST_F(NavMeshAgentTest, ARebuiltMeshKeepsAgentsRunningWhereTheyStand) {
    NavMeshAgent& agent = Agent("Runner", {-10.f, 0.f, 0.f});
    agent.SetDestination({10.f, 0.f, 0.f});
    Steps(60);
    const float x = agent.GetTransform().Position().x;
    // The polygons of the old path belong to the old mesh, so the agent has to be placed anew and
    // its path planned again. The destination survives, which is why the path is pending and not
    // gone.
    Build();
    ASSERT_TRUE(agent.IsOnNavMesh());
    EXPECT_NEAR(agent.GetTransform().Position().x, x, 1e-3f);
    EXPECT_TRUE(agent.PathPending());
    EXPECT_LE(StepsUntil([&] { return Arrived(agent); }), 400);
    EXPECT_NEAR(agent.GetTransform().Position().x, 10.f, 0.06f);
}

TEST_F(NavMeshAgentTest, ADestroyedAgentLeavesTheCrowd) {
    NavMeshAgent& agent = Agent("Runner", {0.f, 0.f, 0.f});
    agent.SetDestination({5.f, 0.f, 0.f});
    ASSERT_EQ(Nav().PlacedAgentCount(), 1);
    TheScene().Destroy(agent.Object());
    // The object is taken out by this step at the latest. The reference to the agent must not be
    // used from here on.
    Steps(1);
    EXPECT_EQ(Nav().PlacedAgentCount(), 0);
    // Further steps show that the crowd runs on without the agent it had been moving.
    Steps(5);
}

TEST(NavMeshAgentContent, FieldsHaveTheirDefaultsAndRangesAndSnapshotsSeeThePath) {
    Engine engine;
    const ComponentType* type = engine.Components().Find("NavMeshAgent");
    ASSERT_NE(type, nullptr);
    // Read from an agent that belongs to no scene. The capitalised names are the fields that
    // content can set; those in lower case are state that a snapshot reports.
    const nlohmann::json defaults = type->ReadAll(NavMeshAgent());
    EXPECT_FLOAT_EQ(defaults["Speed"].get<float>(), 3.5f);
    EXPECT_FLOAT_EQ(defaults["Acceleration"].get<float>(), 8.f);
    EXPECT_FLOAT_EQ(defaults["AngularSpeed"].get<float>(), 120.f);
    EXPECT_FLOAT_EQ(defaults["StoppingDistance"].get<float>(), 0.f);
    EXPECT_TRUE(defaults["AutoBraking"].get<bool>());
    // Off the mesh the snapshot says so without a warning: unknown distance and destination read null.
    EXPECT_FALSE(defaults["isOnNavMesh"].get<bool>());
    // JSON has no number for infinity, so an unknown value is written as null.
    EXPECT_TRUE(defaults["remainingDistance"].is_null());
    EXPECT_TRUE(defaults["destination"][0].is_null());
    EXPECT_FALSE(defaults["pathPending"].get<bool>());

    // 120 is above the upper limit of 100. The load has to stop with an error that names file,
    // object, component and field, and must not quietly bring the value into range.
    const nlohmann::json scene = {
        {"objects", {{{"name", "Creature"}, {"components", {{{"type", "NavMeshAgent"}, {"Speed", 120}}}}}}}};
    Scene scratch(engine, "Check", nullptr);
    try {
        engine.Content().BuildScene(scratch, scene, "scenes/check.json");
        FAIL() << "a speed beyond the range loaded";
    } catch (const ContentError& error) {
        EXPECT_STREQ(error.what(),
                     "scenes/check.json: object 'Creature', component NavMeshAgent: field 'Speed' is 120, editor "
                     "range is 0 to 100");
    }
}

// At namespace scope because Detour takes plain function pointers, which cannot carry captured
// state.
std::atomic<std::size_t> detourAllocations{0};

void* CountingDetourAlloc(std::size_t size, dtAllocHint) {
    detourAllocations.fetch_add(1, std::memory_order_relaxed);
    // Plain malloc, to match the free that is installed beside it.
    return std::malloc(size);
}

TEST_F(NavMeshAgentTest, SteadyStepsWithAgentsRunningAllocateNothing) {
    std::vector<NavMeshAgent*> agents;
    // Ten lanes two metres apart, from z = -9 to 9, each 24 m long. The 105 steps of this test
    // cover less than 8 m, so all agents are still running when it ends.
    for (int i = 0; i < 10; ++i) agents.push_back(&Agent("Runner", {-12.f, 0.f, 2.f * i - 9.f}));
    for (NavMeshAgent* agent : agents) agent->SetDestination(agent->GetTransform().Position() + glm::vec3(24.f, 0.f, 0.f));
    // Lets the paths be planned and the buffers grow before counting starts; the claim is about
    // steady running, not about the first steps.
    Steps(5);
    // Detour's default allocator uses malloc and free as well, so memory it took before the
    // exchange can be released by this function.
    dtAllocSetCustom(&CountingDetourAlloc, [](void* memory) { std::free(memory); });
    const std::size_t before = testing::AllocationCount();
    const std::size_t detourBefore = detourAllocations.load();
    float read = 0.f;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        // The queries are part of what is measured. Their results are added up and checked at the
        // end, so that the calls have a use.
        for (NavMeshAgent* agent : agents) read += agent->RemainingDistance() + (agent->PathPending() ? 1.f : 0.f);
    }
    const std::size_t made = testing::AllocationCount() - before;
    // Null puts Detour's own allocator back, before the fixture is torn down and other tests run.
    dtAllocSetCustom(nullptr, nullptr);
    EXPECT_EQ(detourAllocations.load() - detourBefore, 0u);
    // Where the general counter is not active its numbers prove nothing, so only the Detour count
    // is checked there.
    if (testing::IsCounting()) {
        EXPECT_EQ(made, 0u);
    }
    EXPECT_GT(read, 0.f);
}

}  // namespace
}  // namespace hush::engine
