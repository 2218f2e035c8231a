/*
 * Works out where a UI element lies on the screen and which draw layer it belongs to. Both answers
 * come from walking up the RectTransform ancestors on each call, with nothing cached, so the cost
 * grows with nesting.
 */
#include "engine/ui/RectTransform.h"

#include <glm/common.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"

namespace hush::engine {

void RectTransform::Register(ComponentType& type) {
    type.Field("AnchorMin", &RectTransform::AnchorMin);
    type.Field("AnchorMax", &RectTransform::AnchorMax);
    type.Field("Pivot", &RectTransform::Pivot);
    type.Field("SizeDelta", &RectTransform::SizeDelta);
    type.Field("AnchoredPosition", &RectTransform::AnchoredPosition);
    type.Field("SortOrder", &RectTransform::SortOrder);
    type.Observable<RectTransform>("screenRect", [](const RectTransform& rect) {
        const Rect screen = rect.ScreenRect();
        return nlohmann::json{screen.X, screen.Y, screen.Width, screen.Height};
    });
}

RectTransform* RectTransform::ParentRect() const {
    // Ancestors without a RectTransform are passed over, so plain grouping objects do not affect
    // placement.
    for (SceneObject* ancestor = Object().Parent(); ancestor; ancestor = ancestor->Parent()) {
        if (auto* rect = ancestor->GetComponent<RectTransform>()) return rect;
    }
    return nullptr;
}

Rect RectTransform::ScreenRect() const {
    Rect parent;
    if (const RectTransform* parentRect = ParentRect()) {
        parent = parentRect->ScreenRect();
    } else {
        const Screen& screen = GetEngine().GetScreen();
        parent = {0.f, 0.f, static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
    }
    const glm::vec2 parentMin = parent.Min();
    const glm::vec2 parentSize{parent.Width, parent.Height};
    const glm::vec2 anchorMin = parentMin + AnchorMin * parentSize;
    const glm::vec2 anchorMax = parentMin + AnchorMax * parentSize;
    // Clamped before the pivot offset is taken, so an element shrunk to nothing sits exactly on
    // its pivot point.
    const glm::vec2 size = glm::max(anchorMax - anchorMin + SizeDelta, glm::vec2(0.f));
    const glm::vec2 pivotPoint = anchorMin + Pivot * (anchorMax - anchorMin) + AnchoredPosition;
    // In an 800 by 600 parent at the origin, anchors (0, 0) to (1, 0), a centred pivot, SizeDelta
    // (-20, 50) and AnchoredPosition (0, 25) give size (780, 50), pivot point (400, 25) and corner
    // (10, 0).
    const glm::vec2 min = pivotPoint - Pivot * size;
    return {min.x, min.y, size.x, size.y};
}

int RectTransform::EffectiveSortOrder() const {
    for (const RectTransform* rect = this; rect; rect = rect->ParentRect()) {
        // 0 means inherit, so a child cannot return to layer 0 under an ancestor with another
        // order.
        if (rect->SortOrder != 0) return rect->SortOrder;
    }
    return 0;
}

}  // namespace hush::engine
