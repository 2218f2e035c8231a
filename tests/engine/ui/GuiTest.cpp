/*
 * Checks the immediate-mode GUI: labels issued from a component's OnGUI are recorded for one pass,
 * in call order, and dropped when the next begins. A small overlay component counts frames in
 * Update and draws that count in OnGUI, so the recorded text tells which frame made it. Two tests
 * run it through whole engine frames, one of them counting allocations, and one drives a Gui
 * directly through BeginPass and Label.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Format.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Text.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Recorder.h"

namespace hush::engine {
namespace {

using testing::LoadCodeScene;

// Draws a frame counter in the top-left corner, the way a debug overlay does, and keeps a label of the UI model
// showing the frame time.
class Overlay : public Component {
public:
    void Update() override {
        ++_frames;
        // The label is optional: the first test adds the overlay without a Text, and the null
        // check skips this part.
        if (Text* label = GetComponent<Text>())
            label->SetComposedText("{0:0.0} ms", 1000.f / static_cast<float>(_frames));
    }
    void OnGUI() override {
        GuiStyle style;
        style.Alignment = TextAlignment::UpperLeft;
        style.FontSize = 48;
        style.TextColor = {0.f, 0.f, 0.5f, 1.f};
        // Composes into a member string so its capacity is reused. The result is 32 characters,
        // more than common small-string buffers hold, so a new string each pass would allocate.
        Format::ComposeInto(_text, "frame {0:000000} of the overlay test", _frames);
        GetEngine().GetGui().Label({0.f, 0.f, 1080.f, 48.f}, _text, style);
    }

private:
    int _frames = 0;
    std::string _text;
};

TEST(Gui, LabelsAreRecordedPerPassAndClearedByTheNext) {
    Engine engine;
    Overlay* overlay = nullptr;
    LoadCodeScene(engine, "Overlay",
                  [&](Scene& scene) { overlay = &scene.CreateObject("FPS").AddComponent<Overlay>(); });
    const Gui& gui = engine.GetGui();

    engine.Frame(0.02f);
    ASSERT_EQ(gui.Labels().size(), 1u);
    // Read only until the next frame, which records the labels anew; later checks fetch the list
    // again.
    const GuiLabel& label = gui.Labels()[0];
    EXPECT_EQ(label.Rect, (GuiRect{0.f, 0.f, 1080.f, 48.f}));
    EXPECT_EQ(label.Text, "frame 000001 of the overlay test");
    EXPECT_EQ(label.Style, (GuiStyle{TextAlignment::UpperLeft, 48, Color{0.f, 0.f, 0.5f, 1.f}}));

    engine.Frame(0.02f);
    ASSERT_EQ(gui.Labels().size(), 1u) << "the second pass replaced the first one's label";
    EXPECT_EQ(gui.Labels()[0].Text, "frame 000002 of the overlay test");

    // A disabled component gets no OnGUI, yet the pass still starts and clears the old label.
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
    // Shorter than "under", which held this slot in the previous pass, so leftover characters
    // would show.
    gui.Label({0.f, 0.f, 10.f, 10.f}, "x", GuiStyle{});
    ASSERT_EQ(gui.Labels().size(), 1u);
    EXPECT_EQ(gui.Labels()[0].Text, "x") << "a reused slot holds only the new text";
}

TEST(Gui, SteadyPassesAllocateNothing) {
    if (!testing::IsCounting()) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    Engine engine;
    LoadCodeScene(engine, "Overlay", [](Scene& scene) {
        for (int i = 0; i < 3; ++i) {
            SceneObject& object = scene.CreateObject("FPS");
            object.AddComponent<Text>();
            object.AddComponent<Overlay>();
        }
    });
    // Warm-up: buffers grow to their lasting size here, before the count is taken.
    for (int i = 0; i < 10; ++i) engine.Frame(1.f / 60.f);
    const std::size_t before = testing::AllocationCount();
    for (int i = 0; i < 300; ++i) engine.Frame(1.f / 60.f);
    EXPECT_EQ(testing::AllocationCount() - before, 0u);
    EXPECT_EQ(engine.GetGui().Labels().size(), 3u);
    // 10 warm-up frames and 300 counted ones give 310; 1000 / 310 = 3.23 puts "3.2 ms" in the text
    // label.
    EXPECT_EQ(engine.GetGui().Labels()[0].Text, "frame 000310 of the overlay test");
    EXPECT_EQ(engine.Scenes().ActiveScene()->Find("FPS")->GetComponent<Text>()->GetText(), "3.2 ms");
}

}  // namespace
}  // namespace hush::engine
