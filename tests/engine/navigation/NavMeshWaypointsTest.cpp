/*
 * Drives an agent over a built mesh with a waypoint list on the same object and follows the list's
 * index and arrival count, once looping and once ending at the last point.
 */
#include <gtest/gtest.h>

#include "engine/navigation/NavMeshWaypoints.h"
#include "tests/engine/navigation/NavigationTestScene.h"

namespace hush::engine {
namespace {

using testing::NavigationFixture;

TEST(NavMeshWaypoints, SendsItsAgentThroughThePointsInTurnAndLoopsOrStays) {
    for (const bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        NavigationFixture scene;
        scene.Floor();
        scene.Build();
        NavMeshWaypoints* waypoints = nullptr;
        NavMeshAgent& agent = scene.Agent("Runner", {0.f, 0.f, 0.f}, [&](NavMeshAgent& a) {
            a.SetSpeed(6.f);
            waypoints = &a.Object().AddComponent<NavMeshWaypoints>();
            // The middle point is far off the mesh: skipped.
            waypoints->Points = {{4.f, 0.f, 0.f}, {90.f, 0.f, 0.f}, {4.f, 0.f, 4.f}};
            waypoints->Loop = loop;
        });
        scene.Steps(1);
        EXPECT_EQ(waypoints->Index(), 0);
        scene.StepsUntil([&] { return waypoints->Arrivals() == 1; }, 500);
        // The index goes from 0 straight to 2, and the skipped point adds no arrival.
        EXPECT_EQ(waypoints->Index(), 2);
        scene.StepsUntil([&] { return waypoints->Arrivals() == 2; }, 500);
        EXPECT_NEAR(agent.GetTransform().Position().z, 4.f, 0.06f);
        scene.Steps(30);
        if (loop) {
            EXPECT_EQ(waypoints->Index(), 0);
            // Thirty steps are 0.6 s, time enough at a speed of 6 to get well away from z = 4
            // towards the first point at z = 0.
            EXPECT_LT(agent.GetTransform().Position().z, 3.f);
        } else {
            EXPECT_EQ(waypoints->Arrivals(), 2);
            EXPECT_NEAR(agent.GetTransform().Position().z, 4.f, 0.06f);
        }
    }
}

}  // namespace
}  // namespace hush::engine
