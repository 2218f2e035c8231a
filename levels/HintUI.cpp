/*
 * Keeps a distance label at the current key and turns it to the camera. Enabling looks the key up
 * through the level manager and places the tag's parent; the per-frame update then uses that
 * remembered key merely as a sign that there is something to show. A key or manager absent at
 * enabling leaves the target empty, and the update then returns with picture and text as they
 * were.
 */
#include "levels/HintUI.h"

#include <glm/glm.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/Format.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "levels/GlobalValue.h"

namespace hush {

namespace {

// Units from the camera within which the tag is not shown: the key is in plain sight there.
constexpr float ShownBeyond = 5.f;

}  // namespace

void HintUI::Register(engine::ComponentType& type) {
    type.Field("camera", &HintUI::camera);
    type.Field("globalValue", &HintUI::globalValue);
    type.Field("text", &HintUI::text);
    type.Field("img", &HintUI::img);
    type.Observable<HintUI>("target", [](const HintUI& tag) {
        const engine::SceneObject* key = tag.target.Get();
        return key ? key->Path() : std::string();
    });
}

void HintUI::OnEnable() {
    const GlobalValue* manager = globalValue.Get();
    if (!manager) return;
    target = manager->GetKeyTransform();
    engine::SceneObject* parent = Object().Parent();
    if (const engine::SceneObject* key = target.Get(); key && parent) {
        parent->GetTransform().SetPosition(key->GetTransform().Position());
    }
}

void HintUI::OnDisable() { target = {}; }

void HintUI::Update() {
    if (!target) return;
    const engine::SceneObject* eye = camera.Get();
    if (!eye) return;
    const engine::Transform& c = eye->GetTransform();
    // A camera at the origin looking along +Z gives the point (0, 0, -1).
    if (engine::SceneObject* parent = Object().Parent()) parent->GetTransform().LookAt(c.Position() - c.Forward());
    const float d = glm::distance(c.Position(), GetTransform().Position());
    // Measured from the tag, not from the key; at exactly 5 units the tag is still hidden.
    const bool shown = d > ShownBeyond;
    if (engine::Image* picture = img.Get()) picture->SetEnabled(shown);
    if (engine::Text* label = text.Get()) {
        label->SetEnabled(shown);
        label->SetText(engine::Format::FormatNumber(d, "#"));
    }
}

}  // namespace hush
