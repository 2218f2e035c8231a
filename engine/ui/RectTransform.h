#pragma once

#include <glm/vec2.hpp>

#include "engine/Component.h"

namespace hush::engine {

class ComponentType;

// An axis-aligned rectangle in screen pixels; (X, Y) is its bottom-left corner.
struct Rect {
    float X = 0.f;
    float Y = 0.f;
    float Width = 0.f;
    float Height = 0.f;

    // Edges included, so a point on the border of two rectangles hits both (the top-most then wins).
    [[nodiscard]] bool Contains(glm::vec2 point) const {
        return point.x >= X && point.x <= X + Width && point.y >= Y && point.y <= Y + Height;
    }
    [[nodiscard]] glm::vec2 Center() const { return {X + Width * 0.5f, Y + Height * 0.5f}; }
    [[nodiscard]] glm::vec2 Min() const { return {X, Y}; }
    [[nodiscard]] glm::vec2 Max() const { return {X + Width, Y + Height}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// Places a UI element inside its parent's rectangle: the nearest ancestor with a RectTransform, or the whole
// screen for a top-level one. The object's Transform plays no part in UI placement.
//
// The anchors pick a sub-rectangle of the parent as fractions of its size (AnchorMin == AnchorMax pins a point);
// SizeDelta is added to that sub-rectangle's size; the pivot, a fraction of the element's own size, is placed at
// the same fraction of the anchor rectangle, moved by AnchoredPosition pixels.
class RectTransform final : public Component {
public:
    static void Register(ComponentType& type);

    glm::vec2 AnchorMin{0.5f, 0.5f};
    glm::vec2 AnchorMax{0.5f, 0.5f};
    glm::vec2 Pivot{0.5f, 0.5f};
    // Pixels added to the anchor rectangle's size; the element's size when both anchors meet.
    glm::vec2 SizeDelta{100.f, 100.f};
    // Pixels from the anchor rectangle's pivot point to the element's pivot.
    glm::vec2 AnchoredPosition{0.f, 0.f};
    // Draw layer of this element and of the children that leave theirs at 0: higher layers are drawn over lower
    // ones and hit first, whatever the tree order. Platform overlays (dialogs, ads) use a high one.
    int SortOrder = 0;

    // Computed on each call from the parents and the screen size, so it never goes stale. A size that the
    // size delta makes negative reads as 0.
    [[nodiscard]] Rect ScreenRect() const;
    [[nodiscard]] float Width() const { return ScreenRect().Width; }
    [[nodiscard]] float Height() const { return ScreenRect().Height; }

    // The sort order that applies here: this one's, else the nearest RectTransform ancestor's that is not 0.
    [[nodiscard]] int EffectiveSortOrder() const;
    // The nearest RectTransform on an ancestor, or null for a top-level element.
    [[nodiscard]] RectTransform* ParentRect() const;
};

}  // namespace hush::engine
