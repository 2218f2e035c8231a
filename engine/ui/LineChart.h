#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/ui/RectTransform.h"

namespace hush::engine {

class ComponentType;

// A horizontal line across a chart at one value of its y axis (a limit).
struct ChartLine {
    float Value = 0.f;
    engine::Color Color = engine::Color::White();
};

// A vertical mark across a chart at one value of its x axis (a moment).
struct ChartMark {
    float X = 0.f;
    engine::Color Color = engine::Color::White();
};

// A line chart filling its object's RectTransform: Points joined in order, in data units, over the range XMin…XMax
// (left to right) and YMin…YMax (bottom to top); a point outside the range is drawn at its edge. Lines run across
// at their values, marks stand up at their x. The renderer draws it with the UI, in draw order; it never takes a
// press. Shown while its object is active in the hierarchy and the component is enabled; without a RectTransform
// it is not drawn.
class LineChart final : public Component {
public:
    static void Register(ComponentType& type);

    float XMin = 0.f;
    float XMax = 1.f;
    float YMin = 0.f;
    float YMax = 1.f;
    engine::Color LineColor = engine::Color::White();
    // Pixels.
    float LineWidth = 2.f;

    std::vector<glm::vec2> Points;
    std::vector<ChartLine> Lines;
    std::vector<ChartMark> Marks;

    // Where a point of the data lands in `rect` (screen pixels, bottom-left origin), held inside it; an empty
    // range puts it at the rectangle's left or bottom edge.
    [[nodiscard]] glm::vec2 Place(glm::vec2 point, const Rect& rect) const;

    [[nodiscard]] bool IsVisible() const { return IsActiveAndEnabled(); }
};

}  // namespace hush::engine
