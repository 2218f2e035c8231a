/*
 * Takes the current key from the level manager on enabling, then turns the arrow every update by
 * the player's bearing from that key.
 */
#include "levels/FindArrowKey.h"

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "levels/GlobalValue.h"

namespace hush {

void FindArrowKey::Register(engine::ComponentType& type) {
    type.Field("globalValue", &FindArrowKey::globalValue);
    type.Field("player", &FindArrowKey::player);
    type.Observable<FindArrowKey>("target", [](const FindArrowKey& arrow) {
        const engine::SceneObject* key = arrow.target.Get();
        return key ? key->Path() : std::string();
    });
}

void FindArrowKey::OnEnable() {
    if (const GlobalValue* manager = globalValue.Get()) target = manager->GetKeyTransform();
}

void FindArrowKey::OnDisable() { target = {}; }

void FindArrowKey::Update() {
    const engine::SceneObject* key = target.Get();
    const engine::SceneObject* body = player.Get();
    // With either object gone the arrow keeps its last angle.
    if (!key || !body) return;
    const glm::vec3 p = key->GetTransform().InverseTransformPoint(body->GetTransform().Position());
    // Height is ignored, and x comes first so that the angle is measured from the key's z axis: p
    // = (1, 0, 1) gives a = 45 and a local z angle of 225.
    const float a = std::atan2(p.x, p.z) * engine::Math::Rad2Deg;
    GetTransform().SetLocalEulerAngles({0.f, 180.f, a + 180.f});
}

}  // namespace hush
