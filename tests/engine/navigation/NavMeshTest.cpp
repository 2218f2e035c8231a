/*
 * Builds navigation meshes over small scenes made in code, then asks SamplePosition whether and
 * where there is mesh near a point. Most tests follow one order: put colliders into a
 * NavigationFixture, call Build(), then query Nav(), since the mesh is made from what the scene
 * holds at that moment. The scene load test uses a bare Engine instead and never calls a build
 * itself, so its mesh has to come from the load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/SceneManager.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/navigation/NavigationTestScene.h"

namespace hush::engine {
namespace {

using testing::NavigationFixture;

constexpr float Inf = std::numeric_limits<float>::infinity();

// Whether an agent could stand at (x, z): the mesh is found straight below or above, within a cell's height.
bool Walkable(const Navigation& nav, float x, float z) {
    // Starting at y = 0.1 with a reach of 0.3, the sample finds mesh between y = -0.2 and 0.4,
    // which takes in the floor but not the top of a 3 m wall.
    const NavMeshHit hit = nav.SamplePosition({x, 0.1f, z}, 0.3f);
    // A hit alone is not enough: the nearest mesh may lie up to 0.3 to the side, at the rim of a
    // blocked area, so the point found must also be within 0.05 of the one asked for.
    return hit.Hit && std::abs(hit.Position.x - x) < 0.05f && std::abs(hit.Position.z - z) < 0.05f;
}

TEST(NavMesh, GrowsOnStaticCollidersAndAroundWhatBlocks) {
    // Each case adds one thing at (5, 0, 5) over a 30 x 30 floor; the question is whether the spot stays walkable.
    struct Case {
        const char* Name;
        std::function<void(NavigationFixture&)> Add;
        bool WalkableThere;
    };
    const Case cases[] = {
        {"nothing", [](NavigationFixture&) {}, true},
        {"a wall", [](NavigationFixture& f) { f.Wall("Wall", {5.f, 0.f, 5.f}, {1.f, 0.f, 6.f}); }, false},
        {"a wall turned 45 degrees",
         [](NavigationFixture& f) {
             // Wall() hands back its collider, so the object can still be turned before Build()
             // reads it. The probe sits at the wall's centre and is covered whatever the angle.
             f.Wall("Wall", {5.f, 0.f, 5.f}, {1.f, 0.f, 6.f}).Object().GetTransform().SetEulerAngles({0.f, 45.f, 0.f});
         },
         false},
        {"a sphere of radius 1 resting on the floor",
         [](NavigationFixture& f) {
             SceneObject& ball = f.TheScene().CreateObject("Ball");
             // The centre is one radius up, so the ball just touches the floor at the probed spot.
             ball.GetTransform().SetPosition({5.f, 1.f, 5.f});
             ball.AddComponent<SphereCollider>().SetRadius(1.f);
         },
         false},
        {"a capsule standing on the floor",
         [](NavigationFixture& f) {
             SceneObject& post = f.TheScene().CreateObject("Post");
             post.GetTransform().SetPosition({5.f, 1.f, 5.f});
             auto& capsule = post.AddComponent<CapsuleCollider>();
             capsule.SetRadius(0.5f);
             capsule.SetHeight(2.f);
         },
         false},
        {"a box that is a rigid body (it moves, so it is no level geometry)",
         [](NavigationFixture& f) {
             // The same kind of box as the blocking wall above; only the rigid body added next
             // makes the difference.
             BoxCollider& crate = f.Wall("Crate", {5.f, 0.f, 5.f}, {2.f, 0.f, 2.f});
             crate.Object().AddComponent<RigidBody>().SetKinematic(true);
         },
         true},
        {"a box under a parent that is a rigid body",
         [](NavigationFixture& f) {
             SceneObject& cart = f.TheScene().CreateObject("Cart");
             // The body is on the parent and the box's own object has none, so the build must also
             // look up the hierarchy to leave this box out.
             cart.AddComponent<RigidBody>().SetKinematic(true);
             SceneObject& side = f.TheScene().CreateObject("Side", &cart);
             side.GetTransform().SetPosition({5.f, 1.5f, 5.f});
             side.AddComponent<BoxCollider>().SetSize({2.f, 3.f, 2.f});
         },
         true},
        {"a trigger volume", [](NavigationFixture& f) { f.Wall("Zone", {5.f, 0.f, 5.f}, {2.f, 0.f, 2.f}).SetTrigger(true); },
         true},
        {"a disabled collider",
         [](NavigationFixture& f) { f.Wall("Off", {5.f, 0.f, 5.f}, {2.f, 0.f, 2.f}).SetEnabled(false); }, true},
        {"a collider under an inactive parent",
         [](NavigationFixture& f) {
             SceneObject& group = f.TheScene().CreateObject("Hidden");
             // Only the parent is switched off. The wall's own flag is left alone, so its collider
             // is out through the parent's state.
             group.SetActive(false);
             SceneObject& wall = f.TheScene().CreateObject("Wall", &group);
             wall.GetTransform().SetPosition({5.f, 1.5f, 5.f});
             wall.AddComponent<BoxCollider>().SetSize({2.f, 3.f, 2.f});
         },
         true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        NavigationFixture scene;
        scene.Floor();
        each.Add(scene);
        scene.Build();
        ASSERT_TRUE(scene.Nav().HasNavMesh());
        EXPECT_EQ(Walkable(scene.Nav(), 5.f, 5.f), each.WalkableThere);
        // This corner is far from anything a case adds. It shows that the floor has mesh at all,
        // so a blocked result at (5, 5) comes from the added object.
        EXPECT_TRUE(Walkable(scene.Nav(), -5.f, -5.f));
    }
}

TEST(NavMesh, KeepsAnAgentsRadiusFromWalls) {
    NavigationFixture scene;
    scene.Floor();
    scene.Wall("Wall", {0.f, 0.f, 0.f}, {2.f, 0.f, 10.f});  // faces at x = -1 and x = 1
    scene.Build();
    // The mesh keeps exactly the build's agent radius (0.4) from a face lying on a voxel boundary.
    const NavMeshHit hit = scene.Nav().SamplePosition({1.05f, 0.2f, 0.f}, 1.f);
    ASSERT_TRUE(hit.Hit);
    // The face at x = 1 plus the radius 0.4 gives 1.4. The sample starts at 1.05, inside the bare
    // strip, so the nearest point is the edge of the mesh.
    EXPECT_NEAR(hit.Position.x, 1.4f, 0.02f);
    EXPECT_TRUE(Walkable(scene.Nav(), 1.45f, 0.f));
}

TEST(NavMesh, ObstacleTopsCarryNoMeshButLowStepsDo) {
    NavigationFixture scene;
    scene.Floor();
    scene.Box("Block", {-6.f, 1.5f, -6.f}, {6.f, 3.f, 6.f});  // 3 m tall: an agent never gets up there
    scene.Box("Step", {6.f, 0.15f, 6.f}, {6.f, 0.3f, 6.f});  // 0.3 m: walked onto
    scene.Build();
    // The floor is 3 m below and out of reach of 1 m, so only mesh on top of the block could give
    // a hit.
    const NavMeshHit onBlock = scene.Nav().SamplePosition({-6.f, 3.1f, -6.f}, 1.f);
    EXPECT_FALSE(onBlock.Hit);
    // From inside the block the nearest mesh is the floor beside it, not an island on top.
    const NavMeshHit fromInside = scene.Nav().SamplePosition({-6.f, 2.5f, -4.f}, 4.f);
    ASSERT_TRUE(fromInside.Hit);
    // Mesh on top at y = 3 would be only 0.5 away and would win over the floor, which is more than
    // 2 m off. A low y therefore proves that the top is bare.
    EXPECT_LT(fromInside.Position.y, 0.5f);
    const NavMeshHit onStep = scene.Nav().SamplePosition({6.f, 0.4f, 6.f}, 0.5f);
    ASSERT_TRUE(onStep.Hit);
    EXPECT_NEAR(onStep.Position.y, 0.3f, 0.11f);
}

TEST(NavMesh, SamplePositionFindsTheNearestPointWithinTheDistance) {
    NavigationFixture scene;
    scene.Floor(20.f, 20.f);  // x and z from -10 to 10
    scene.Build();
    struct Case {
        const char* Name;
        glm::vec3 Source;
        float MaxDistance;
        bool Hit;
        glm::vec3 Expected;
    };
    // Expected heights are 0.1 although the floor's top is at 0, and each axis may be off by 0.15.
    // The corner case tells a sphere from a box: from (11.2, 11.2) the mesh corner near (9.2, 9.2)
    // is 2 away on each axis but about 2.83 in a straight line, beyond the reach of 2.
    const Case cases[] = {
        {"on the floor", {2.f, 0.f, 3.f}, 1.f, true, {2.f, 0.1f, 3.f}},
        {"one metre above it", {2.f, 1.f, 3.f}, 1.5f, true, {2.f, 0.1f, 3.f}},
        {"three metres above it, looking two metres", {2.f, 3.f, 3.f}, 2.f, false, {}},
        // An open edge is a ledge: the mesh stops a cell short of it, then the agent radius more.
        {"beyond the edge, within reach", {10.5f, 0.f, 0.f}, 2.f, true, {9.2f, 0.1f, 0.f}},
        {"far off the level", {40.f, 0.f, 0.f}, 5.f, false, {}},
        {"a box corner out of the sphere", {11.2f, 0.f, 11.2f}, 2.f, false, {}},
        {"a negative distance", {2.f, 0.f, 3.f}, -1.f, false, {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        const NavMeshHit hit = scene.Nav().SamplePosition(each.Source, each.MaxDistance);
        EXPECT_EQ(hit.Hit, each.Hit);
        // The normal is zero for hits and misses alike, so it cannot be used to tell them apart.
        EXPECT_EQ(hit.Normal, glm::vec3(0.f));
        if (each.Hit) {
            EXPECT_NEAR(hit.Position.x, each.Expected.x, 0.15f);
            EXPECT_NEAR(hit.Position.y, each.Expected.y, 0.15f);
            EXPECT_NEAR(hit.Position.z, each.Expected.z, 0.15f);
            EXPECT_NEAR(hit.Distance, glm::distance(hit.Position, each.Source), 1e-4f);
            EXPECT_LE(hit.Distance, each.MaxDistance);
        } else {
            // A miss reports infinity on every axis and as its distance, so it cannot be taken for
            // a hit at the origin.
            EXPECT_EQ(hit.Position, glm::vec3(Inf));
            EXPECT_EQ(hit.Distance, Inf);
        }
    }
}

TEST(NavMesh, ASceneLoadBuildsItFromTheNewLevelAndALevelWithoutGeometryHasNone) {
    Engine engine;
    engine.Scenes().Register("Level", [](Scene& scene) {
        SceneObject& floor = scene.CreateObject("Floor");
        floor.GetTransform().SetPosition({0.f, -0.5f, 0.f});
        floor.AddComponent<BoxCollider>().SetSize({10.f, 1.f, 10.f});
    });
    engine.Scenes().Register("Empty", [](Scene&) {});
    EXPECT_FALSE(engine.GetNavigation().HasNavMesh());
    engine.Scenes().LoadSceneNow("Level");
    EXPECT_TRUE(engine.GetNavigation().HasNavMesh());
    EXPECT_GT(engine.GetNavigation().PolygonCount(), 0);
    EXPECT_TRUE(engine.GetNavigation().SamplePosition({0.f, 0.f, 0.f}, 0.5f).Hit);
    // Loading a level without colliders must drop the previous mesh, not keep it: the sample below
    // looks ten times as far as the one that hit before.
    engine.Scenes().LoadSceneNow("Empty");
    EXPECT_FALSE(engine.GetNavigation().HasNavMesh());
    EXPECT_FALSE(engine.GetNavigation().SamplePosition({0.f, 0.f, 0.f}, 5.f).Hit);
}

TEST(NavMesh, TwoEnginesKeepTheirOwnMeshes) {
    NavigationFixture first;
    NavigationFixture second;
    first.Floor(10.f, 10.f);
    first.Build();
    // The second scene has no floor and is built last. If the two shared a mesh, this build would
    // wipe the first one's, or the second would report the first one's as its own.
    second.Build();
    EXPECT_TRUE(first.Nav().HasNavMesh());
    EXPECT_FALSE(second.Nav().HasNavMesh());
}

}  // namespace
}  // namespace hush::engine
