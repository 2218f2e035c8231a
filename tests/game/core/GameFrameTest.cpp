#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>

#include "engine/input/Input.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Slider.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GameContent.h"

namespace hush {
namespace {

using testing::GameContent;

// The whole frame of a game being played, not only the engine's loop: the player walking, the microphone read
// on every step and shown on the meter (its tweens included), the UI, and the frame-rate overlay whose text
// changes from frame to frame. Once the game runs, a frame allocates nothing.
TEST_F(GameContent, AWholeGameFrameAllocatesNothingOnceRunning) {
    if (!engine::testing::IsCounting()) GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    Start("synth:0.3@0");
    Frames(2);
    Click("CompleteButton");
    // West from the start: a wall ahead and no scare zone on the way (a scare's creature may allocate as it is made).
    engine.GetInput().SetScriptAxes(-1.f, 0.f);
    // Frame times that keep growing, so the overlay's smoothed figures (and its text) keep changing.
    int frame = 0;
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i, ++frame) engine.Frame(1.f / 60.f + 0.00002f * static_cast<float>(frame));
    };
    frames(60);  // buffers grown to their steady size
    const glm::vec3 from = Find("Player")->GetTransform().Position();
    const std::string overlayBefore = engine.GetGui().Labels().back().Text;

    const std::size_t before = engine::testing::AllocationCount();
    frames(240);
    EXPECT_EQ(engine::testing::AllocationCount() - before, 0u);

    // What the player sees went on meanwhile.
    EXPECT_FALSE(TheGame().IsPause());
    EXPECT_GT(glm::length(Find("Player")->GetTransform().Position() - from), 5.f) << "the player walked";
    EXPECT_NEAR(Find("LoudnessMeter")->GetComponent<engine::Slider>()->GetValue(), 3.f, 1e-2f)
        << "the meter shows 0.3 at the default sensitivity of 10";
    EXPECT_NE(engine.GetGui().Labels().back().Text, overlayBefore);
    EXPECT_NE(engine.GetGui().Labels().back().Text.find(" ms ("), std::string::npos);
}

}  // namespace
}  // namespace hush
