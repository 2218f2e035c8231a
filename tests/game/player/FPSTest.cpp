/*
 * Runs a frame-rate overlay at chosen screen sizes and frame lengths and checks the label it
 * draws: position, font size, colours and text. The overlay keeps a smoothed frame time, which
 * each frame moves a tenth of the way towards the real one, and prints it in milliseconds and as a
 * rate. The tests run frames and then read the label through the engine's GUI.
 */
#include <gtest/gtest.h>

#include <span>

#include "engine/Color.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/ui/Gui.h"
#include "player/FPS.h"

namespace hush {
namespace {

class FPSOverlay : public ::testing::Test {
protected:
    void Build(int width, int height) {
        engine.GetScreen().SetSize(width, height);
        engine.Scenes().Register(
            "Overlay", [this](engine::Scene& scene) { fps = &scene.CreateObject("FPS").AddComponent<FPS>(); });
        engine.Scenes().LoadSceneNow("Overlay");
    }
    // Expects the overlay to draw exactly one label per frame; read it again after each Frame.
    [[nodiscard]] const engine::GuiLabel& Label() const {
        const std::span<const engine::GuiLabel> labels = engine.GetGui().Labels();
        EXPECT_EQ(labels.size(), 1u);
        return labels.front();
    }

    engine::Engine engine;
    FPS* fps = nullptr;
};

TEST_F(FPSOverlay, OnA1080By2400ScreenItPrintsTheSmoothedTimeAndRateAcrossTheTop) {
    EXPECT_EQ(engine.TargetFrameRate(), 0) << "the display paces the frames until something asks otherwise";
    Build(1080, 2400);
    // The request is made by loading the scene, before any frame has run.
    EXPECT_EQ(fps->RequestedFrameRate(), 60);
    EXPECT_EQ(engine.TargetFrameRate(), 60) << "the window paces its frames to what the overlay asked for";
    // The smoothing starts from zero. After 120 frames the gap to 0.02 has shrunk by 0.9 to the
    // power of 120, far below what the text shows.
    for (int i = 0; i < 120; ++i) engine.Frame(0.02f);

    const engine::GuiLabel& label = Label();
    // The size is 2400 * 2 / 100 = 48 and the margin 48 / 4 = 12, on both sides: 1080 - 2 * 12 =
    // 1056.
    EXPECT_EQ(label.Rect, (engine::GuiRect{12.f, 12.f, 1056.f, 48.f})) << "a quarter of its size in from the corner";
    EXPECT_EQ(label.Style.FontSize, 48);
    EXPECT_EQ(label.Style.Alignment, engine::TextAlignment::UpperLeft);
    // Legible over the dark night and the pale fog alike: light text on a dark backing.
    EXPECT_GT(label.Style.TextColor.r + label.Style.TextColor.g + label.Style.TextColor.b, 2.4f);
    EXPECT_EQ(label.Style.TextColor.a, 1.f);
    EXPECT_LT(label.Style.Backing.r + label.Style.Backing.g + label.Style.Backing.b, 0.3f);
    EXPECT_GE(label.Style.Backing.a, 0.5f);
    EXPECT_EQ(label.Text, "20.0 ms (50 fps)");
}

TEST_F(FPSOverlay, SmoothsTheRealFrameTimeByATenthPerFrame) {
    Build(1280, 721);  // 721 * 2 / 100 = 14 in whole pixels
    // The time scale and the frame cap act on game time only; the overlay reads the real frame.
    engine.GetTime().SetTimeScale(0.f);
    engine.Frame(0.05f);
    // A tenth of the way from 0 to 0.05 is 0.005, hence 5.0 ms and 1 / 0.005 = 200 fps.
    EXPECT_FLOAT_EQ(fps->deltaTime, 0.005f);
    EXPECT_EQ(Label().Text, "5.0 ms (200 fps)");
    EXPECT_EQ(Label().Style.FontSize, 14);
    EXPECT_FLOAT_EQ(Label().Rect.Height, 14.f);
    engine.Frame(1.f);
    // 0.005 + 0.0995 = 0.1045 s, and 1 / 0.1045 is about 9.6, which prints as 10 fps.
    EXPECT_FLOAT_EQ(fps->deltaTime, 0.005f + (1.f - 0.005f) * 0.1f);
    EXPECT_EQ(Label().Text, "104.5 ms (10 fps)");
}

}  // namespace
}  // namespace hush
