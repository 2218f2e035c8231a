/*
 * Steps real physics worlds and checks where bodies end up, what rays hit, which objects are in
 * the world and what a steady step allocates. Most scenes are put together with the PhysicsFixture
 * helpers: a test adds boxes and capsules, runs Steps at 0.02 s each, then reads transforms,
 * velocities or Raycast results. Small components steer bodies by setting velocities in
 * FixedUpdate, which count in the same step. Several tests change a transform and cast a ray with
 * no step between, so queries have to see changes made by code at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>

#include <LinearMath/btAlignedAllocator.h>

#include "engine/SceneManager.h"
#include "tests/support/AllocationCounter.h"
#include "tests/engine/physics/PhysicsTestScene.h"

namespace hush::engine {
namespace {

using testing::PhysicsFixture;
using testing::Walker;

// Inheriting the fixture lets tests call Box, Capsule, Steps and World directly. GoogleTest makes
// a new object for each test, so no world is shared between them.
class PhysicsTest : public ::testing::Test, public PhysicsFixture {};

CapsuleCollider& PlayerCapsule(SceneObject& object) {
    auto& capsule = object.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.4f);
    capsule.SetHeight(1.8f);
    return capsule;
}

TEST(Bodies, ComeToRestOnAFloorAtTheirHeight) {
    struct Case {
        const char* Name;
        std::function<void(SceneObject&)> Shape;
        // The height of the object's origin at rest, not of the shape's lowest point. That is why
        // the capsule with its centre 0.9 up ends at 0.
        float RestingY;
    };
    const Case cases[] = {
        {"capsule, radius 0.4, whole height 1.8", [](SceneObject& o) { PlayerCapsule(o); }, 0.9f},
        {"the same capsule on an object scaled 2",
         [](SceneObject& o) {
             // Scale 2 makes the 1.8 capsule 3.6 high, so its centre rests at 1.8.
             o.GetTransform().SetLocalScale({2.f, 2.f, 2.f});
             PlayerCapsule(o);
         },
         1.8f},
        {"capsule whose centre sits 0.9 up, as a player's feet at the origin",
         [](SceneObject& o) {
             PlayerCapsule(o).SetCenter({0.f, 0.9f, 0.f});
         },
         0.f},
        {"the capsule placed sunk into the floor to its middle, deeper than its radius",
         [](SceneObject& o) {
             // Replaces the start at y = 3 that the loop gives. The capsule then reaches from -0.8
             // to 1.0, and it must be pushed up out of the floor, not down through it.
             o.GetTransform().SetPosition({0.f, 0.1f, 0.f});
             PlayerCapsule(o);
         },
         0.9f},
        {"sphere, radius 0.5", [](SceneObject& o) { o.AddComponent<SphereCollider>().SetRadius(0.5f); }, 0.5f},
        {"box 1 x 0.5 x 1", [](SceneObject& o) { o.AddComponent<BoxCollider>().SetSize({1.f, 0.5f, 1.f}); }, 0.25f},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        PhysicsFixture scene;
        scene.Box("Floor", {0.f, -0.5f, 0.f}, {20.f, 1.f, 20.f});  // top face at y = 0
        SceneObject& body = scene.Object("Body", {0.f, 3.f, 0.f});
        each.Shape(body);
        scene.Body(body, true);
        // Three seconds: falling 3 m takes about 0.8 s, and the rest is for settling.
        scene.Steps(150);
        EXPECT_NEAR(body.GetTransform().Position().y, each.RestingY, 5e-3f);
        EXPECT_NEAR(body.GetComponent<RigidBody>()->Velocity().y, 0.f, 1e-2f);
        EXPECT_NEAR(body.GetTransform().Position().x, 0.f, 1e-4f);
    }
}

TEST_F(PhysicsTest, AWalkingCapsuleIsStoppedByAWall) {
    Box("Floor", {0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f});
    Box("Wall", {15.f, 2.f, 0.f}, {2.f, 4.f, 10.f});  // face at x = 14
    RigidBody& player = Capsule("Player", {10.f, 0.9f, 0.f}, true);
    player.Object().AddComponent<Walker>().Horizontal = {3.f, 0.f, 0.f};
    // The largest x after any step. A capsule that sank into the wall and was pushed back out
    // would pass the check on its final position but not this one.
    float farthest = 0.f;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        farthest = std::max(farthest, player.GetTransform().Position().x);
    }
    // The face at 14 less the radius 0.4. Without the wall, three seconds at 3 m/s would have
    // ended at x = 19.
    EXPECT_NEAR(player.GetTransform().Position().x, 13.6f, 0.01f);
    EXPECT_LT(farthest, 13.61f);
    EXPECT_NEAR(player.GetTransform().Position().y, 0.9f, 5e-3f) << "still standing on the floor";
}

TEST_F(PhysicsTest, WalkingWithoutFrictionKeepsTheSpeedSet) {
    Box("Floor", {0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f});
    RigidBody& player = Capsule("Player", {-10.f, 0.9f, 0.f}, true);
    player.Object().AddComponent<Walker>().Horizontal = {0.f, 0.f, 3.f};
    Steps(50);  // one second
    EXPECT_NEAR(player.GetTransform().Position().z, 3.f, 0.01f);
    EXPECT_NEAR(player.GetTransform().Position().x, -10.f, 1e-3f);
}

// Sets a velocity on the first physics step and notes where the body is in the steps that follow.
class Pusher : public Component {
public:
    void FixedUpdate() override {
        // Noted before the velocity is set, so each entry is the position at the start of its step
        // and the first is the starting point.
        Seen.push_back(GetTransform().Position().x);
        // Set once only, so the movement in later steps shows that the body keeps its velocity.
        if (Seen.size() == 1) GetComponent<RigidBody>()->SetVelocity({1.5f, 0.f, 0.f});
    }
    std::vector<float> Seen;
};

TEST_F(PhysicsTest, AVelocitySetInAPhysicsStepMovesTheBodyInThatStep) {
    RigidBody& body = Capsule("Body", {0.f, 5.f, 0.f});
    auto& pusher = body.Object().AddComponent<Pusher>();
    Steps(1);
    EXPECT_FLOAT_EQ(body.GetTransform().Position().x, 0.03f) << "1.5 m/s for one 0.02 s step";
    Steps(2);
    // One entry per step: 0, 0.03 and 0.06. The body itself is one step further on by now.
    ASSERT_EQ(pusher.Seen.size(), 3u);
    EXPECT_FLOAT_EQ(pusher.Seen[1], 0.03f);
    EXPECT_FLOAT_EQ(pusher.Seen[2], 0.06f);
    EXPECT_FLOAT_EQ(body.Velocity().x, 1.5f);
}

TEST_F(PhysicsTest, CodeMovesAndTurnsAFrozenBodyAndItsColliderFollows) {
    RigidBody& body = Capsule("Body", {0.f, 1.f, 0.f});
    Steps(1);
    body.GetTransform().SetPosition({5.f, 1.f, 0.f});
    body.GetTransform().SetEulerAngles({0.f, 90.f, 0.f});
    Steps(1);
    EXPECT_FLOAT_EQ(body.GetTransform().Position().x, 5.f);
    EXPECT_NEAR(body.GetTransform().Forward().x, 1.f, 1e-5f) << "the turn made by code stays";
    // The ray goes down at the new x = 5, where it can hit only if the collider moved along. The
    // capsule's centre at y = 1 plus half its height puts the top at 1.9.
    const auto hit = World().Raycast({5.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Collider, body.GetComponent<CapsuleCollider>());
    EXPECT_NEAR(hit->Point.y, 1.9f, 1e-3f);
}

TEST_F(PhysicsTest, AKinematicBodyMovedByCodePushesADynamicOne) {
    Box("Floor", {0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f});
    BoxCollider& pusher = Box("Pusher", {-2.f, 1.f, 0.f}, {1.f, 2.f, 4.f});
    RigidBody& kinematic = Body(pusher.Object());
    kinematic.SetKinematic(true);
    RigidBody& pushed = Capsule("Pushed", {0.f, 0.9f, 0.f}, true);
    Steps(5);
    for (int i = 0; i < 50; ++i) {
        // 0.04 m in a step of 0.02 s is 2 m/s, the velocity expected below. Fifty such moves take
        // the box from x = -2 to 0.
        pusher.GetTransform().SetPosition(pusher.GetTransform().Position() + glm::vec3(0.04f, 0.f, 0.f));
        Steps(1);
    }
    EXPECT_NEAR(kinematic.Velocity().x, 2.f, 1e-3f) << "a kinematic body's velocity comes from its motion";
    EXPECT_NEAR(pusher.GetTransform().Position().x, 0.f, 1e-4f) << "nothing pushes a kinematic body";
    EXPECT_GT(pushed.GetTransform().Position().x, 0.5f);
    // Half the box's width plus the capsule's radius is the gap between centres when they touch.
    // The 0.01 allows for slight overlap while pushing.
    EXPECT_GE(pushed.GetTransform().Position().x - pusher.GetTransform().Position().x, 0.5f + 0.4f - 0.01f);
}

// Stacks three boxes on the y axis, so a ray down from y = 10 meets the shelf at 5, the trigger
// volume at 3 and the floor at 0, in that order. The layer mask, the trigger flag and the length
// then decide which is reported. The capsule stands aside at x = 5 for sideways rays.
class RayTest : public PhysicsTest {
protected:
    RayTest() {
        Box("Floor", {0.f, -0.5f, 0.f}, {20.f, 1.f, 20.f});                // top at y = 0, layer 0
        Box("Volume", {0.f, 2.f, 0.f}, {4.f, 2.f, 4.f}, true);             // top at y = 3
        Box("Shelf", {0.f, 4.5f, 0.f}, {1.f, 1.f, 1.f}).Object().SetLayer(3);  // top at y = 5
        RigidBody& body = Capsule("Body", {5.f, 0.f, 0.f});
        body.Object().SetLayer(8);
    }
};

TEST_F(RayTest, FindsTheFirstColliderOnTheMasksLayersAndTriggersOnlyWhenAsked) {
    struct Case {
        const char* Name;
        // Bit n lets the ray see layer n, so ~(1u << 3) is every layer but 3.
        std::uint32_t Mask;
        bool Triggers;
        float MaxDistance;
        const char* Hit;  // null: nothing
        float HitY;
    };
    const Case cases[] = {
        {"every layer", AllLayers, false, 100.f, "Shelf", 5.f},
        {"without layer 3", ~(1u << 3), false, 100.f, "Floor", 0.f},
        {"without layer 3, triggers too", ~(1u << 3), true, 100.f, "Volume", 3.f},
        {"layer 3 only", 1u << 3, false, 100.f, "Shelf", 5.f},
        {"layers 1 and 2 only", (1u << 1) | (1u << 2), true, 100.f, nullptr, 0.f},
        {"too short to reach the shelf", AllLayers, true, 4.99f, nullptr, 0.f},
        {"just long enough", AllLayers, true, 5.01f, "Shelf", 5.f},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        const auto hit =
            World().Raycast({0.f, 10.f, 0.f}, {0.f, -2.f, 0.f}, each.MaxDistance, each.Mask, each.Triggers);
        if (!each.Hit) {
            // The message is evaluated only when the check fails, which is when the hit holds a
            // value to read.
            EXPECT_FALSE(hit.has_value()) << hit->Collider->Object().Name();
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->Collider->Object().Name(), each.Hit);
        EXPECT_NEAR(hit->Point.y, each.HitY, 1e-4f);
        // The ray's direction has length 2, yet distances and the maximum length are in world
        // units: the shelf at y = 5 is 5 away, not 2.5.
        EXPECT_NEAR(hit->Distance, 10.f - each.HitY, 1e-4f);
        EXPECT_NEAR(hit->Normal.y, 1.f, 1e-5f);
    }
}

TEST_F(RayTest, HitsABodysColliderByItsLayerAndNotWhatItStartsIn) {
    const auto side = World().Raycast({0.f, 0.5f, 0.f}, {1.f, 0.f, 0.f}, 20.f);
    ASSERT_TRUE(side.has_value());
    EXPECT_EQ(side->Collider->Object().Name(), "Body");
    // The capsule's centre at x = 5 less its radius 0.4.
    EXPECT_NEAR(side->Point.x, 4.6f, 1e-4f);
    EXPECT_NEAR(side->Normal.x, -1.f, 1e-5f);
    // With layer 8 masked out nothing else lies along this line, so the ray finds nothing.
    EXPECT_FALSE(World().Raycast({0.f, 0.5f, 0.f}, {1.f, 0.f, 0.f}, 20.f, ~(1u << 8)).has_value());
    EXPECT_FALSE(World().Raycast({0.f, 0.5f, 0.f}, {0.f, 0.f, 0.f}, 20.f).has_value()) << "no direction";

    // From inside the shelf, upwards: nothing above it.
    EXPECT_FALSE(World().Raycast({0.f, 4.5f, 0.f}, {0.f, 1.f, 0.f}, 20.f).has_value());
}

TEST_F(RayTest, SeesLevelGeometryWhereCodeMovedAndScaledIt) {
    // No step runs in this test, so the ray itself must pick up the new position, scale and size.
    SceneObject& shelf = *TheScene().Find("Shelf");
    shelf.GetTransform().SetPosition({0.f, 6.5f, 0.f});
    shelf.GetTransform().SetLocalScale({1.f, 3.f, 1.f});  // 3 high: top at y = 8
    const auto hit = World().Raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 100.f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Collider->Object().Name(), "Shelf");
    EXPECT_NEAR(hit->Point.y, 8.f, 1e-4f);
    shelf.GetComponent<BoxCollider>()->SetSize({1.f, 2.f, 1.f});  // 6 high: top at y = 9.5
    EXPECT_NEAR(World().Raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 100.f)->Point.y, 9.5f, 1e-4f);
}

// Level geometry is read again only once something in its chain was set: after steps that left it alone, a move
// or a scale of its parent, a re-parenting and a move to the very same place are all seen.
TEST_F(RayTest, FollowsLevelGeometryMovedThroughItsParentAfterSteadySteps) {
    SceneObject& holder = TheScene().CreateObject("Holder");
    SceneObject& shelf = *TheScene().Find("Shelf");
    shelf.SetParent(&holder);
    // Looks at layer 3 alone, so only the shelf can answer, and starts at y = 20 to stay above it
    // at its highest, 12. A miss gives -1, which matches no expected height.
    const auto topY = [this] {
        const auto hit = World().Raycast({0.f, 20.f, 0.f}, {0.f, -1.f, 0.f}, 100.f, 1u << 3);
        return hit ? hit->Point.y : -1.f;
    };
    // Lets the shelf go unchanged for some steps, so that the moves below must wake it again.
    Steps(5);
    EXPECT_NEAR(topY(), 5.f, 1e-4f);
    holder.GetTransform().SetPosition({0.f, 2.f, 0.f});
    Steps(1);
    EXPECT_NEAR(topY(), 7.f, 1e-4f) << "the parent moved";
    holder.GetTransform().SetLocalScale({1.f, 2.f, 1.f});
    Steps(1);
    EXPECT_NEAR(topY(), 2.f + 2.f * 5.f, 1e-4f) << "the parent scaled: the shelf's centre and height double";
    // The shelf keeps its world pose, with the doubled height, when it leaves the holder. Moving
    // the holder afterwards must then have no effect on it.
    shelf.SetParent(nullptr);
    holder.GetTransform().SetPosition({0.f, 0.f, 0.f});
    Steps(3);
    EXPECT_NEAR(topY(), 12.f, 1e-4f) << "out of the holder, its world pose was kept and the holder no longer moves it";
    // Setting the same position still counts as a change. The real move right after it must not be
    // lost because one was already noted.
    shelf.GetTransform().SetPosition(shelf.GetTransform().Position());
    shelf.GetTransform().SetPosition({0.f, 4.5f, 0.f});
    EXPECT_NEAR(topY(), 5.5f, 1e-4f) << "moved by code between steps, twice: the ray sees the last (2 high)";
}

// Runs a level with plain boxes, triggers, a body with a trigger on its child, and an inactive
// object, then swaps it for an empty one. Counts left above zero would mean that objects or
// touching pairs outlive their scene.
TEST(PhysicsWorldLife, TearingTheSceneDownLeavesTheWorldEmpty) {
    Engine engine;
    engine.Scenes().Register("Level", [](Scene& scene) {
        for (int i = 0; i < 10; ++i) {
            SceneObject& box = scene.CreateObject("Box");
            box.GetTransform().SetPosition({2.f * i, 0.f, 0.f});
            box.AddComponent<BoxCollider>().SetTrigger(i % 2 == 0);
        }
        SceneObject& player = scene.CreateObject("Player");
        player.AddComponent<CapsuleCollider>();
        player.AddComponent<RigidBody>();
        SceneObject& hand = scene.CreateObject("Hand", &player);
        hand.AddComponent<SphereCollider>().SetTrigger(true);
        SceneObject& hidden = scene.CreateObject("Hidden");
        hidden.AddComponent<BoxCollider>();
        hidden.SetActive(false);
    });
    engine.Scenes().Register("Empty", [](Scene&) {});
    engine.Scenes().LoadSceneNow("Level");
    for (int i = 0; i < 5; ++i) engine.Frame(0.02f);
    // The player's capsule and rigid body make one object between them. The hand's trigger counts
    // on its own although its parent has a body, and the inactive box is not in the world.
    EXPECT_EQ(engine.Physics().ObjectCount(), 10 + 1 + 1) << "boxes, the player's body, its hand";
    EXPECT_GT(engine.Physics().TouchingPairCount(), 0);

    // Unlike LoadSceneNow, this only asks for the change; it has taken place once the next frame
    // is done.
    engine.Scenes().LoadScene("Empty");
    engine.Frame(0.02f);
    EXPECT_EQ(engine.Physics().ObjectCount(), 0);
    EXPECT_EQ(engine.Physics().TouchingPairCount(), 0);
    engine.Frame(0.02f);  // an empty world steps fine
}

TEST_F(PhysicsTest, ObjectsLeaveAndRejoinTheWorldAsTheyAreDisabledAndDestroyed) {
    BoxCollider& box = Box("Box", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
    RigidBody& body = Capsule("Body", {0.f, 5.f, 0.f});
    Steps(1);
    EXPECT_EQ(World().ObjectCount(), 2);
    box.SetEnabled(false);
    // Disabling takes effect at once, with no step in between, for the count and for rays.
    EXPECT_EQ(World().ObjectCount(), 1);
    EXPECT_FALSE(World().Raycast({0.f, 2.f, 0.f}, {0.f, -1.f, 0.f}, 10.f).has_value());
    box.SetEnabled(true);
    EXPECT_TRUE(World().Raycast({0.f, 2.f, 0.f}, {0.f, -1.f, 0.f}, 10.f).has_value());
    body.SetEnabled(false);
    // The capsule collider is still enabled, yet only the box remains: without its body it does
    // not turn into level geometry.
    EXPECT_EQ(World().ObjectCount(), 1);
    body.SetVelocity({1.f, 0.f, 0.f});
    body.SetEnabled(true);
    Steps(1);
    EXPECT_EQ(World().ObjectCount(), 2);
    EXPECT_FLOAT_EQ(body.GetTransform().Position().x, 0.02f) << "a velocity set while out of the world is kept";
    TheScene().Destroy(body.Object());
    Steps(1);
    EXPECT_EQ(World().ObjectCount(), 1);
}

// Walks a circle around the origin at 3 m/s, as a player pushing the stick sideways while turning.
class CircleWalker : public Component {
public:
    void FixedUpdate() override {
        RigidBody& body = *GetComponent<RigidBody>();
        const glm::vec3 at = GetTransform().Position() * glm::vec3(1.f, 0.f, 1.f);
        // Needs a position off the centre, where there is no outward direction. The test starts
        // the body 6 m out and the pull in the next step holds it there.
        const glm::vec3 outward = glm::normalize(at);
        // Along the circle, with a pull back onto it that stepping along tangents would drift from.
        const glm::vec3 along = 3.f * glm::vec3(-outward.z, 0.f, outward.x) + (6.f - glm::length(at)) * 5.f * outward;
        // Keeps the vertical velocity, so gravity and the floor still decide the height.
        body.SetVelocity({along.x, body.Velocity().y, along.z});
    }
    void OnTriggerEnter(Collider&) override { ++Messages; }
    void OnTriggerExit(Collider&) override { ++Messages; }
    int Messages = 0;
};

// Relaxed counting is enough, as only the total is read and nothing else is ordered by it.
std::atomic<std::size_t> bulletAllocations{0};

void* CountingAlloc(std::size_t size) {
    bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

// Must pair with the malloc above. Bullet's own default pair is malloc and free too, so a block
// made before the swap can be released here, and one made during it can be released after the
// defaults are back.
void CountingFree(void* memory) { std::free(memory); }

// Walks a capsule round the same circle twice. The first lap may allocate while pairs and buffers
// are made; the second repeats the same contacts and must not. Both counters are read straight
// before and after the second lap, ahead of any check that could allocate itself.
TEST_F(PhysicsTest, SteadyStepsAllocateNothingInTheEngineOrInBullet) {
    btAlignedAllocSetCustom(&CountingAlloc, &CountingFree);
    for (int x = -3; x <= 3; ++x) {
        // A floor of 49 separate tiles, so the player keeps leaving one collider and meeting the
        // next, and contacts come and go all along the lap.
        for (int z = -3; z <= 3; ++z) Box("Tile", {4.f * x, -0.5f, 4.f * z}, {4.f, 1.f, 4.f});
    }
    for (int i = 0; i < 8; ++i) {
        // An eighth of a turn in radians, which spreads the eight volumes evenly along the
        // player's own circle of radius 6.
        const float angle = 0.785398f * i;
        Box("Volume", {6.f * std::cos(angle), 1.f, 6.f * std::sin(angle)}, {2.f, 2.f, 2.f}, true);
    }
    RigidBody& player = Capsule("Player", {6.f, 0.9f, 0.f}, true);
    auto& walker = player.Object().AddComponent<CircleWalker>();
    // A lap is about 37.7 m, which at 3 m/s takes some 12.6 s or 628 steps, so 650 covers it with
    // a little to spare.
    Steps(650);  // a whole lap: every pair has been met once and every buffer has grown to size
    const int warmMessages = walker.Messages;
    const std::size_t engineBefore = hush::engine::testing::AllocationCount();
    const std::size_t bulletBefore = bulletAllocations.load();
    Steps(650);
    const std::size_t engineMade = hush::engine::testing::AllocationCount() - engineBefore;
    const std::size_t bulletMade = bulletAllocations.load() - bulletBefore;
    // Null puts Bullet's default functions back, so later tests are not counted.
    btAlignedAllocSetCustom(nullptr, nullptr);

    // Without this, a hook that was never called would make the zero below pass for nothing.
    EXPECT_GT(bulletBefore, 0u) << "the counter sees Bullet's allocations";
    EXPECT_EQ(bulletMade, 0u);
    // The engine's figure means something only in builds where its counter is running.
    if (hush::engine::testing::IsCounting()) {
        EXPECT_EQ(engineMade, 0u);
    }
    // Eight volumes with one enter and one exit each give 16. It proves that the lap without
    // allocations was not an idle one.
    EXPECT_GE(walker.Messages - warmMessages, 16) << "the second lap passed every volume again";
    EXPECT_NEAR(glm::length(player.GetTransform().Position() * glm::vec3(1.f, 0.f, 1.f)), 6.f, 0.3f);
}

}  // namespace
}  // namespace hush::engine
