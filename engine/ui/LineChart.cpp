/*
 * Names a chart's content fields and maps its data points to screen pixels. Lines and marks are
 * not content fields; observables report their values, without colours.
 */
#include "engine/ui/LineChart.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/ComponentRegistry.h"

namespace hush::engine {

namespace {

float Fraction(float value, float low, float high) {
    // Written as a negation so that an empty range, a reversed one or a NaN bound all give 0
    // instead of reaching the division.
    if (!(high > low)) return 0.f;
    return std::clamp((value - low) / (high - low), 0.f, 1.f);
}

}  // namespace

void LineChart::Register(ComponentType& type) {
    type.Field("XMin", &LineChart::XMin);
    type.Field("XMax", &LineChart::XMax);
    type.Field("YMin", &LineChart::YMin);
    type.Field("YMax", &LineChart::YMax);
    type.Field("LineColor", &LineChart::LineColor);
    type.Field("LineWidth", &LineChart::LineWidth).Range(0.5, 20.0);
    type.Field("Points", &LineChart::Points);
    type.Observable<LineChart>("visible", [](const LineChart& chart) { return chart.IsVisible(); });
    type.Observable<LineChart>("lines", [](const LineChart& chart) {
        nlohmann::json values = nlohmann::json::array();
        for (const ChartLine& line : chart.Lines) values.push_back(line.Value);
        return values;
    });
    type.Observable<LineChart>("marks", [](const LineChart& chart) {
        nlohmann::json values = nlohmann::json::array();
        for (const ChartMark& mark : chart.Marks) values.push_back(mark.X);
        return values;
    });
}

glm::vec2 LineChart::Place(glm::vec2 point, const Rect& rect) const {
    // With x from 0 to 10 and a rectangle 200 wide at X 100, a point at 2.5 lands at 150 and one
    // at 12 is held at 300.
    return {rect.X + Fraction(point.x, XMin, XMax) * rect.Width, rect.Y + Fraction(point.y, YMin, YMax) * rect.Height};
}

}  // namespace hush::engine
