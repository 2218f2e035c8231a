#pragma once

#include <string_view>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"

namespace hush::engine {
class Collider;
class ComponentType;
class SceneObject;
class Text;
}  // namespace hush::engine

namespace hush {

class GlobalValue;

// The player's hands in the level mode. It notes the volume the player's body touched last (whatever its tag),
// shows the action button beside a key (and beside the lock while the key is held, else the message "A key is
// needed!"), and the action button acts on what was touched: a "Door" opens or closes, an "Item" or the "Key" is
// taken to the hand point, the "Lock" with the key wins the level.
//
// Taken objects hang at `offset` with their bodies kinematic; several can hang there at once. The lock releases the
// object taken last (which may be an item taken after the key) back where it came from, falling again.
//
// A volume that goes away while touched (its location hidden by a level switch, the object destroyed) sends no
// exit; it counts as left all the same, so the button and message it showed do not linger in the next location.
class ItemHold final : public engine::Component {
public:
    static constexpr std::string_view KeyTag = "Key";
    static constexpr std::string_view LockTag = "Lock";
    static constexpr std::string_view DoorTag = "Door";
    static constexpr std::string_view ItemTag = "Item";
    static constexpr const char* KeyNeededMessage = "A key is needed!";

    static void Register(engine::ComponentType& type);

    // The action button's control.
    void ActionButton();
    // The player holds the key.
    [[nodiscard]] bool IsExistKey() const { return KeyInPlace; }
    // Raised each time the player takes an object tagged "Key".
    engine::Sink<> OnTakeKey{_onTakeKey};

    // The collider touched last, until any volume is left.
    [[nodiscard]] engine::Collider* Hit() const { return hit.Get(); }
    [[nodiscard]] engine::SceneObject* Current() const { return current.Get(); }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Authored: the hand point, the message line, the action button and the level manager.
    engine::Handle<engine::SceneObject> offset;
    engine::Handle<engine::Text> message;
    engine::Handle<engine::SceneObject> buttonAction;
    engine::Handle<GlobalValue> global;

private:
    void TakeItem();
    void ClearItem();
    void ShowButton(bool shown) const;
    void SetMessage(const char* text) const;

    engine::Handle<engine::Collider> hit;
    // Something was touched and not left yet: so a touched volume that vanished is noticed.
    bool _touching = false;
    engine::Handle<engine::SceneObject> current;
    // Where the object taken last hung before it was taken, so that releasing it leaves it in its own location.
    engine::Handle<engine::SceneObject> _currentHome;
    bool KeyInPlace = false;
    engine::Event<> _onTakeKey;
};

}  // namespace hush
