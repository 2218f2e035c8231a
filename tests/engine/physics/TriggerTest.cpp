/*
 * Checks when trigger volumes report an enter or an exit, which objects hear it and in what order.
 * Each test builds a small scene in code, steps the physics, and compares what the journals and
 * counters picked up with what is expected. Journals of one fixture append to one shared list, so
 * the order of its lines is the order of delivery. The order of the setup lines matters: of two
 * colliders that touch, the one added earlier has its object told first, so rearranging them
 * changes the expected results.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/physics/PhysicsTestScene.h"

namespace hush::engine {
namespace {

using testing::PhysicsFixture;
using testing::TriggerJournal;
using Lines = std::vector<std::string>;

// Walkers move along +x at 2 m/s (0.04 m a step) with gravity off, so their x after each step is known exactly.
// Starting at -8.02 the positions are -8.02 + 0.04k: a touch or a separation at a whole 0.04 grid point falls
// 0.02 m inside a step, far from the millimetre that margins and tolerances could blur. A volume spanning
// x in [-6, -2] is first touched by a walker of half-width 0.4 at x = -6.38 and left at x = -1.58.
constexpr float Start = -8.02f;
constexpr glm::vec3 Walk{2.f, 0.f, 0.f};

// Gives the TEST_F tests the scene helpers as their own members. Tests that loop over a table use
// plain TEST and make a PhysicsFixture inside the loop, so each case starts with a fresh engine
// and an empty message list.
class TriggerTest : public ::testing::Test, public PhysicsFixture {};

// The shapes differ, but along the walking line every walker reaches 0.4 m from its centre and
// every volume 2 m to either side of x = -4. The touch is then due at x = -6.4, between step 40
// (-6.42) and step 41 (-6.38), and the separation at x = -1.6, between step 160 (-1.62) and step
// 161 (-1.58). A new case must keep these reaches to share the expected positions.
TEST(Triggers, EnterAndExitComeInTheStepOfFirstTouchAndOfSeparation) {
    struct Case {
        const char* Name;
        // The shape functions add only a collider, with a rotation or scale where needed. The loop
        // adds the trigger flag, body and journals, so the joining order is the same in every
        // case.
        std::function<void(SceneObject&)> WalkerShape;
        std::function<void(SceneObject&)> VolumeShape;
    };
    const Case cases[] = {
        {"capsule into box",
         [](SceneObject& o) {
             auto& capsule = o.AddComponent<CapsuleCollider>();
             capsule.SetRadius(0.4f);
             capsule.SetHeight(1.8f);
         },
         [](SceneObject& o) { o.AddComponent<BoxCollider>().SetSize({4.f, 4.f, 4.f}); }},
        {"sphere into sphere", [](SceneObject& o) { o.AddComponent<SphereCollider>().SetRadius(0.4f); },
         [](SceneObject& o) { o.AddComponent<SphereCollider>().SetRadius(2.f); }},
        {"box into a capsule lying along x",
         [](SceneObject& o) { o.AddComponent<BoxCollider>().SetSize({0.8f, 0.8f, 0.8f}); },
         [](SceneObject& o) {
             // A quarter turn about z lays the capsule's long axis along x, so its whole height of
             // 4 spans x in [-6, -2].
             o.GetTransform().SetEulerAngles({0.f, 0.f, 90.f});
             auto& capsule = o.AddComponent<CapsuleCollider>();
             capsule.SetRadius(0.5f);
             capsule.SetHeight(4.f);
         }},
        {"sphere into a box scaled to size",
         [](SceneObject& o) { o.AddComponent<SphereCollider>().SetRadius(0.4f); },
         [](SceneObject& o) {
             // Scale 2 times size 2 gives the 4 m extent the other volumes have. If the scale were
             // ignored, the volume would begin at x = -5 and the enter would come a metre late.
             o.GetTransform().SetLocalScale({2.f, 2.f, 2.f});
             o.AddComponent<BoxCollider>().SetSize({2.f, 2.f, 2.f});
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        PhysicsFixture scene;
        SceneObject& volume = scene.Object("Volume", {-4.f, 1.f, 0.f});
        each.VolumeShape(volume);
        // Looked up by the base class, so it finds whichever shape the case added.
        volume.GetComponent<Collider>()->SetTrigger(true);
        scene.Journal(volume).SetEnabled(false);  // messages reach disabled components too
        SceneObject& walker = scene.Object("Walker", {Start, 1.f, 0.f});
        each.WalkerShape(walker);
        scene.Body(walker).SetVelocity(Walk);
        scene.Journal(walker);

        const auto heard = scene.StepUntil(walker, 1.f);
        // An ASSERT, because the lines below index four entries; a failure here ends the whole
        // test, later cases included.
        ASSERT_EQ(heard.size(), 4u);
        // Both objects hear each message, the earlier-joined collider's object first.
        EXPECT_EQ(heard[0].Message, "Volume enter Walker");
        EXPECT_EQ(heard[1].Message, "Walker enter Volume");
        EXPECT_EQ(heard[2].Message, "Volume exit Walker");
        EXPECT_EQ(heard[3].Message, "Walker exit Volume");
        EXPECT_NEAR(heard[0].X, -6.38f, 1e-3f);
        EXPECT_NEAR(heard[2].X, -1.58f, 1e-3f);
    }
}

// A spans x in [-6, -2] and B x in [-4, 0]. Only the walker keeps a journal, so each crossing
// gives one line. The walker touches B at x = -4.4, seen at -4.38, and leaves it at x = 0.4, seen
// at 0.42.
TEST_F(TriggerTest, TwoOverlappingVolumesGiveEnterEnterExitExit) {
    Box("A", {-4.f, 1.f, 0.f}, {4.f, 4.f, 4.f}, true);
    Box("B", {-2.f, 1.f, 0.f}, {4.f, 4.f, 4.f}, true);  // overlaps A over x in [-4, -2]
    SceneObject& walker = Capsule("Walker", {Start, 1.f, 0.f}).Object();
    Journal(walker);
    walker.GetComponent<RigidBody>()->SetVelocity(Walk);
    const auto heard = StepUntil(walker, 3.f);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].Message, "Walker enter A");
    EXPECT_EQ(heard[1].Message, "Walker enter B");
    EXPECT_EQ(heard[2].Message, "Walker exit A");
    EXPECT_EQ(heard[3].Message, "Walker exit B");
    EXPECT_NEAR(heard[1].X, -4.38f, 1e-3f);
    EXPECT_NEAR(heard[3].X, 0.42f, 1e-3f);
}

// A and C end at x = -2, so a walker of radius 0.4 separates from them at x = -1.6, which is also
// where it first touches B. Both fall in the step that ends at -1.58. The run stops near x = 0,
// before B is left at x = 2.4, hence five messages.
TEST_F(TriggerTest, InOneStepExitsComeFirstThenPairsInJoiningOrder) {
    Box("B", {0.4f, 1.f, 0.f}, {3.2f, 4.f, 4.f}, true);  // x in [-1.2, 2]: entered in the step that leaves A
    Box("A", {-4.f, 1.f, 0.f}, {4.f, 4.f, 4.f}, true);
    Box("C", {-4.f, 1.f, 0.f}, {4.f, 4.f, 4.f}, true);  // A's twin, joined after it
    SceneObject& walker = Capsule("Walker", {Start, 1.f, 0.f}).Object();
    Journal(walker);
    walker.GetComponent<RigidBody>()->SetVelocity(Walk);
    const auto heard = StepUntil(walker, 0.f);
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_EQ(heard[0].Message, "Walker enter A");
    EXPECT_EQ(heard[1].Message, "Walker enter C");
    // B joined before A, but exits go first.
    EXPECT_EQ(heard[2].Message, "Walker exit A");
    EXPECT_EQ(heard[3].Message, "Walker exit C");
    EXPECT_EQ(heard[4].Message, "Walker enter B");
    EXPECT_FLOAT_EQ(heard[2].X, heard[4].X) << "A left and B entered in the same step";
}

// Each case takes one side of a touching pair away, or strips the walker of its body. The pair
// must then be forgotten silently, with no exit for either object.
TEST(Triggers, NoExitForAColliderThatLeavesTheWorldInside) {
    struct Case {
        const char* Name;
        std::function<void(Scene&, SceneObject& volume, SceneObject& walker)> Leave;
    };
    const Case cases[] = {
        {"volume's collider disabled",
         [](Scene&, SceneObject& v, SceneObject&) { v.GetComponent<BoxCollider>()->SetEnabled(false); }},
        {"volume deactivated", [](Scene&, SceneObject& v, SceneObject&) { v.SetActive(false); }},
        {"volume destroyed", [](Scene& s, SceneObject& v, SceneObject&) { s.Destroy(v); }},
        {"walker's collider disabled",
         [](Scene&, SceneObject&, SceneObject& w) { w.GetComponent<CapsuleCollider>()->SetEnabled(false); }},
        {"walker's collider destroyed",
         [](Scene& s, SceneObject&, SceneObject& w) { s.Destroy(*w.GetComponent<CapsuleCollider>()); }},
        {"walker's body disabled",
         [](Scene&, SceneObject&, SceneObject& w) { w.GetComponent<RigidBody>()->SetEnabled(false); }},
        {"walker's body destroyed, its collider left as level geometry",
         [](Scene& s, SceneObject&, SceneObject& w) { s.Destroy(*w.GetComponent<RigidBody>()); }},
        {"walker destroyed", [](Scene& s, SceneObject&, SceneObject& w) { s.Destroy(w); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        PhysicsFixture scene;
        auto& volume = scene.Box("Volume", {-4.f, 1.f, 0.f}, {4.f, 4.f, 4.f}, true);
        scene.Journal(volume.Object());
        RigidBody& body = scene.Capsule("Walker", {-5.f, 1.f, 0.f});
        scene.Journal(body.Object());
        // The walker starts at x = -5, already inside the volume, so a single step yields both
        // enters.
        scene.Steps(1);
        ASSERT_EQ(scene.Messages, (Lines{"Volume enter Walker", "Walker enter Volume"}));
        ASSERT_EQ(scene.World().TouchingPairCount(), 1);

        // The 200 steps below would carry a moving walker 8 m, from x = -5 to x = 3, well past the
        // separation at x = -1.6, so a pair kept by mistake would show up as an exit.
        body.SetVelocity(Walk);  // out of the volume, if the walker still moves
        // Leave may destroy either object, so neither reference is used after this call.
        each.Leave(scene.TheScene(), volume.Object(), body.Object());
        scene.Steps(200);
        EXPECT_EQ(scene.Messages.size(), 2u) << scene.Messages.back();
        EXPECT_EQ(scene.World().TouchingPairCount(), 0);
    }
}

// Switches its own volume off on the first enter, as a one-shot scare trigger does.
class OneShot : public Component {
public:
    void OnTriggerEnter(Collider&) override {
        ++Enters;
        GetComponent<Collider>()->SetEnabled(false);
    }
    void OnTriggerExit(Collider&) override { ++Exits; }
    int Enters = 0;
    int Exits = 0;
};

// Switching the volume off ends the touch, so switching it on with the walker still inside counts
// as a new one. That second enter switches it off again, which is why walking out gives no exit
// either.
TEST_F(TriggerTest, AVolumeSwitchedOffOnEnterGetsNoExitAndFiresAgainWhenSwitchedOnInside) {
    BoxCollider& volume = Box("Scare", {-4.f, 1.f, 0.f}, {4.f, 4.f, 4.f}, true);
    auto& shot = volume.Object().AddComponent<OneShot>();
    RigidBody& walker = Capsule("Walker", {-5.f, 1.f, 0.f});
    Journal(walker.Object());
    Steps(5);
    EXPECT_EQ(shot.Enters, 1);
    EXPECT_EQ(Messages, (Lines{"Walker enter Scare"})) << "the other side still hears the enter";

    volume.SetEnabled(true);
    Steps(1);
    EXPECT_EQ(shot.Enters, 2);
    walker.SetVelocity(Walk);
    Steps(200);
    EXPECT_EQ(shot.Exits, 0);
    EXPECT_EQ(Messages, (Lines{"Walker enter Scare", "Walker enter Scare"}));
}

// Deactivates another object when its own object hears an enter.
class Deactivator : public Component {
public:
    // Target is used unchecked, so it must be set before the first enter.
    void OnTriggerEnter(Collider&) override { Target->SetActive(false); }
    SceneObject* Target = nullptr;
};

// The volume's collider is added first, so its object is told first and deactivates the walker
// before the same enter reaches the walker's journal. Adding the capsule first would break the
// premise.
TEST_F(TriggerTest, AnObjectDeactivatedByAnEarlierHookHearsNothing) {
    BoxCollider& volume = Box("Volume", {-4.f, 1.f, 0.f}, {4.f, 4.f, 4.f}, true);
    RigidBody& walker = Capsule("Walker", {-5.f, 1.f, 0.f});
    Journal(walker.Object());
    volume.Object().AddComponent<Deactivator>().Target = &walker.Object();
    Steps(3);
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(World().TouchingPairCount(), 0);
}

// The body sits on the parent and the colliders on its children. Hat shows that a collider which
// touches nothing stays silent: its centre is at y = 6, so its lowest point is 5.6, above the
// volume's top at 3.
TEST_F(TriggerTest, AChildColliderTellsItsObjectAndThenItsBodysObject) {
    Box("Volume", {-4.f, 1.f, 0.f}, {4.f, 4.f, 4.f}, true);
    SceneObject& walker = Object("Walker", {Start, 1.f, 0.f});
    Body(walker).SetVelocity(Walk);
    Journal(walker);
    SceneObject& feet = TheScene().CreateObject("Feet", &walker);
    feet.AddComponent<SphereCollider>().SetRadius(0.4f);
    Journal(feet);
    SceneObject& hat = TheScene().CreateObject("Hat", &walker);
    hat.GetTransform().SetLocalPosition({0.f, 5.f, 0.f});  // above the volume
    hat.AddComponent<SphereCollider>().SetRadius(0.4f);
    Journal(hat);
    const auto heard = StepUntil(walker, -4.f);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].Message, "Feet enter Volume");
    EXPECT_EQ(heard[1].Message, "Walker enter Volume");
    EXPECT_NEAR(heard[0].X, -6.38f, 1e-3f);

    // No step runs between the two calls, yet the old touch still ends without an exit, and the
    // next step brings two new enters: four messages in all.
    walker.SetActive(false);
    walker.SetActive(true);  // back inside, with colliders that joined anew
    Steps(1);
    EXPECT_EQ(Messages.back(), "Walker enter Volume");
    EXPECT_EQ(Messages.size(), 4u);
}

// A pair reports when at least one side is a trigger and at least one has a body. A solid mover
// with a body therefore reports against Volume but not against Wall, while a trigger with a body
// reports against both.
TEST(Triggers, OnlyPairsOfATriggerAndABodyReport) {
    // The mover is teleported by code into a level trigger at the origin, then onto level geometry at z = 10.
    struct Case {
        const char* Name;
        bool MoverIsTrigger;
        int Body;  // 0 none, 1 dynamic, 2 kinematic
        Lines Expected;
    };
    const Lines intoVolumeAndOut = {"Volume enter Mover", "Mover enter Volume", "Volume exit Mover",
                                      "Mover exit Volume"};
    const Case cases[] = {
        {"level geometry", false, 0, {}},
        {"a level trigger", true, 0, {}},
        {"a dynamic body", false, 1, intoVolumeAndOut},
        {"a kinematic body", false, 2, intoVolumeAndOut},
        {"a trigger carried by a kinematic body", true, 2,
         {"Volume enter Mover", "Mover enter Volume", "Volume exit Mover", "Mover exit Volume", "Wall enter Mover",
          "Mover enter Wall"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        PhysicsFixture scene;
        scene.Journal(scene.Box("Volume", {0.f, 1.f, 0.f}, {2.f, 2.f, 2.f}, true).Object());
        scene.Journal(scene.Box("Wall", {0.f, 1.f, 10.f}, {2.f, 2.f, 2.f}).Object());
        SceneObject& mover = scene.Box("Mover", {-8.f, 1.f, 0.f}, {1.f, 1.f, 1.f}, each.MoverIsTrigger).Object();
        if (each.Body != 0) scene.Body(mover).SetKinematic(each.Body == 2);
        scene.Journal(mover);
        scene.Steps(1);
        mover.GetTransform().SetPosition({0.f, 1.f, 0.f});
        scene.Steps(1);
        // The next step sees the mover leave Volume and reach Wall at once, so the expected exits
        // stand before the Wall enters.
        mover.GetTransform().SetPosition({0.f, 1.f, 10.f});
        scene.Steps(1);
        EXPECT_EQ(scene.Messages, each.Expected);
    }
}

}  // namespace
}  // namespace hush::engine
