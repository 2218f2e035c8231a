/*
 * Measures the settings window as it is laid out at several screen sizes: elements inside the
 * panel with a margin, none overlapping, buttons of one size with labels that fit, and the right
 * object under a press. The fixture sets the screen size and the play device before the scene
 * starts, then the tests read rectangles through RectOf and ask the event system what a point
 * hits. The geometry tests and the test of presses and drawing order share that fixture but run on
 * separate lists of sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/GameContent.h"

namespace hush {
namespace {

using engine::Rect;

struct ScreenSize {
    int Width;
    int Height;
};

// Pixels every element keeps from the window's edges.
constexpr float Margin = 20.f;

// What the settings window shows at a first start with five microphones (four rows and "More devices"), in the
// order a player reads it.
const std::vector<std::string> WindowElements = {
    "SettingsTitle",          "SensitivitySlider",      "SensitivityLabel",      "TryFixButton",
    "CalibrateButton",        "MicrophoneDevicesTitle", "MicrophoneDevice0",     "MicrophoneDevice1",
    "MicrophoneDevice2",      "MicrophoneDevice3",      "MicrophoneDevicesMore", "MouseLookLabel",
    "MouseSensitivitySlider", "EchoCancellationButton", "LoudnessReadingButton", "CompleteButton",
};

// The window's buttons whose labels are whole sentences: one size for all.
const std::vector<std::string> WindowButtons = {"TryFixButton", "CalibrateButton", "EchoCancellationButton",
                                                "LoudnessReadingButton", "CompleteButton"};

// The comparisons are strict, so rectangles that only touch do not overlap. With a from x 0 to 10
// and b starting at x 10, the test 10 < 0 + 10 fails and the result is false. Neighbours may
// therefore share an edge.
bool Overlap(const Rect& a, const Rect& b) {
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

// The bounds are inclusive. For an outer rectangle from x 100 to 500 and a margin of 20, the inner
// one may start at exactly 120 and end at exactly 480. A margin of 0 asks for plain containment,
// as the check against the screen does.
bool Inside(const Rect& inner, const Rect& outer, float margin) {
    return inner.X >= outer.X + margin && inner.Y >= outer.Y + margin &&
           inner.X + inner.Width <= outer.X + outer.Width - margin &&
           inner.Y + inner.Height <= outer.Y + outer.Height - margin;
}

std::string Describe(const Rect& rect) {
    return "(" + std::to_string(rect.X) + ", " + std::to_string(rect.Y) + ", " + std::to_string(rect.Width) + " x " +
           std::to_string(rect.Height) + ")";
}

// The parameter is the screen size. Both suite names below use this one fixture, so a change to
// SetUp reaches the geometry tests and the press test alike.
class SettingsLayout : public testing::GameContent, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        // Size and device come before Start, so the scene is built for them from its first frame
        // and no relayout is involved.
        engine.GetScreen().SetSize(GetParam().Width, GetParam().Height);
        // On the desktop, where the window also shows the mouse look.
        engine.GetInput().SetPlayDevice(engine::PlayDevice::MouseAndKeyboard);
        // Five device names are needed to fill the four rows and bring up the "More devices"
        // entry; with fewer names an element of WindowElements would be missing.
        Start("synth:0.01@0", {"Desk", "Headset", "Webcam", "Laptop", "Phone"});
    }
    // A missing object is reported as a failure but does not stop the test. The empty rectangle
    // returned in its place lets the remaining elements still be checked in the same run.
    [[nodiscard]] Rect RectOf(const std::string& name) const {
        const engine::SceneObject* object = Find(name);
        EXPECT_NE(object, nullptr) << name;
        return object ? object->GetComponent<engine::RectTransform>()->ScreenRect() : Rect{};
    }
    // The answer is a name, not a pointer, so a failed comparison prints which object took the
    // press. A point that hits no component gives "nothing".
    [[nodiscard]] std::string HitAt(glm::vec2 point) const {
        const engine::Component* hit = engine.Events().Raycast(point);
        return hit ? hit->Object().Name() : "nothing";
    }
    [[nodiscard]] glm::vec2 Centre() const {
        return {engine.GetScreen().Width() * 0.5f, engine.GetScreen().Height() * 0.5f};
    }
};

TEST_P(SettingsLayout, EveryElementSitsInsideTheWindowWithAMarginAndNoneOverlapsAnother) {
    const Rect window = RectOf("SettingsPanel");
    for (std::size_t i = 0; i < WindowElements.size(); ++i) {
        const std::string& name = WindowElements[i];
        SCOPED_TRACE(name);
        // Fatal, because the rectangle of a hidden element would say nothing about what the player
        // sees.
        ASSERT_TRUE(Shown(name));
        const Rect rect = RectOf(name);
        // An element squeezed to zero size could still lie inside the window and overlap nothing,
        // so its size is checked first.
        EXPECT_GT(rect.Width, 0.f);
        EXPECT_GT(rect.Height, 0.f);
        EXPECT_TRUE(Inside(rect, window, Margin)) << Describe(rect) << " in the window " << Describe(window);
        // Starting at i + 1 compares each pair once and never an element with itself: 16 elements
        // make 120 pairs.
        for (std::size_t j = i + 1; j < WindowElements.size(); ++j) {
            EXPECT_FALSE(Overlap(rect, RectOf(WindowElements[j])))
                << Describe(rect) << " overlaps " << WindowElements[j] << " " << Describe(RectOf(WindowElements[j]));
        }
    }
    // The headphones advice of a first start stands in the window's free corner: it hides nothing of it, not even
    // the calibration's panel, which opens under the calibrate button.
    ASSERT_TRUE(Shown("HeadphonesPopup"));
    const Rect advice = RectOf("HeadphonesPopup");
    EXPECT_TRUE(Inside(advice, window, Margin)) << Describe(advice);
    std::vector<std::string> hidden = WindowElements;
    // The calibration panel is not asserted to be shown; only the place it will take is compared
    // with the advice.
    hidden.push_back("CalibrationPanel");
    for (const std::string& name : hidden) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Overlap(advice, RectOf(name))) << Describe(advice) << " hides " << Describe(RectOf(name));
    }
}

TEST_P(SettingsLayout, TheButtonsShareOneSizeAndTheirLabelsFitOnOneLine) {
    // The first button is the measure for the others. The floats are compared exactly, so the
    // buttons need the same laid-out size and not merely a similar one.
    const Rect first = RectOf(WindowButtons.front());
    for (const std::string& name : WindowButtons) {
        SCOPED_TRACE(name);
        const Rect rect = RectOf(name);
        EXPECT_EQ(rect.Width, first.Width);
        EXPECT_EQ(rect.Height, first.Height);
        const engine::Text* label = Find(name)->GetComponentInChildren<engine::Text>();
        ASSERT_NE(label, nullptr);
        // DejaVu Sans averages well under 0.6 em a character in mixed text: a label within that bound is one line.
        const float width = 0.6f * static_cast<float>(label->FontSize * label->GetText().size());
        // The estimate is 0.6 times the font size times the character count: 25 characters at 20
        // px count as 300 px and need a button at least that wide.
        EXPECT_LE(width, rect.Width) << "'" << label->GetText() << "' at " << label->FontSize << " px";
        // One line is taken as 1.15 times the font size, so a 20 px label needs 23 px of height.
        EXPECT_LE(1.15f * static_cast<float>(label->FontSize), rect.Height);
    }
}

// Where the whole window fits on the screen.
using SettingsOnScreen = SettingsLayout;

TEST_P(SettingsOnScreen, TheWindowStandsOverTheDimmedHudAndTheHeadphonesAdviceOverTheWindow) {
    const Rect screen{0.f, 0.f, static_cast<float>(GetParam().Width), static_cast<float>(GetParam().Height)};
    // Fatal, because the presses below aim at the centres of the window's parts, which must be on
    // the screen to be hit.
    ASSERT_TRUE(Inside(RectOf("SettingsPanel"), screen, 0.f));
    // The advice over the window, where a press on it stays; the rest of the window takes its own presses.
    ASSERT_TRUE(Shown("HeadphonesPopup"));
    EXPECT_EQ(HitAt(RectOf("HeadphonesPopup").Center()), "HeadphonesPopup");
    EXPECT_EQ(HitAt(RectOf("CompleteButton").Center()), "CompleteButton");
    EXPECT_EQ(HitAt(RectOf("CalibrateButton").Center()), "CalibrateButton");
    std::vector<engine::Component*> graphics = engine::EventSystem::GraphicsInDrawOrder(*engine.ActiveScene());
    // The lambda captures the list by reference, so it keeps working after the list is fetched
    // again further down. A name that is not in the list yields the list's size, a position behind
    // all others.
    const auto position = [&](const std::string& name) {
        const auto found = std::find_if(graphics.begin(), graphics.end(), [&](const engine::Component* graphic) {
            return graphic->Object().Name() == name;
        });
        return found - graphics.begin();
    };
    EXPECT_LT(position("SettingsPanel"), position("HeadphonesPopup")) << "drawn over the window";
    // The lose and win screens are compared by their effective sort order, which is read from the
    // object itself and needs no place in the list of drawn graphics.
    const auto sortOrder = [&](const std::string& name) {
        return Find(name)->GetComponent<engine::RectTransform>()->EffectiveSortOrder();
    };
    EXPECT_LT(sortOrder("HeadphonesPopup"), sortOrder("LoseBackdrop")) << "and under a lost game's screen";
    EXPECT_LT(sortOrder("HeadphonesPopup"), sortOrder("WinWindow"));

    // The popup has to go first; otherwise a HUD element lying beneath it would be answered by the
    // advice and not by the window.
    Click("HeadphonesPopupOkButton");
    Frames(1);
    ASSERT_FALSE(Shown("HeadphonesPopup"));
    // Every part of the HUD, where it lies beside the window or under it, is under the window's dimming.
    for (const char* hud : {"SettingsButton", "TimerView", "LoudnessMeter", "SpeedBonusButton", "DuckButton"}) {
        SCOPED_TRACE(hud);
        const engine::Component* hit = engine.Events().Raycast(RectOf(hud).Center());
        ASSERT_NE(hit, nullptr);
        bool window = false;
        // The press may land on the backdrop, the panel or something deeper, so the walk goes up
        // through the parents and accepts any hit that belongs to the window's tree.
        for (const engine::SceneObject* object = &hit->Object(); object; object = object->Parent())
            window = window || object->Name() == "SettingsWindow";
        EXPECT_TRUE(window) << "a press on it reaches " << hit->Object().Name();
    }
    // Fetched again because the popup has closed since the first list was made.
    graphics = engine::EventSystem::GraphicsInDrawOrder(*engine.ActiveScene());
    EXPECT_LT(position("SettingsButtonIcon"), position("SettingsBackdrop"));
    EXPECT_LT(position("SpeedBonusButtonLabel"), position("SettingsBackdrop"));
    EXPECT_LT(position("SettingsBackdrop"), position("SettingsPanel"));

    EXPECT_GE(Find("SettingsBackdrop")->GetComponent<engine::Image>()->Color.a, 0.8f) << "the HUD hardly shows";
    EXPECT_EQ(Find("SettingsPanel")->GetComponent<engine::Image>()->Color.a, 1.f) << "nothing reads through it";

    Click("CompleteButton");
    Frames(1);
    EXPECT_FALSE(Shown("SettingsBackdrop")) << "the dimming goes with the window";
    // The same button was covered while the window was open. Now the press must reach it, which
    // shows that the dimming has stopped taking input as well as being drawn.
    EXPECT_EQ(HitAt(RectOf("SettingsButton").Center()), "SettingsButton");
    Click("SettingsButton");
    Frames(1);
    EXPECT_TRUE(Shown("SettingsBackdrop")) << "and comes back with it";
}

// Gives test names such as 1280x720. GoogleTest needs these suffixes to be unique within a suite,
// so a size may be listed once only.
std::string SizeName(const ::testing::TestParamInfo<ScreenSize>& info) {
    return std::to_string(info.param.Width) + "x" + std::to_string(info.param.Height);
}

INSTANTIATE_TEST_SUITE_P(Screens, SettingsLayout,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}, ScreenSize{640, 360}),
                         SizeName);
// The 640x360 size stands only in the list above, since this suite begins by requiring the whole
// panel to be on the screen.
INSTANTIATE_TEST_SUITE_P(Screens, SettingsOnScreen,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1366, 768}, ScreenSize{1920, 1080}),
                         SizeName);

}  // namespace
}  // namespace hush
