#include "levels/ResetPosition.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace hush {

void ResetPosition::Register(engine::ComponentType& type) {
    type.Field("startPos", &ResetPosition::startPos);
    type.Validate<ResetPosition>([](const ResetPosition& key) {
        if (key.startPos.empty()) engine::ThrowFieldError("field 'startPos' is empty: a key needs a start point");
    });
    type.Observable<ResetPosition>("currentPos", [](const ResetPosition& key) { return key.currentPos; });
}

void ResetPosition::Start() { RestartPos(); }

void ResetPosition::RestartPos() {
    // A point whose object is gone is no choice; with none left the key stays where it is.
    std::vector<int> live;
    for (std::size_t i = 0; i < startPos.size(); ++i) {
        if (startPos[i]) live.push_back(static_cast<int>(i));
    }
    if (live.empty()) return;
    currentPos = live[static_cast<std::size_t>(GetEngine().GetRandom().Range(0, static_cast<int>(live.size())))];
    engine::SceneObject& point = *startPos[static_cast<std::size_t>(currentPos)];
    // The local values kept, so the key's local rotation goes with it; then the point's origin.
    Object().SetParent(&point, false);
    GetTransform().SetLocalPosition(glm::vec3(0.f));
}

}  // namespace hush
