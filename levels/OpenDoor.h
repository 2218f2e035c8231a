#pragma once

#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// Turns a door between its closed rotation (taken when it starts) and its opened one (the closed yaw plus
// `doorOpenAngle`), easing towards whichever `open` names every frame by the fraction frame time x `doorOpenSpeed`.
//
// The door's leaf is its BoxCollider (the first one that is no trigger), lying along its local X axis from the
// hinge at the object's origin. Before each turn the door casts a ray along the leaf's leading face as it would
// stand; when that ray meets a moving body (the player standing in the swing) the door holds where it is, and goes
// on once the way is clear, rather than sweeping the body through a wall. An AudioSource on the door plays when its
// goal changes.
class OpenDoor final : public engine::Component {
public:
    static void Register(engine::ComponentType& type);

    void Start() override;
    void Update() override;

    // Whether the last frame held the door because something stood in its swing.
    [[nodiscard]] bool IsBlocked() const { return _blocked; }
    [[nodiscard]] glm::vec3 ClosedAngles() const { return defaultDoor; }
    [[nodiscard]] glm::vec3 OpenedAngles() const { return openDoor; }

    // Degrees added to the closed yaw.
    float doorOpenAngle = 90.f;
    // Fraction of the remaining turn per second.
    float doorOpenSpeed = 2.f;
    // The goal: opened or closed.
    bool open = false;

private:
    [[nodiscard]] bool SwingClear(glm::vec3 angles) const;

    glm::vec3 defaultDoor{0.f};
    glm::vec3 openDoor{0.f};
    // The angles the door was last turned to, not wrapped into [0, 360): a door whose yaw runs from 300 to 390 must
    // not read 5 as five degrees and turn the long way back.
    glm::vec3 _angles{0.f};
    bool _blocked = false;
    // The goal the door last set off towards, to hear it change.
    bool _wasOpen = false;
};

}  // namespace hush
