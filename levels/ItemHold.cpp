/*
 * Turns trigger contacts and presses of one action button into picking up objects, working doors
 * and finishing the level. The enter and exit callbacks record the touched collider in `hit` and
 * adjust the button and message; ActionButton later reads that same `hit` and branches on its tag.
 * TakeItem and ClearItem share `current` and `_currentHome`, so a release needs an earlier take.
 * KeyInPlace links the two halves: taking the key sets it, the lock asks for it, and ClearItem
 * drops it.
 */
#include "levels/ItemHold.h"

#include "engine/ComponentRegistry.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Text.h"
#include "levels/GlobalValue.h"
#include "levels/OpenDoor.h"

namespace hush {

void ItemHold::Register(engine::ComponentType& type) {
    type.Field("offset", &ItemHold::offset);
    type.Field("message", &ItemHold::message);
    type.Field("buttonAction", &ItemHold::buttonAction);
    type.Field("global", &ItemHold::global);

    type.Method("ActionButton", &ItemHold::ActionButton);

    type.Observable<ItemHold>("KeyInPlace", [](const ItemHold& hold) { return hold.KeyInPlace; });
    type.Observable<ItemHold>("hit", [](const ItemHold& hold) {
        const engine::Collider* touched = hold.hit.Get();
        return touched ? touched->Object().Path() : std::string();
    });
    type.Observable<ItemHold>("current", [](const ItemHold& hold) {
        const engine::SceneObject* taken = hold.current.Get();
        return taken ? taken->Path() : std::string();
    });
}

void ItemHold::Start() { KeyInPlace = false; }

void ItemHold::Update() {
    // Tells a collider that vanished from none touched at all: `hit` reads empty in both cases,
    // but only the first has a button or message to clear.
    if (!_touching) return;
    const engine::Collider* touched = hit.Get();
    if (touched && touched->IsActiveAndEnabled()) return;
    _touching = false;
    hit = {};
    ShowButton(false);
    SetMessage("");
}

void ItemHold::OnTriggerEnter(engine::Collider& other) {
    const engine::SceneObject& object = other.Object();
    if (object.CompareTag(KeyTag)) {
        ShowButton(true);
    } else if (object.CompareTag(LockTag)) {
        if (KeyInPlace) {
            ShowButton(true);
        } else {
            SetMessage(KeyNeededMessage);
        }
    }
    hit = engine::MakeHandle(&other);
    _touching = true;
}

void ItemHold::OnTriggerExit(engine::Collider& other) {
    const engine::SceneObject& object = other.Object();
    // Leaving a key clears no message, since entering one sets none.
    if (object.CompareTag(KeyTag)) {
        ShowButton(false);
    } else if (object.CompareTag(LockTag)) {
        ShowButton(false);
        SetMessage("");
    }
    hit = {};
    _touching = false;
}

void ItemHold::ActionButton() {
    engine::Collider* touched = hit.Get();
    if (!touched) return;
    engine::SceneObject& object = touched->Object();
    if (object.CompareTag(DoorTag)) {
        // A door without its component is a fault of the scene; the press then does nothing.
        if (OpenDoor* door = object.GetComponent<OpenDoor>()) door->open = !door->open;
    } else if (object.CompareTag(ItemTag)) {
        TakeItem();
    } else if (object.CompareTag(KeyTag)) {
        TakeItem();
        KeyInPlace = true;
        // Raised last, so listeners find the key already taken and IsExistKey true.
        _onTakeKey.Raise();
    } else if (object.CompareTag(LockTag) && KeyInPlace) {
        // Releasing the key clears KeyInPlace, so a further press at the lock no longer gets into
        // this branch.
        ClearItem();
        ShowButton(false);
        if (GlobalValue* manager = global.Get()) manager->ShowWinScreen();
    }
}

void ItemHold::TakeItem() {
    engine::Collider* touched = hit.Get();
    if (!touched) return;
    engine::SceneObject& object = touched->Object();
    current = object.GetHandle();
    // Read before SetParent below, which makes the hand the parent and would lose the place to
    // return to.
    _currentHome = object.Parent() ? object.Parent()->GetHandle() : engine::Handle<engine::SceneObject>();
    if (auto* body = object.GetComponent<engine::RigidBody>()) body->SetKinematic(true);
    if (engine::SceneObject* hand = offset.Get()) object.SetParent(hand);
    // Local values count from the parent, so they have to follow SetParent. A turn of 320 degrees
    // about x is the same tilt as -40.
    object.GetTransform().SetLocalPosition(glm::vec3(0.f));
    object.GetTransform().SetLocalEulerAngles({320.f, 0.f, 0.f});
}

void ItemHold::ClearItem() {
    engine::SceneObject* taken = current.Get();
    if (!taken) return;
    // Back under the object it was taken from (its location), where it was dropped; at the root if that is gone.
    taken->SetParent(_currentHome.Get(), true);
    // Undoes the kinematic flag set by TakeItem, so that physics moves the body again.
    if (auto* body = taken->GetComponent<engine::RigidBody>()) body->SetKinematic(false);
    KeyInPlace = false;
}

void ItemHold::ShowButton(bool shown) const {
    engine::SetShown(buttonAction, shown);
}

void ItemHold::SetMessage(const char* text) const {
    if (engine::Text* line = message.Get()) line->SetText(text);
}

}  // namespace hush
