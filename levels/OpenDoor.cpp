#include "levels/OpenDoor.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace hush {

void OpenDoor::Register(engine::ComponentType& type) {
    type.Field("doorOpenAngle", &OpenDoor::doorOpenAngle).Range(-360, 360);
    type.Field("doorOpenSpeed", &OpenDoor::doorOpenSpeed).Range(0, 100);
    type.Field("open", &OpenDoor::open);
    type.Observable<OpenDoor>("defaultDoor", [](const OpenDoor& door) { return door.defaultDoor; });
    type.Observable<OpenDoor>("openDoor", [](const OpenDoor& door) { return door.openDoor; });
    type.Observable<OpenDoor>("blocked", [](const OpenDoor& door) { return door._blocked; });
}

void OpenDoor::Start() {
    defaultDoor = GetTransform().EulerAngles();
    openDoor = defaultDoor + glm::vec3(0.f, doorOpenAngle, 0.f);
    _angles = defaultDoor;
    _wasOpen = open;
}

// Each angle eases towards the goal's by the same fraction. For a door that turns about its vertical axis, as doors
// do, that is the spherical blend of the two angle triples taken as vectors, without its tumble when the yaws have
// opposite signs.
void OpenDoor::Update() {
    if (open != _wasOpen) {
        _wasOpen = open;
        if (engine::AudioSource* sound = GetComponent<engine::AudioSource>()) sound->Play();
    }
    const glm::vec3 goal = open ? openDoor : defaultDoor;
    const float fraction = engine::Math::Clamp01(GetEngine().GetTime().DeltaTime() * doorOpenSpeed);
    const glm::vec3 next = engine::Math::Lerp(_angles, goal, fraction);
    if (next == _angles) return;
    _blocked = !SwingClear(next);
    if (_blocked) return;
    _angles = next;
    GetTransform().SetEulerAngles(next);
}

bool OpenDoor::SwingClear(glm::vec3 angles) const {
    const engine::BoxCollider* leaf = nullptr;
    for (const engine::BoxCollider* box : Object().GetComponents<engine::BoxCollider>()) {
        if (!box->IsTrigger()) {
            leaf = box;
            break;
        }
    }
    if (!leaf) return true;
    const engine::Transform& transform = GetTransform();
    const glm::quat turned = engine::Math::Euler(angles);
    const glm::vec3 scale = transform.LossyScale();
    const glm::vec3 centre = leaf->Center() * scale;
    const glm::vec3 half = leaf->Size() * scale * 0.5f;
    // The leaf's leading face at the new rotation, hinge to far edge, just clear of the leaf where it stands now: a
    // ray that starts inside a collider and runs along it can miss what lies beyond. A rising yaw swings the leaf
    // towards its local -z.
    const float side = angles.y > _angles.y ? -1.f : 1.f;
    const float inset = 0.05f;
    const glm::vec3 along = turned * glm::vec3(1.f, 0.f, 0.f);
    const glm::vec3 start = transform.Position() +
                            turned * glm::vec3(centre.x - half.x + inset, centre.y, centre.z + side * (half.z + 0.02f));
    const auto hit = GetEngine().Physics().Raycast(start, along, 2.f * half.x - inset);
    if (!hit) return true;
    // Walls, the floor and other doors do not hold it; only a body that moves (the player, a dropped item).
    const engine::RigidBody* body = hit->Collider->AttachedRigidBody();
    return !body || body->IsKinematic() || &body->Object() == &Object();
}

}  // namespace hush
