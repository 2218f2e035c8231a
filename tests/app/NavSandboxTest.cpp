/*
 * Plays one scripted 30-second run of the nav mesh scene and compares two snapshots, one near the
 * start and one at the end. The run must succeed first, since all later checks read what it
 * recorded.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/HushProcess.h"

namespace hush::app {
namespace {

class NavSandbox : public testing::HushProcess {};

TEST_F(NavSandbox, ItsAgentsRunTheirRoundsOverTheMeshAndSnapshotsShowThePath) {
    ASSERT_EQ(Run("--scene NavSandbox", R"([
        {"at": 0.5, "snapshot": "started"},
        {"at": 30, "snapshot": "later"},
        {"at": 30, "quit": true}])"),
              0);
    EXPECT_EQ(Lines("log:"), std::vector<std::string>{}) << "no agent is left off the mesh";
    for (const char* agent : {"Agents/Runner", "Agents/Walker", "Agents/Sprinter", "Agents/Crosser"}) {
        SCOPED_TRACE(agent);
        EXPECT_EQ(State("started", agent, "NavMeshAgent", "isOnNavMesh"), true);
        EXPECT_EQ(State("started", agent, "NavMeshAgent", "pathPending"), false);
        EXPECT_TRUE(State("started", agent, "NavMeshAgent", "remainingDistance").is_number());
        EXPECT_TRUE(State("started", agent, "NavMeshAgent", "destination").is_array());
        // Index 0 is x and index 2 is z, so this is distance over the ground and a change of
        // height alone would not count.
        const float moved = std::hypot(Position("later", agent, 0) - Position("started", agent, 0),
                                       Position("later", agent, 2) - Position("started", agent, 2));
        EXPECT_GT(moved, 1.f);
        EXPECT_GE(State("later", agent, "NavMeshWaypoints", "arrivals").get<int>(), 1);
    }
    // The loop has no break, so the last snapshot wins, here "later"; the assertion below guards
    // the dereference.
    const nlohmann::json* render = nullptr;
    for (const auto& event : _events) {
        if (event.at("kind") == "snapshot") render = &event.at("render");
    }
    ASSERT_NE(render, nullptr);
    EXPECT_FLOAT_EQ(render->at("fogDensity").get<float>(), 0.05f);
}

}  // namespace
}  // namespace hush::app
