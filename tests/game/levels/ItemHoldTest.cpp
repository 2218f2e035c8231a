/*
 * Walks a player's body through trigger volumes and checks what ItemHold lets it do with a key, a
 * lock, items and a door. Entering a volume makes it the one touched thing, and ActionButton then
 * acts on that: it takes a key or an item, opens a door or wins at the lock. The lock needs the
 * key, which is remembered separately from the object taken last. The scene is built in code with
 * its volumes well apart, so a test meets them one at a time unless it wants an overlap.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>

#include "composition/LevelInstaller.h"
#include "engine/Math.h"
#include "engine/physics/Collider.h"
#include "levels/ActionButtonZone.h"
#include "levels/GlobalValue.h"
#include "levels/ItemHold.h"
#include "levels/OpenDoor.h"
#include "tests/game/levels/LevelScenes.h"

namespace hush {
namespace {

// The player's body with its hands far from everything; a key at the origin, a lock 6 m east, a door 6 m west, an
// item 6 m north and a second one beside it, a bare "Door" volume (no door) 6 m south. Every volume is met by
// moving the body into it and letting the physics step.
class ItemHoldTest : public testing::LevelCodeScene {
protected:
    void SetUp() override {
        Load([this](engine::Scene& scene) {
            Floor(scene);
            engine::SceneObject& manager = scene.CreateObject("GlobalValue");
            auto& global = manager.AddComponent<GlobalValue>();
            winScreen = &scene.CreateObject("WinScreen");
            // Hidden from the start, so finding it active later means that the win was really
            // shown.
            winScreen->SetActive(false);
            global.WinScreen = winScreen->GetHandle();
            scene.CreateObject("Installer").AddComponent<LevelInstaller>()._global = global.HandleAs<GlobalValue>();

            body = &PlayerBody(scene, {-15.f, 0.f, -15.f});
            // The hand is a child of the body, so whatever is parented to it is carried along.
            engine::SceneObject& hand = scene.CreateObject("Hand", body);
            hand.GetTransform().SetLocalPosition({0.3f, 0.35f, 0.8f});
            button = &scene.CreateObject("ActionButton");
            button->SetActive(false);
            message = &scene.CreateObject("MessageLine").AddComponent<engine::Text>();
            auto& hands = body->AddComponent<ItemHold>();
            hands.offset = hand.GetHandle();
            hands.buttonAction = button->GetHandle();
            hands.message = engine::MakeHandle(message);
            hands.global = global.HandleAs<GlobalValue>();
            this->hands = &hands;

            key = &Carried(scene, "Key", "Key", {0.f, 0.05f, 0.f});
            Volume(scene, "Lock", "Lock", {6.f, 1.f, 0.f}, {1.5f, 2.f, 1.5f});
            // The candle gets a parent of its own so that a test can tell whether a release puts
            // it back there.
            engine::SceneObject& shelf = scene.CreateObject("Shelf");
            item = &Carried(scene, "Candle", "Item", {0.f, 0.05f, 6.f}, &shelf);
            Carried(scene, "Cup", "Item", {1.2f, 0.05f, 6.f});
            Volume(scene, "BareDoor", "Door", {0.f, 1.f, -6.f}, {2.f, 2.f, 2.f});

            door = &scene.CreateObject("Door");
            door->SetTag("Door");
            door->GetTransform().SetPosition({-7.f, 0.f, 0.f});
            // Kinematic: the door is moved by code and not pushed by forces, while its colliders
            // still take part in the physics.
            door->AddComponent<engine::RigidBody>().SetKinematic(true);
            // The door has two boxes: a solid leaf and, below, a trigger for reaching it. Both are
            // centred one unit along x from the object's origin, so with the door at x = -7 the
            // leaf spans -7 to -5.
            auto& leaf = door->AddComponent<engine::BoxCollider>();
            leaf.SetSize({2.f, 2.2f, 0.1f});
            leaf.SetCenter({1.f, 1.1f, 0.f});
            auto& reach = door->AddComponent<engine::BoxCollider>();
            reach.SetSize({2.f, 2.f, 2.6f});
            reach.SetCenter({1.f, 1.f, 0.f});
            reach.SetTrigger(true);
            door->AddComponent<OpenDoor>();
            // ItemHold does not show the button for a door; this zone does, which is why the bare
            // volume without one leaves the button alone.
            door->AddComponent<ActionButtonZone>().buttonAction = button->GetHandle();
        });
    }

    // The body's centre at (x, 0.9, z), and two steps for the volumes to report.
    void Walk(float x, float z) {
        MoveTo(*body, {x, 0.9f, z});
        Steps(2);
    }
    // The corner where the body starts, clear of the volumes, so walking here ends whatever touch
    // there was.
    void Away() { Walk(-15.f, -15.f); }
    [[nodiscard]] std::string Touched() const { return hands->Hit() ? hands->Hit()->Object().Name() : ""; }

    engine::SceneObject* body = nullptr;
    engine::SceneObject* button = nullptr;
    engine::SceneObject* winScreen = nullptr;
    engine::SceneObject* key = nullptr;
    engine::SceneObject* item = nullptr;
    engine::SceneObject* door = nullptr;
    engine::Text* message = nullptr;
    ItemHold* hands = nullptr;
};

TEST_F(ItemHoldTest, TheButtonShowsBesideTheKeyAndAtTheLockOnlyWithTheKey) {
    Walk(0.7f, 0.f);
    EXPECT_TRUE(button->ActiveSelf());
    EXPECT_EQ(Touched(), "Key");
    Away();
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_EQ(Touched(), "");

    Walk(5.2f, 0.f);
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_EQ(message->GetText(), "A key is needed!");
    Away();
    EXPECT_EQ(message->GetText(), "");

    // A door's or an item's volume neither shows the button nor hides it.
    Walk(0.f, -6.f);
    EXPECT_FALSE(button->ActiveSelf());
    // Switched on by hand, so that both entering and leaving the item's volume have a visible
    // button they could wrongly hide.
    button->SetActive(true);
    Walk(0.f, 6.7f);
    EXPECT_EQ(Touched(), "Candle");
    Walk(-0.3f, 9.f);
    EXPECT_TRUE(button->ActiveSelf()) << "leaving the item's volume leaves the button as it was";
}

TEST_F(ItemHoldTest, LeavingAnyVolumeForgetsWhatWasTouchedEvenInsideAnother) {
    // Both items' volumes, the cup's entered last; then out of the cup's alone.
    Walk(0.6f, 6.9f);
    ASSERT_EQ(Touched(), "Cup");
    // At x = -0.4 the body is 0.4 from the candle but 1.6 from the cup, so the cup's volume alone
    // is left. There is one slot for what is touched, and an exit empties it whichever volume it
    // came from.
    Walk(-0.4f, 6.9f);
    EXPECT_EQ(Touched(), "") << "still inside the candle's volume";
    hands->ActionButton();
    EXPECT_EQ(hands->Current(), nullptr) << "nothing to act on until a volume is entered again";
}

TEST_F(ItemHoldTest, TheKeyGoesToTheHandEachTimeAndTheButtonStays) {
    // Counts how often the event is raised: the second action on the same key takes it and raises
    // it again, so subscribers must cope with repeats.
    int taken = 0;
    const engine::Subscription onTake = hands->OnTakeKey.Subscribe([&] { ++taken; });
    Walk(0.7f, 0.f);
    hands->ActionButton();
    EXPECT_TRUE(hands->IsExistKey());
    EXPECT_EQ(key->Parent()->Name(), "Hand");
    EXPECT_NEAR(glm::length(key->GetTransform().LocalPosition()), 0.f, 1e-5f);
    EXPECT_NEAR(engine::Math::SignedAngle(key->GetTransform().LocalEulerAngles().x), -40.f, 1e-3f);
    // A kinematic body is not pulled down by gravity, so the key stays in the hand.
    EXPECT_TRUE(key->GetComponent<engine::RigidBody>()->IsKinematic());
    EXPECT_TRUE(button->ActiveSelf()) << "taking the key leaves the button";
    hands->ActionButton();
    EXPECT_EQ(taken, 2);

    Steps(5);
    EXPECT_EQ(key->Parent()->Name(), "Hand") << "it hangs there as the body moves";
}

TEST_F(ItemHoldTest, TheLockWithTheKeyWinsAndReleasesWhatWasTakenLast) {
    // The order matters: the key is taken first and the candle second, so at the lock the candle
    // is the current object and is the one released.
    Walk(0.7f, 0.f);
    hands->ActionButton();
    Walk(0.f, 6.7f);
    hands->ActionButton();
    ASSERT_EQ(item->Parent()->Name(), "Hand");

    Walk(5.2f, 0.f);
    EXPECT_TRUE(button->ActiveSelf());
    EXPECT_EQ(message->GetText(), "");
    // The winning action also hides the button and uses up the key's flag, although the key object
    // stays in the hand.
    hands->ActionButton();
    EXPECT_TRUE(winScreen->ActiveSelf());
    EXPECT_EQ(Count("ShowWinScreen"), 1);
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_FALSE(hands->IsExistKey());
    EXPECT_EQ(key->Parent()->Name(), "Hand") << "the key stays in the hand";
    EXPECT_EQ(item->Parent()->Name(), "Shelf") << "released back where it was taken from";
    // No longer kinematic, so gravity takes hold of it in the second that follows.
    EXPECT_FALSE(item->GetComponent<engine::RigidBody>()->IsKinematic());
    Seconds(1.f);
    EXPECT_LT(item->GetTransform().Position().y, 0.2f) << "it falls to the floor";

    // The body still stands at the lock, so it is the missing key alone that makes this action do
    // nothing.
    hands->ActionButton();
    EXPECT_EQ(Count("ShowWinScreen"), 1) << "without the key the lock does nothing";
}

TEST_F(ItemHoldTest, ADoorTurnsAtTheActionAndABareDoorVolumeDoesNothing) {
    // The reach is 2.6 deep and so ends 1.3 from the leaf. The body's centre at 1.6 is outside it,
    // but the body's own width still reaches in; at 4, below, it is well clear.
    Walk(-6.f, 1.6f);
    ASSERT_EQ(Touched(), "Door");
    EXPECT_TRUE(button->ActiveSelf()) << "the door's zone shows the button";
    hands->ActionButton();
    EXPECT_TRUE(door->GetComponent<OpenDoor>()->open);
    // The action is a toggle, so a second one at the same spot closes the door.
    hands->ActionButton();
    EXPECT_FALSE(door->GetComponent<OpenDoor>()->open);
    Walk(-6.f, 4.f);
    EXPECT_FALSE(button->ActiveSelf()) << "and hides it on the way out";

    Walk(0.f, -6.f);
    ASSERT_EQ(Touched(), "BareDoor");
    hands->ActionButton();
    EXPECT_EQ(hands->Current(), nullptr);
}

TEST_F(ItemHoldTest, AVolumeThatVanishesWhileTouchedCountsAsLeft) {
    Walk(0.7f, 0.f);
    ASSERT_TRUE(button->ActiveSelf());
    // As when a level switch hides the location: no exit comes.
    key->SetActive(false);
    // One step is enough for the loss of the volume to be noticed, after which the action must
    // find nothing to take.
    Steps(1);
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_EQ(Touched(), "");
    hands->ActionButton();
    EXPECT_FALSE(hands->IsExistKey());
}

}  // namespace
}  // namespace hush
