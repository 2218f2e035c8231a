/*
 * Presses, drags and releases an on-screen stick with pointer events and checks the direction it
 * reports, the line it logs and where its knob ends up. The fixture loads the stick in its
 * constructor, and each pointer helper runs a frame so that the event has been handled before the
 * test reads on. The direction is the pointer's offset from the pivot divided by the background's
 * size, shortened to length 1 if longer; the knob moves by half the size times that direction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "player/Joystick.h"

namespace hush {
namespace {

// The game's own stick alone in a scene: a 200 x 100 background whose pivot (its centre) sits at (300, 300) on
// the screen, and a knob anchored at the background's centre.
class OwnStick : public ::testing::Test {
protected:
    static constexpr glm::vec2 Pivot{300.f, 300.f};
    static constexpr glm::vec2 Size{200.f, 100.f};

    OwnStick() {
        engine.Log().AddSink(log);
        engine.Scenes().Register("Stick", [this](engine::Scene& scene) {
            engine::SceneObject& background = scene.CreateObject("Stick");
            auto& rect = background.AddComponent<engine::RectTransform>();
            // Both anchors in the screen's corner make AnchoredPosition a plain screen position,
            // so offsets can be counted from Pivot.
            rect.AnchorMin = rect.AnchorMax = glm::vec2(0.f);
            rect.SizeDelta = Size;
            rect.AnchoredPosition = Pivot;
            background.AddComponent<engine::Image>();
            stick = &background.AddComponent<Joystick>();
            engine::SceneObject& handle = scene.CreateObject("Knob", &background);
            knob = &handle.AddComponent<engine::RectTransform>();
            knob->SizeDelta = {40.f, 40.f};
            handle.AddComponent<engine::Image>();
        });
        engine.Scenes().LoadSceneNow("Stick");
        engine.Frame(0.02f);
    }
    // The scene goes first and the sink last, so lines logged during the unload still find it
    // registered.
    ~OwnStick() override {
        engine.Scenes().UnloadActiveScene();
        engine.Log().RemoveSink(log);
    }

    void Press(glm::vec2 at) {
        // Press, move and release all use pointer 1, so they form one gesture.
        engine.Events().PointerDown(1, at);
        engine.Frame(0.02f);
    }
    void DragTo(glm::vec2 to) {
        engine.Events().PointerMove(1, to);
        engine.Frame(0.02f);
    }
    void Release(glm::vec2 at) {
        engine.Events().PointerUp(1, at);
        engine.Frame(0.02f);
    }
    // Asking the stick for its direction also writes a log line. Clearing first leaves just that
    // line, so a test calls this before it reads the log.
    [[nodiscard]] glm::vec2 Direction() {
        log.Lines.clear();
        return stick->GetDirection();
    }

    // Declared before the engine that holds it as a sink, so it is destroyed later.
    engine::MemoryLogSink log;
    engine::Engine engine;
    Joystick* stick = nullptr;
    engine::RectTransform* knob = nullptr;
};

// Direction is the expected result and Logged the same value as text, rounded to two places.
struct DragCase {
    const char* Name;
    // From the background's pivot, in pixels.
    glm::vec2 Offset;
    glm::vec2 Direction;
    const char* Logged;
};

class OwnStickDrag : public OwnStick, public ::testing::WithParamInterface<DragCase> {};

TEST_P(OwnStickDrag, TheDirectionIsTheOffsetOverTheSizeAtMostOneAndTheKnobFollowsAtHalfSize) {
    const DragCase& test = GetParam();
    // Pressing on the pivot itself gives a zero offset, so what follows comes from the drag alone.
    Press(Pivot);
    DragTo(Pivot + test.Offset);
    const glm::vec2 direction = Direction();
    EXPECT_NEAR(direction.x, test.Direction.x, 1e-5f);
    EXPECT_NEAR(direction.y, test.Direction.y, 1e-5f);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{test.Logged});
    // The knob lags behind the finger: for an offset of (100, -25) the direction is (0.5, -0.25)
    // and the knob sits at (50, -12.5).
    EXPECT_NEAR(knob->AnchoredPosition.x, test.Direction.x * Size.x * 0.5f, 1e-3f);
    EXPECT_NEAR(knob->AnchoredPosition.y, test.Direction.y * Size.y * 0.5f, 1e-3f);

    Release(Pivot + test.Offset);
    EXPECT_EQ(Direction(), glm::vec2(0.f));
    EXPECT_EQ(knob->AnchoredPosition, glm::vec2(0.f));
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"dir: (0.00, 0.00)"});
}

// 400 / 200 = 2 is cut to 1. The diagonal gives (1.5, 1.5), which is shortened along its own
// direction to 0.7071 each, not cut per axis. A tiny move left, -0.5 / 200 = -0.0025, must be
// logged as 0.00 without a minus sign.
INSTANTIATE_TEST_SUITE_P(
    Offsets, OwnStickDrag,
    ::testing::Values(DragCase{"TwoWidthsRight", {400.f, 0.f}, {1.f, 0.f}, "dir: (1.00, 0.00)"},
                      DragCase{"Inside", {100.f, -25.f}, {0.5f, -0.25f}, "dir: (0.50, -0.25)"},
                      DragCase{"FarDiagonal", {300.f, 150.f}, {0.70710677f, 0.70710677f}, "dir: (0.71, 0.71)"},
                      DragCase{"AHairLeft", {-0.5f, 0.f}, {-0.0025f, 0.f}, "dir: (0.00, 0.00)"}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.Name); });

TEST_F(OwnStick, APressActsAsADrag) {
    Press(Pivot + glm::vec2(50.f, 25.f));
    // 50 / 200 and 25 / 100: each axis is divided by its own side, so unequal offsets give equal
    // parts.
    EXPECT_EQ(Direction(), glm::vec2(0.25f, 0.25f));
    EXPECT_EQ(knob->AnchoredPosition, glm::vec2(25.f, 12.5f));
}

TEST_F(OwnStick, ABackgroundSqueezedFlatGivesNoDirectionAcrossIt) {
    // A height of zero would make the vertical part a division by zero; the stick has to report 0
    // there and keep the horizontal 100 / 200 = 0.5.
    stick->Object().GetComponent<engine::RectTransform>()->SizeDelta = {200.f, 0.f};
    engine::PointerEvent drag;
    drag.Position = Pivot + glm::vec2(100.f, 40.f);
    // Called directly, so the result does not depend on a pointer hitting a background without
    // height.
    stick->OnDrag(drag);
    const glm::vec2 direction = Direction();
    EXPECT_EQ(direction, glm::vec2(0.5f, 0.f));
    EXPECT_EQ(knob->AnchoredPosition, glm::vec2(50.f, 0.f));
}

}  // namespace
}  // namespace hush
