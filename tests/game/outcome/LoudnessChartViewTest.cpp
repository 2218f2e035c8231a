/*
 * Feeds hand-written loudness traces to the chart view and checks the points, lines, marks and
 * axis ranges it puts into the line chart. A test fills a trace, alters single steps, chooses the
 * view's options, then calls Initialize followed by Fill. The view goes on reading the trace it
 * was given, so the trace has to outlive its use. One test leaves out the explicit Fill and relies
 * on the view being shown again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/ILoudnessTrace.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/RectTransform.h"
#include "outcome/LoudnessChartView.h"

namespace hush {
namespace {

// A game's trace as a test writes it: a step every 0.02 s at a quiet 0.5.
class WrittenTrace final : public ILoudnessTrace {
public:
    // Step i ends at 0.02 * (i + 1) s, so 1000 steps run from 0.02 s to 20 s and index 499 is the
    // one at 10 s. Capacity matters only in relation to the count: when the two are equal, the
    // trace counts as a full ring.
    explicit WrittenTrace(std::size_t steps, std::size_t capacity = 90'000) : _capacity(capacity) {
        for (std::size_t i = 0; i < steps; ++i) {
            Steps.push_back({0.02f * static_cast<float>(i + 1), 0.05f, 10.f, 0.5f, false, LoudnessEventNone});
        }
    }
    [[nodiscard]] std::size_t Count() const override { return Steps.size(); }
    [[nodiscard]] const LoudnessStep& At(std::size_t index) const override { return Steps[index]; }
    [[nodiscard]] std::size_t Capacity() const override { return _capacity; }
    [[nodiscard]] float Limit() const override { return 5.f; }
    [[nodiscard]] float FullScale() const override { return 10.f; }
    // Open to the tests, which alter or append steps after construction. Appending may move the
    // storage, so a reference obtained from At does not survive it.
    std::vector<LoudnessStep> Steps;

private:
    std::size_t _capacity;
};

// A chart and its view in a running scene (so that showing it runs its hooks).
struct ChartFixture : ::testing::Test {
    // The members initialise in the order they are declared, and each one needs those above it:
    // engine, running scene, object, then its components. Reordering them would use a reference
    // before it is bound.
    engine::Engine engine;
    engine::Scene& scene = Running(engine);
    engine::SceneObject& object = scene.CreateObject("Chart");
    engine::LineChart& chart = object.AddComponent<engine::LineChart>();
    LoudnessChartView& view = object.AddComponent<LoudnessChartView>();

    ChartFixture() { view._chart = chart.HandleAs<engine::LineChart>(); }
    static engine::Scene& Running(engine::Engine& engine) {
        engine.Scenes().Register("Outcome", [](engine::Scene&) {});
        return engine.Scenes().LoadSceneNow("Outcome");
    }
    [[nodiscard]] float Highest() const {
        // Starts at zero, so an empty chart gives 0.
        float highest = 0.f;
        for (const glm::vec2& point : chart.Points) highest = std::max(highest, point.y);
        return highest;
    }
};

TEST_F(ChartFixture, TheLoseScreensChartShowsTheLastTenSecondsUpToTheLossAgainstTheLimit) {
    WrittenTrace trace(1000);  // 20 s
    trace.Steps[989].Meter = 4.f;
    trace.Steps[999] = {20.f, 0.9f, 10.f, 9.f, false, LoudnessEventLose};
    // Step 400 is at 8.02 s, before the window's start at 10 s, so its mark must be dropped along
    // with its point.
    trace.Steps[400].Events = LoudnessEventLose;  // an earlier loss, out of view
    view.Initialize(trace);
    view.Fill();
    EXPECT_FLOAT_EQ(chart.XMin, 10.f);
    // The span is 10 s, and 3% of it is 0.3 s.
    EXPECT_FLOAT_EQ(chart.XMax, 20.3f) << "the newest step, and 3% of the span clear of the edge";
    EXPECT_EQ(chart.YMin, 0.f);
    EXPECT_EQ(chart.YMax, 10.f);
    // Ten seconds hold 500 intervals of 0.02 s, hence 501 steps, from index 499 to 999. So few are
    // drawn without thinning.
    EXPECT_EQ(chart.Points.size(), 501u) << "every step of the ten seconds, both ends included";
    EXPECT_FLOAT_EQ(chart.Points.back().x, 20.f);
    EXPECT_FLOAT_EQ(chart.Points.back().y, 9.f);
    ASSERT_EQ(chart.Lines.size(), 1u);
    EXPECT_EQ(chart.Lines[0].Value, 5.f);
    ASSERT_EQ(chart.Marks.size(), 1u);
    EXPECT_FLOAT_EQ(chart.Marks[0].X, 20.f) << "the moment of the loss";
    EXPECT_EQ(chart.Marks[0].Color, view._lossColor);
}

TEST_F(ChartFixture, TheWinScreensChartShowsTheWholeGameInFewPointsKeepingEveryCryAndTheScares) {
    WrittenTrace trace(30000);  // ten minutes
    // Four times the full scale of 10, so the drawn height must be limited while the peak itself
    // survives the thinning.
    trace.Steps[12345].Meter = 40.f;
    trace.Steps[20000].Meter = 4.5f;
    for (const std::size_t scare : {100u, 15000u, 29000u}) trace.Steps[scare].Events = LoudnessEventScare;
    // Zero seconds selects the whole trace instead of a window at its end.
    view._lastSeconds = 0.f;
    view._markLosses = false;
    view._markScares = true;
    view.Initialize(trace);
    view.Fill();
    EXPECT_EQ(chart.XMin, 0.f);
    // 600 s plus 3% of 600, which is 18.
    EXPECT_FLOAT_EQ(chart.XMax, 618.f);
    EXPECT_LE(chart.Points.size(), LoudnessChartView::MostPoints);
    EXPECT_GT(chart.Points.size(), LoudnessChartView::MostPoints / 2);
    EXPECT_EQ(Highest(), 10.f) << "the cry is kept, drawn at the top of the scale";
    const float loudTime = trace.Steps[20000].Time;
    const bool nearFourAndAHalf = std::any_of(chart.Points.begin(), chart.Points.end(), [loudTime](glm::vec2 point) {
        return point.y == 4.5f && point.x == loudTime;
    });
    EXPECT_TRUE(nearFourAndAHalf) << "a bucket's point is its loudest step, at that step's time";
    std::vector<float> marks;
    for (const engine::ChartMark& mark : chart.Marks) marks.push_back(mark.X);
    EXPECT_EQ(marks, (std::vector<float>{trace.Steps[100].Time, trace.Steps[15000].Time, trace.Steps[29000].Time}));
    // Strictly rising times: choosing each bucket's loudest step must neither repeat a step nor
    // put points out of order.
    for (std::size_t i = 1; i < chart.Points.size(); ++i) ASSERT_GT(chart.Points[i].x, chart.Points[i - 1].x);
}

TEST_F(ChartFixture, AGameLongerThanTheRingStartsWhereTheRingDoesAndAnEmptyOneDrawsNothing) {
    WrittenTrace full(1000, /*capacity=*/1000);
    // The shifted times run from 100.02 s to 120 s, as if older steps had been overwritten. With
    // the ring full, the axis starts at the first step kept instead of at zero.
    for (LoudnessStep& step : full.Steps) step.Time += 100.f;
    view._lastSeconds = 0.f;
    view.Initialize(full);
    view.Fill();
    EXPECT_FLOAT_EQ(chart.XMin, full.Steps.front().Time);

    WrittenTrace empty(0);
    view._lastSeconds = 10.f;
    // The same chart still holds the points of the full trace, so an empty fill has to clear them
    // and still leave an axis of some width.
    view.Initialize(empty);
    view.Fill();
    EXPECT_TRUE(chart.Points.empty());
    EXPECT_TRUE(chart.Marks.empty());
    EXPECT_GT(chart.XMax, chart.XMin);
}

TEST_F(ChartFixture, ItIsFilledEachTimeItComesIntoView) {
    WrittenTrace trace(100);
    view.Initialize(trace);
    object.SetActive(false);
    // The 101st step, added while the chart is hidden. No Fill follows, so the last point can
    // reach 9 only if showing the object refills the chart.
    trace.Steps.push_back({2.02f, 0.9f, 10.f, 9.f, false, LoudnessEventLose});
    object.SetActive(true);
    ASSERT_FALSE(chart.Points.empty());
    EXPECT_FLOAT_EQ(chart.Points.back().y, 9.f);
}

}  // namespace
}  // namespace hush
