/*
 * Drives an Engine by hand, one Frame or Draw call at a time, and checks how often and in what
 * order it reaches components, posted work, sequences, tweens and the renderer. Small components
 * count or sum their hook calls, and LoopFixture puts one StepCounter into a scene for a test to
 * read after its frames. The tests choose each frame time themselves, so the expected counts
 * follow from arithmetic and not from the speed of the machine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/IRenderer.h"
#include "engine/MainThreadQueue.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"
#include "engine/Tween.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Recorder.h"

namespace hush::engine {
namespace {

using testing::LoadCodeScene;

// Keeps the delta of a step and of a frame apart, because the same DeltaTime() call answers
// differently in the two hooks.
class StepCounter : public Component {
public:
    void FixedUpdate() override {
        ++Steps;
        StepDelta = GetEngine().GetTime().DeltaTime();
    }
    void Update() override {
        ++Frames;
        FrameDelta = GetEngine().GetTime().DeltaTime();
    }
    int Steps = 0;
    int Frames = 0;
    float StepDelta = 0.f;
    float FrameDelta = 0.f;
};

struct LoopFixture {
    Engine engine;
    // Not owned: it points to the component that the scene callback in the constructor creates.
    StepCounter* counter = nullptr;
    LoopFixture() {
        LoadCodeScene(engine, "Loop", [this](Scene& scene) { counter = &scene.CreateObject("C").AddComponent<StepCounter>(); });
    }
};

TEST(EngineLoop, RunsWholePhysicsStepsAndCarriesTheRest) {
    struct Case {
        float FrameTime;
        int Frames;
        int ExpectedSteps;
    };
    const Case cases[] = {
        {0.02f, 10, 10},          // one step a frame
        {1.f / 60.f, 60, 50},     // 60 fps: 50 steps a second
        {0.05f, 4, 10},           // 2.5 steps a frame on average
        {0.01f, 7, 3},            // a step every other frame
        {5.f, 1, 16},             // a hitch is clamped to a third of a second: 16 steps, the rest carried
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.FrameTime);
        // A new fixture for each case keeps time carried over in one case out of the next. Seven
        // frames of 0.01 s make 0.07 s: three steps of 0.02 s, with 0.01 s left over.
        LoopFixture loop;
        for (int i = 0; i < each.Frames; ++i) loop.engine.Frame(each.FrameTime);
        EXPECT_EQ(loop.counter->Steps, each.ExpectedSteps);
        EXPECT_EQ(loop.counter->Frames, each.Frames);
    }
}

TEST(EngineLoop, DeltaTimeReadsTheStepInsideAStepAndTheFrameOutside) {
    LoopFixture loop;
    loop.engine.Frame(0.05f);
    EXPECT_FLOAT_EQ(loop.counter->StepDelta, 0.02f);
    EXPECT_FLOAT_EQ(loop.counter->FrameDelta, 0.05f);
}

TEST(EngineLoop, TimeScaleZeroRunsFramesButNoSteps) {
    LoopFixture loop;
    loop.engine.GetTime().SetTimeScale(0.f);
    for (int i = 0; i < 30; ++i) loop.engine.Frame(0.02f);
    EXPECT_EQ(loop.counter->Steps, 0);
    EXPECT_EQ(loop.counter->Frames, 30);
    // Scaled time must stay exactly zero, while unscaled time adds up 30 * 0.02 = 0.6 with some
    // rounding, hence the tolerance.
    EXPECT_DOUBLE_EQ(loop.engine.GetTime().TimeSinceStart(), 0.0);
    EXPECT_NEAR(loop.engine.GetTime().UnscaledTimeSinceStart(), 0.6, 1e-5);
}

TEST(EngineLoop, WorkPostedFromAnotherThreadRunsOnTheNextFrame) {
    LoopFixture loop;
    int ran = 0;
    // The join makes sure the work is queued before the first Frame. It stores the frame count it
    // sees: 0 before the first Update, 1 if it ran any later. As ran also starts at 0, the empty
    // queue below is what shows that the work was taken out.
    std::thread([&] { loop.engine.MainThread().Post([&] { ran = loop.counter->Frames; }); }).join();
    EXPECT_EQ(ran, 0);
    loop.engine.Frame(0.02f);
    loop.engine.Frame(0.02f);
    EXPECT_EQ(ran, 0) << "drained at the start of the frame, before its hooks";
    EXPECT_TRUE(loop.engine.MainThread().Empty());
}

class Busy : public Component {
public:
    void FixedUpdate() override { Sum += GetEngine().GetTime().DeltaTime(); }
    void Update() override { Sum += 1.f; }
    void LateUpdate() override { Sum -= 1.f; }
    float Sum = 0.f;
};

Sequence Pulse(float& ticks) {
    for (;;) {
        co_await WaitForSeconds{0.1f};
        ticks += 1.f;
    }
}

TEST(EngineLoop, SteadyStateFramesMakeNoHeapAllocation) {
    if (!testing::IsCounting()) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    Engine engine;
    float ticks = 0.f;
    float faded = 0.f;
    Scene& scene = LoadCodeScene(engine, "Steady", [](Scene& s) {
        for (int i = 0; i < 100; ++i) s.CreateObject("Busy").AddComponent<Busy>();
    });
    Component& owner = *scene.Find("Busy")->GetComponent<Busy>();
    owner.StartSequence(Pulse(ticks), "pulse");
    engine.Tweens().To({}, [&] { return faded; }, [&](float value) { faded = value; }, 1.f, 1000.f);
    for (int i = 0; i < 10; ++i) engine.Frame(1.f / 60.f);  // warm up: starts, dispatch lists, capacities

    const std::size_t before = testing::AllocationCount();
    for (int i = 0; i < 300; ++i) engine.Frame(1.f / 60.f);
    EXPECT_EQ(testing::AllocationCount() - before, 0u);
    // The 310 frames last about 5.2 s. A 0.1 s wait takes six frames, or seven if rounding leaves
    // the sixth just short, so at least 44 ticks are due.
    EXPECT_GT(ticks, 40.f) << "the sequence kept running";
    EXPECT_GT(faded, 0.f) << "the tween kept running";
}

// What a window puts before a frame's UI is drawn (the last frame shown) runs after the 3D picture and the UI's
// lists are made, once, and in place of all of it when no scene is open.
TEST(EngineLoop, DrawRunsWhatComesBeforeTheUiOnceThePictureAndTheListsAreMade) {
    class Recording final : public IRenderer {
    public:
        explicit Recording(std::string& order) : _order(order) {}
        void Render(Scene& /*scene*/) override { _order += "picture "; }
        void PrepareUi(Scene& /*scene*/, const Gui& /*gui*/) override { _order += "lists "; }
        void RenderUi() override { _order += "ui "; }

    private:
        std::string& _order;
    };
    // Declared before the engine, which owns the renderer that refers to it, so the string
    // outlives both.
    std::string order;
    Engine engine;
    engine.SetRenderer(std::make_unique<Recording>(order));
    engine.Draw([&order] { order += "shown "; });
    EXPECT_EQ(order, "shown ") << "no scene yet";

    LoadCodeScene(engine, "Drawn", [](Scene& /*scene*/) {});
    order.clear();
    engine.Draw([&order] { order += "shown "; });
    EXPECT_EQ(order, "picture lists shown ui ");
    order.clear();
    engine.Draw();
    EXPECT_EQ(order, "picture lists ui ");
}

}  // namespace
}  // namespace hush::engine
