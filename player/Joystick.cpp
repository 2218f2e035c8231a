#include "player/Joystick.h"

#include <glm/geometric.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Format.h"
#include "engine/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace hush {

namespace {

engine::RectTransform* RectOf(const engine::Handle<engine::Image>& image) {
    engine::Image* found = image.Get();
    return found ? found->Object().GetComponent<engine::RectTransform>() : nullptr;
}

// A screen point relative to the rectangle's pivot (the UI is drawn over the screen, so no camera is involved).
glm::vec2 ToLocalPoint(const engine::RectTransform& rect, const engine::Rect& area, glm::vec2 screenPoint) {
    const glm::vec2 pivot(area.X + rect.Pivot.x * area.Width, area.Y + rect.Pivot.y * area.Height);
    return screenPoint - pivot;
}

// A background squeezed to nothing on an axis gives no direction on it, rather than an infinity.
float Over(float offset, float size) { return size > 0.f ? offset / size : 0.f; }

}  // namespace

void Joystick::Register(engine::ComponentType& type) {
    type.Observable<Joystick>("direction", [](const Joystick& stick) { return stick.direction; });
}

void Joystick::Start() {
    joystickBg = engine::MakeHandle(GetComponent<engine::Image>());
    const auto& children = Object().Children();
    joystick = children.empty() ? engine::Handle<engine::Image>()
                                : engine::MakeHandle(children.front()->GetComponent<engine::Image>());
}

void Joystick::OnPointerDown(const engine::PointerEvent& event) { OnDrag(event); }

void Joystick::OnDrag(const engine::PointerEvent& event) {
    // Without a rectangle the point cannot be placed, and the direction is (0, 0).
    glm::vec2 local(0.f);
    glm::vec2 size(0.f);
    if (const engine::RectTransform* background = RectOf(joystickBg)) {
        const engine::Rect area = background->ScreenRect();
        const glm::vec2 point = ToLocalPoint(*background, area, event.Position);
        size = {area.Width, area.Height};
        local = {Over(point.x, size.x), Over(point.y, size.y)};
    }
    direction = local;
    if (const float length = glm::length(direction); length > 1.f) direction = local / length;
    PlaceKnob({direction.x * size.x * 0.5f, direction.y * size.y * 0.5f});
}

void Joystick::OnPointerUp(const engine::PointerEvent& /*event*/) {
    direction = glm::vec2(0.f);
    PlaceKnob(glm::vec2(0.f));
}

glm::vec2 Joystick::GetDirection() {
    GetEngine().Log().Log("dir: " + engine::Format::Compose("({0:F2}, {1:F2})", direction.x, direction.y));
    return direction;
}

void Joystick::PlaceKnob(glm::vec2 offset) const {
    if (engine::RectTransform* knob = RectOf(joystick)) knob->AnchoredPosition = offset;
}

}  // namespace hush
