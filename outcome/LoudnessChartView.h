#pragma once

#include <cstddef>

#include "core/ILoudnessTrace.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/LineChart.h"

namespace hush::engine {
class ComponentType;
}

namespace hush {

// Fills a chart with the loudness of the game each time it comes into view (its object shown with its screen): the
// meter's value of each step against the limit line, over the last `_lastSeconds` up to the newest step (the lose
// screen's last 10 s, its loss marked) or over the whole game (the win screen, its scares marked). Values above
// the meter's full scale are drawn at its top; a whole game is drawn as at most MostPoints points, each the
// loudest of the steps it stands for, so no cry is smoothed away.
class LoudnessChartView final : public engine::Component {
public:
    static constexpr std::size_t MostPoints = 512;
    // Of the span shown, left empty after the newest step.
    static constexpr float EndMargin = 0.03f;
    static void Register(engine::ComponentType& type);

    engine::Handle<engine::LineChart> _chart;
    // Seconds before the newest step; 0 for the whole game.
    float _lastSeconds = 10.f;
    bool _markLosses = true;
    bool _markScares = false;
    engine::Color _limitColor{1.f, 0.25f, 0.2f, 1.f};
    engine::Color _lossColor{1.f, 1.f, 1.f, 1.f};
    engine::Color _scareColor{0.95f, 0.75f, 0.2f, 1.f};

    void Initialize(ILoudnessTrace& loudnessTrace);
    void Fill();

    void OnEnable() override;

private:
    ILoudnessTrace* _trace = nullptr;
};

}  // namespace hush
