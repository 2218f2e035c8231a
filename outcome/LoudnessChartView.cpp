#include "outcome/LoudnessChartView.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"

namespace hush {

void LoudnessChartView::Register(engine::ComponentType& type) {
    type.Field("_chart", &LoudnessChartView::_chart);
    type.Field("_lastSeconds", &LoudnessChartView::_lastSeconds).Range(0.0, 3600.0);
    type.Field("_markLosses", &LoudnessChartView::_markLosses);
    type.Field("_markScares", &LoudnessChartView::_markScares);
    type.Field("_limitColor", &LoudnessChartView::_limitColor);
    type.Field("_lossColor", &LoudnessChartView::_lossColor);
    type.Field("_scareColor", &LoudnessChartView::_scareColor);
}

void LoudnessChartView::Initialize(ILoudnessTrace& loudnessTrace) { _trace = &loudnessTrace; }

// Shown with the lose screen's backdrop or the win window: the chart is taken then, when the game has just ended.
void LoudnessChartView::OnEnable() { Fill(); }

void LoudnessChartView::Fill() {
    engine::LineChart* chart = _chart.Get();
    if (!chart || !_trace) return;
    const ILoudnessTrace& trace = *_trace;
    const std::size_t count = trace.Count();
    const float newest = count > 0 ? trace.At(count - 1).Time : 0.f;
    // The whole game starts at 0, unless its first steps have left the ring.
    const float wholeStart = count > 0 && count == trace.Capacity() ? trace.At(0).Time : 0.f;
    const float start = _lastSeconds > 0.f ? newest - _lastSeconds : wholeStart;
    chart->XMin = start;
    const float end = newest > start ? newest : start + std::max(_lastSeconds, 1.f);
    // A little room after the newest step, so that the moment the game ended stands clear of the chart's edge.
    chart->XMax = end + (end - start) * EndMargin;
    chart->YMin = 0.f;
    chart->YMax = trace.FullScale();
    chart->Lines = {{trace.Limit(), _limitColor}};
    chart->Points.clear();
    chart->Marks.clear();

    // Steps are in time order: the first one in view, found by halving.
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (trace.At(middle).Time < start) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    const std::size_t shown = count - low;
    const std::size_t perPoint = std::max<std::size_t>(1, (shown + MostPoints - 1) / MostPoints);
    chart->Points.reserve(shown / perPoint + 1);
    for (std::size_t from = low; from < count; from += perPoint) {
        const std::size_t to = std::min(count, from + perPoint);
        const LoudnessStep* loudest = &trace.At(from);
        for (std::size_t i = from; i < to; ++i) {
            const LoudnessStep& step = trace.At(i);
            if (step.Meter > loudest->Meter) loudest = &step;
            if (_markLosses && (step.Events & LoudnessEventLose)) chart->Marks.push_back({step.Time, _lossColor});
            if (_markScares && (step.Events & LoudnessEventScare)) chart->Marks.push_back({step.Time, _scareColor});
        }
        chart->Points.push_back({loudest->Time, std::min(loudest->Meter, chart->YMax)});
    }
}

}  // namespace hush
