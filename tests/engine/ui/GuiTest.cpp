#include <gtest/gtest.h>

#include <cstdio>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/ui/Gui.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Recorder.h"

namespace hush::engine {
namespace {

using testing::LoadCodeScene;

// Draws a frame counter in the top-left corner, the way a debug overlay does.
class Overlay : public Component {
public:
    void Update() override { ++_frames; }
    void OnGUI() override {
        char text[48];
        std::snprintf(text, sizeof text, "frame %06d of the overlay test", _frames);
        GuiStyle style;
        style.Alignment = TextAlignment::UpperLeft;
        style.FontSize = 48;
        style.TextColor = {0.f, 0.f, 0.5f, 1.f};
        GetEngine().GetGui().Label({0.f, 0.f, 1080.f, 48.f}, text, style);
    }

private:
    int _frames = 0;
};

TEST(Gui, LabelsAreRecordedPerPassAndClearedByTheNext) {
    Engine engine;
    Overlay* overlay = nullptr;
    LoadCodeScene(engine, "Overlay",
                  [&](Scene& scene) { overlay = &scene.CreateObject("FPS").AddComponent<Overlay>(); });
    const Gui& gui = engine.GetGui();

    engine.Frame(0.02f);
    ASSERT_EQ(gui.Labels().size(), 1u);
    const GuiLabel& label = gui.Labels()[0];
    EXPECT_EQ(label.Rect, (GuiRect{0.f, 0.f, 1080.f, 48.f}));
    EXPECT_EQ(label.Text, "frame 000001 of the overlay test");
    EXPECT_EQ(label.Style, (GuiStyle{TextAlignment::UpperLeft, 48, Color{0.f, 0.f, 0.5f, 1.f}}));

    engine.Frame(0.02f);
    ASSERT_EQ(gui.Labels().size(), 1u) << "the second pass replaced the first one's label";
    EXPECT_EQ(gui.Labels()[0].Text, "frame 000002 of the overlay test");

    overlay->SetEnabled(false);
    engine.Frame(0.02f);
    EXPECT_TRUE(gui.Labels().empty());
}

TEST(Gui, KeepsDrawOrderWithinAPass) {
    Gui gui;
    gui.BeginPass();
    gui.Label({0.f, 0.f, 10.f, 10.f}, "under", GuiStyle{});
    gui.Label({5.f, 5.f, 10.f, 10.f}, "over", GuiStyle{TextAlignment::LowerRight, 12, Color::Red()});
    ASSERT_EQ(gui.Labels().size(), 2u);
    EXPECT_EQ(gui.Labels()[0].Text, "under");
    EXPECT_EQ(gui.Labels()[0].Style, GuiStyle{}) << "defaults: upper-left, renderer's font size, black";
    EXPECT_EQ(gui.Labels()[1].Text, "over");
    gui.BeginPass();
    gui.Label({0.f, 0.f, 10.f, 10.f}, "x", GuiStyle{});
    ASSERT_EQ(gui.Labels().size(), 1u);
    EXPECT_EQ(gui.Labels()[0].Text, "x") << "a reused slot holds only the new text";
}

TEST(Gui, SteadyPassesAllocateNothing) {
    if (!testing::IsCounting()) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    Engine engine;
    LoadCodeScene(engine, "Overlay", [](Scene& scene) {
        for (int i = 0; i < 3; ++i) scene.CreateObject("FPS").AddComponent<Overlay>();
    });
    for (int i = 0; i < 10; ++i) engine.Frame(1.f / 60.f);
    const std::size_t before = testing::AllocationCount();
    for (int i = 0; i < 300; ++i) engine.Frame(1.f / 60.f);
    EXPECT_EQ(testing::AllocationCount() - before, 0u);
    EXPECT_EQ(engine.GetGui().Labels().size(), 3u);
}

}  // namespace
}  // namespace hush::engine
