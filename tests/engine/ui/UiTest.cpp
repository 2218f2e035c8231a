/*
 * Exercises the UI layer on a live engine: rectangle layout, pointer routing, buttons, sliders,
 * field registration and line charts. A shared fixture loads an empty 800 x 600 scene, and each
 * test adds elements to it while it runs. Pointer calls only queue input, so a frame has to run
 * before a click, drag or hover can be seen, whereas rectangles and raycasts answer at once from
 * the current fields. Clicks and value changes are observed through subscriptions whose lifetime
 * bounds the counting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace hush::engine {
namespace {

constexpr float FrameTime = 1.f / 60.f;

EngineOptions ScreenOf(int width, int height) {
    EngineOptions options;
    options.ScreenWidth = width;
    options.ScreenHeight = height;
    return options;
}

// A running, empty scene on an 800 x 600 screen; elements are added to it while it runs.
class UiFixture : public ::testing::Test {
protected:
    // The screen size has to be in the options because the layout tests expect numbers worked out
    // from 800 x 600. The scene pointer stays usable as long as no test loads another scene.
    UiFixture() : _engine(ScreenOf(800, 600)) {
        _engine.Scenes().Register("Ui", [](Scene&) {});
        _scene = &_engine.Scenes().LoadSceneNow("Ui");
    }

    // A fixed-size element whose bottom-left corner sits at (rect.X, rect.Y) of its parent's rectangle.
    SceneObject& Element(std::string name, Rect rect, SceneObject* parent = nullptr) {
        SceneObject& object = _scene->CreateObject(std::move(name), parent);
        auto& transform = object.AddComponent<RectTransform>();
        // With both anchors on one point, SizeDelta is the size itself, and a pivot of 0 makes
        // AnchoredPosition the offset of the bottom-left corner. A {10, 10, 100, 30} child of an
        // element at (100, 100) therefore lands at (110, 110) on the screen.
        transform.AnchorMin = transform.AnchorMax = transform.Pivot = {0.f, 0.f};
        transform.SizeDelta = {rect.Width, rect.Height};
        transform.AnchoredPosition = {rect.X, rect.Y};
        return object;
    }

    Image& ImageAt(std::string name, Rect rect, SceneObject* parent = nullptr) {
        return Element(std::move(name), rect, parent).AddComponent<Image>();
    }

    Button& ButtonAt(std::string name, Rect rect, SceneObject* parent = nullptr) {
        // The image gives the button something to hit: a raycast finds graphics, and the press
        // then goes to the button on the same object.
        return ImageAt(std::move(name), rect, parent).Object().AddComponent<Button>();
    }

    EventSystem& Events() { return _engine.Events(); }

    // Queues a whole press and release at one point, then runs the frame that delivers both. The
    // point is in screen coordinates with y going up, the same as the rectangles.
    void Tap(glm::vec2 point, int pointerId = 0) {
        Events().PointerDown(pointerId, point);
        Events().PointerUp(pointerId, point);
        _engine.Frame(FrameTime);
    }

    Engine _engine;
    Scene* _scene = nullptr;
};

// Counts a button's clicks for as long as it lives.
struct ClickCounter {
    // The callback captures `this`, so a counter has to stay where it was built while it is
    // subscribed.
    explicit ClickCounter(Button& button) : _subscription(button.OnClick.Subscribe([this] { ++Count; })) {}
    int Count = 0;

private:
    Subscription _subscription;
};

using RectTransformTest = UiFixture;

TEST_F(RectTransformTest, PlacesTopLevelRectsOnTheScreen) {
    struct Case {
        const char* Name;
        glm::vec2 AnchorMin;
        glm::vec2 AnchorMax;
        glm::vec2 Pivot;
        glm::vec2 SizeDelta;
        glm::vec2 AnchoredPosition;
        Rect Expected;
    };
    // Size is the anchor span times the parent's size plus SizeDelta, cut off at 0. The pivot
    // point sits at the same fraction of the anchor span, moved by AnchoredPosition. For the
    // top-left case that point is (0 + 20, 600 - 30) = (20, 570), and a pivot y of 1 puts the
    // bottom at 570 - 100 = 470. In the last case the width is cut to 0 before placing, so x is
    // 400, not 405.
    const Case cases[] = {
        {"defaults centre a fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0},
         {350, 250, 100, 100}},
        {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {10, 20, 780, 560}},
        {"stretch moved by the anchored position", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {5, -7},
         {5, -7, 800, 600}},
        {"bottom-right corner, pivot on the corner", {1, 0}, {1, 0}, {1, 0}, {100, 50}, {-10, 10},
         {690, 10, 100, 50}},
        {"top-left corner, pivot on the corner", {0, 1}, {0, 1}, {0, 1}, {200, 100}, {20, -30},
         {20, 470, 200, 100}},
        {"horizontal stretch, pivot at the bottom", {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {-100, 40}, {0, 10},
         {50, 310, 700, 40}},
        {"a size pushed below nothing reads as 0", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-10, 20}, {0, 0},
         {400, 290, 0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Earlier cases leave their objects in the scene; each one is top-level, so it does not
        // affect the next.
        auto& rect = _scene->CreateObject(c.Name).AddComponent<RectTransform>();
        rect.AnchorMin = c.AnchorMin;
        rect.AnchorMax = c.AnchorMax;
        rect.Pivot = c.Pivot;
        rect.SizeDelta = c.SizeDelta;
        rect.AnchoredPosition = c.AnchoredPosition;
        EXPECT_EQ(rect.ScreenRect(), c.Expected);
        EXPECT_EQ(rect.Width(), c.Expected.Width);
        EXPECT_EQ(rect.Height(), c.Expected.Height);
    }
}

TEST_F(RectTransformTest, StretchedRectFollowsTheScreenSize) {
    auto& rect = _scene->CreateObject("Full").AddComponent<RectTransform>();
    rect.AnchorMin = {0, 0};
    rect.AnchorMax = {1, 1};
    rect.SizeDelta = {0, 0};
    // Resized after the fields are set and read back with no frame between, so the rectangle has
    // to be computed from the current screen size on each read.
    _engine.GetScreen().SetSize(1000, 500);
    EXPECT_EQ(rect.ScreenRect(), (Rect{0, 0, 1000, 500}));
}

TEST_F(RectTransformTest, NestedRectsPlaceInsideTheNearestRectAncestor) {
    SceneObject& panel = Element("Panel", {100, 100, 400, 200});
    SceneObject& inset = _scene->CreateObject("Inset", &panel);
    auto& insetRect = inset.AddComponent<RectTransform>();
    insetRect.AnchorMin = {0, 0};
    insetRect.AnchorMax = {1, 1};
    // Under full stretch a negative delta is a margin: 400 - 20 = 380 wide, centred, which leaves
    // 10 on each side.
    insetRect.SizeDelta = {-20, -20};
    // A plain grouping object between the two takes no part in the layout.
    SceneObject& group = _scene->CreateObject("Group", &inset);
    auto& corner = _scene->CreateObject("Corner", &group).AddComponent<RectTransform>();
    // Anchored and pivoted on the parent's top-right corner. The inset ends at (490, 290); moving
    // by (-5, -5) and taking off the 50 x 30 size gives (435, 255).
    corner.AnchorMin = corner.AnchorMax = corner.Pivot = {1, 1};
    corner.SizeDelta = {50, 30};
    corner.AnchoredPosition = {-5, -5};

    EXPECT_EQ(insetRect.ScreenRect(), (Rect{110, 110, 380, 180}));
    EXPECT_EQ(corner.ParentRect(), &insetRect);
    EXPECT_EQ(corner.ScreenRect(), (Rect{435, 255, 50, 30}));

    // Moves only the grandparent, by -100 on both axes. The corner follows without a frame, so
    // nothing along the chain may keep an old rectangle.
    panel.GetComponent<RectTransform>()->AnchoredPosition = {0, 0};
    EXPECT_EQ(corner.ScreenRect(), (Rect{335, 155, 50, 30}));
}

TEST(Rect, ContainsItsEdgesAndFindsItsCentre) {
    const Rect rect{10, 20, 100, 50};
    EXPECT_TRUE(rect.Contains({10, 20}));
    // The far corner is 10 + 100 = 110 and 20 + 50 = 70, and it counts as inside, like the near
    // one.
    EXPECT_TRUE(rect.Contains({110, 70}));
    EXPECT_FALSE(rect.Contains({9.9f, 30}));
    EXPECT_FALSE(rect.Contains({50, 70.1f}));
    EXPECT_EQ(rect.Center(), glm::vec2(60, 45));
}

using EventSystemTest = UiFixture;

TEST_F(EventSystemTest, RaycastFindsTheTopMostShownTarget) {
    Image& back = ImageAt("Back", {0, 0, 400, 400});
    // Under the later sibling Front where they overlap, over its own parent everywhere.
    Image& badge = ImageAt("Badge", {150, 150, 100, 100}, &back.Object());
    Image& front = ImageAt("Front", {200, 200, 400, 400});
    // Covers the whole screen and comes last in the tree, so it would win each probe if text took
    // presses by default. The probe at (700, 100) lies on the label alone and expects null.
    auto& label = Element("Label", {0, 0, 800, 600}).AddComponent<Text>();
    label.SetText("labels let presses through");

    struct Probe {
        glm::vec2 Point;
        Component* Expected;
    };
    // Raycasts run straight from the scene's state, so the changes between the probe rounds need
    // no frame.
    const auto expectHits = [&](const std::vector<Probe>& probes) {
        for (const Probe& probe : probes) {
            SCOPED_TRACE(testing::Message() << probe.Point.x << ", " << probe.Point.y);
            EXPECT_EQ(Events().Raycast(probe.Point), probe.Expected);
        }
    };
    // The badge spans 150 to 250 on both axes and the front starts at 200, so (240, 240) lies in
    // all three images and goes to the later sibling.
    expectHits({{{50, 50}, &back}, {{160, 160}, &badge}, {{240, 240}, &front}, {{500, 500}, &front},
                {{700, 100}, nullptr}});

    // Two ways to stop being hit: one component is disabled, the other's whole object is switched
    // off.
    front.SetEnabled(false);
    badge.Object().SetActive(false);
    expectHits({{{160, 160}, &back}, {{240, 240}, &back}, {{500, 500}, nullptr}});

    badge.Object().SetActive(true);
    // The badge is still shown but no longer a target, so the ray goes on to its parent beneath.
    badge.RaycastTarget = false;
    expectHits({{{160, 160}, &back}});
}

TEST_F(EventSystemTest, PopupOverAButtonTakesItsPress) {
    Button& button = ButtonAt("Play", {100, 100, 200, 80});
    ClickCounter clicks(button);
    // Made after the button and covering the screen, so it is on top. It has no handler, yet the
    // press stops there instead of falling through.
    Image& popup = ImageAt("Popup", {0, 0, 800, 600});

    Tap({150, 120});
    EXPECT_EQ(clicks.Count, 0);

    popup.Object().SetActive(false);
    Tap({150, 120});
    EXPECT_EQ(clicks.Count, 1);
}

TEST_F(EventSystemTest, DeliversQueuedInputOnlyAtTheStartOfTheNextFrameInOrder) {
    Button& button = ButtonAt("Play", {100, 100, 200, 80});
    ClickCounter clicks(button);

    // Two complete taps of one pointer in a single frame. Handling only the latest state per
    // pointer would lose them, so the queue has to be replayed event by event.
    Events().PointerDown(0, {150, 120});
    Events().PointerUp(0, {150, 120});
    Events().PointerDown(0, {160, 120});
    Events().PointerUp(0, {160, 120});
    EXPECT_EQ(clicks.Count, 0);
    // The hover state waits for the frame as well, not only the clicks.
    EXPECT_FALSE(Events().IsPointerOverUi(0));

    _engine.Frame(FrameTime);
    EXPECT_EQ(clicks.Count, 2);

    // An up queued before its down would not make a click.
    Events().PointerUp(1, {150, 120});
    Events().PointerDown(1, {150, 120});
    _engine.Frame(FrameTime);
    EXPECT_EQ(clicks.Count, 2);
    // The down was the last event of this pointer, so it is still held over the button.
    EXPECT_TRUE(Events().IsPointerOverUi(1));
}

TEST_F(EventSystemTest, KnowsWhetherAPointerIsOverUi) {
    ImageAt("Panel", {0, 0, 100, 100});
    Events().PointerDown(3, {50, 50});
    // A pointer that has only moved is tracked too; the one with id 5 has sent no input and reads
    // as not over the UI.
    Events().PointerMove(4, {300, 300});
    _engine.Frame(FrameTime);
    EXPECT_TRUE(Events().IsPointerOverUi(3));
    EXPECT_FALSE(Events().IsPointerOverUi(4));
    EXPECT_FALSE(Events().IsPointerOverUi(5));

    Events().PointerMove(3, {200, 50});
    Events().PointerMove(4, {10, 10});
    _engine.Frame(FrameTime);
    EXPECT_FALSE(Events().IsPointerOverUi(3));
    EXPECT_TRUE(Events().IsPointerOverUi(4));

    // Releasing ends the hover, although the last known point still lies on the panel.
    Events().PointerUp(4, {10, 10});
    _engine.Frame(FrameTime);
    EXPECT_FALSE(Events().IsPointerOverUi(4));
}

TEST_F(EventSystemTest, HigherSortOrderIsDrawnAboveAndHitFirst) {
    // The overlay comes first in the tree, so only its sort order can lift it over the game's UI.
    SceneObject& overlay = Element("Overlay", {0, 0, 800, 600});
    // The sort order is set on the parent alone, and the button inside inherits it.
    overlay.GetComponent<RectTransform>()->SortOrder = 10;
    Button& allow = ButtonAt("Allow", {100, 100, 200, 80}, &overlay);
    Button& play = ButtonAt("Play", {0, 0, 800, 600});
    ClickCounter allowClicks(allow);
    ClickCounter playClicks(play);

    Tap({150, 120});
    // Outside the smaller button, which ends at x = 300, so this tap reaches the large one
    // beneath.
    Tap({500, 500});
    EXPECT_EQ(allowClicks.Count, 1);
    EXPECT_EQ(playClicks.Count, 1);
    // Back to front: the last entry is drawn on top and hit first. The overlay object has no
    // graphic and so does not appear.
    EXPECT_EQ(EventSystem::GraphicsInDrawOrder(*_scene),
              (std::vector<Component*>{play.GetComponent<Image>(), allow.GetComponent<Image>()}));

    // A child's own sort order replaces the inherited one.
    allow.Object().GetComponent<RectTransform>()->SortOrder = -1;
    Tap({150, 120});
    EXPECT_EQ(allowClicks.Count, 1);
    EXPECT_EQ(playClicks.Count, 2);
}

TEST_F(EventSystemTest, DragsGoToThePressedHandlerUntilUp) {
    auto& slider = Element("Volume", {100, 100, 200, 20}).AddComponent<Slider>();
    slider.Object().AddComponent<Image>();
    ImageAt("Below", {0, 0, 800, 90});

    Events().PointerDown(0, {100, 110});
    // The slider spans x from 100 to 300, so x = 200 sets (200 - 100) / 200 = 0.5 even though y
    // has left its rectangle.
    Events().PointerMove(0, {200, 40});  // over another target: the drag still belongs to the slider
    _engine.Frame(FrameTime);
    EXPECT_FLOAT_EQ(slider.GetValue(), 0.5f);

    Events().PointerUp(0, {200, 40});
    // Either of these moves would push the value to 1 if the drag were still on: pointer 0 has
    // been released and pointer 1 was not pressed.
    Events().PointerMove(0, {300, 110});
    Events().PointerMove(1, {300, 110});
    _engine.Frame(FrameTime);
    EXPECT_FLOAT_EQ(slider.GetValue(), 0.5f);
}

TEST_F(EventSystemTest, ForgetsAHandlerDestroyedDuringAPress) {
    Button& pressed = ButtonAt("Play", {100, 100, 200, 80});
    Events().PointerDown(0, {150, 120});
    // Delivers the press before the button goes away, so the event system holds a handler when the
    // destroy happens.
    _engine.Frame(FrameTime);
    _scene->Destroy(pressed.Object());
    _engine.Frame(FrameTime);
    // The old button has to be gone before the new one is made; otherwise the release could still
    // find it.
    ASSERT_EQ(_scene->Find("Play"), nullptr);

    // A button made in its place was never pressed, so releasing over it is no click.
    Button& replacement = ButtonAt("Play", {100, 100, 200, 80});
    ClickCounter clicks(replacement);
    Events().PointerMove(0, {160, 120});
    Events().PointerUp(0, {160, 120});
    _engine.Frame(FrameTime);
    EXPECT_EQ(clicks.Count, 0);
    // A full tap shows that the replacement works, so the zero before it came from the missing
    // press.
    Tap({160, 120});
    EXPECT_EQ(clicks.Count, 1);
}

using ButtonTest = UiFixture;

TEST_F(ButtonTest, ClicksOnlyWhenTheSamePointerGoesDownAndUpOnIt) {
    struct Step {
        enum { Down, Move, Up } Action;
        int PointerId;
        glm::vec2 Point;
    };
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
        int ExpectedA;
        int ExpectedB;
    };
    const glm::vec2 onA{150, 120};
    const glm::vec2 onB{550, 120};
    const glm::vec2 outside{400, 400};
    // A click needs the release to hit the button pressed by that pointer; where it went in
    // between does not matter. In the last case the second down replaces the press on A, so the
    // release on B counts for B alone.
    const std::vector<Case> cases = {
        {"down and up on A", {{Step::Down, 0, onA}, {Step::Up, 0, onA}}, 1, 0},
        {"down on A, up on B", {{Step::Down, 0, onA}, {Step::Up, 0, onB}}, 0, 0},
        {"down outside, up on A", {{Step::Down, 0, outside}, {Step::Up, 0, onA}}, 0, 0},
        {"down on A, away and back, up on A",
         {{Step::Down, 0, onA}, {Step::Move, 0, outside}, {Step::Move, 0, onA}, {Step::Up, 0, onA}}, 1, 0},
        {"down on A, up of another pointer on A", {{Step::Down, 0, onA}, {Step::Up, 1, onA}}, 0, 0},
        {"two pointers, each on its own button",
         {{Step::Down, 0, onA}, {Step::Down, 1, onB}, {Step::Up, 1, onB}, {Step::Up, 0, onA}}, 1, 1},
        {"a second down on B before A's up", {{Step::Down, 0, onA}, {Step::Down, 0, onB}, {Step::Up, 0, onB}},
         0, 1},
    };
    Button& a = ButtonAt("A", {100, 100, 200, 80});
    Button& b = ButtonAt("B", {500, 100, 200, 80});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Created inside the loop so each case starts at 0 and the previous case's subscriptions
        // are gone.
        ClickCounter clicksA(a);
        ClickCounter clicksB(b);
        for (const Step& step : c.Steps) {
            switch (step.Action) {
                case Step::Down: Events().PointerDown(step.PointerId, step.Point); break;
                case Step::Move: Events().PointerMove(step.PointerId, step.Point); break;
                case Step::Up: Events().PointerUp(step.PointerId, step.Point); break;
            }
            // One frame per step, so a press has to be remembered from frame to frame rather than
            // within one batch.
            _engine.Frame(FrameTime);
        }
        EXPECT_EQ(clicksA.Count, c.ExpectedA);
        EXPECT_EQ(clicksB.Count, c.ExpectedB);
        // Leaves no press behind for the next case.
        Events().PointerUp(0, outside);
        // Both pointers are released because a case can end with one still down: where pointer 1
        // goes up on A, pointer 0 stays pressed.
        Events().PointerUp(1, outside);
        _engine.Frame(FrameTime);
    }
}

TEST_F(ButtonTest, NonInteractableButtonSwallowsThePressAndRaisesNothing) {
    Button& below = ButtonAt("Below", {100, 100, 200, 80});
    // Made second on the same rectangle, so it lies exactly over the other button.
    Button& locked = ButtonAt("Locked", {100, 100, 200, 80});
    locked.Interactable = false;
    ClickCounter belowClicks(below);
    ClickCounter lockedClicks(locked);

    Tap({150, 120});
    // A press from code is refused in the same way as one from a pointer.
    locked.Press();
    EXPECT_EQ(lockedClicks.Count, 0);
    // The locked button still takes the hit, so the press does not reach the one beneath.
    EXPECT_EQ(belowClicks.Count, 0);

    locked.Interactable = true;
    Tap({150, 120});
    EXPECT_EQ(lockedClicks.Count, 1);
}

TEST_F(ButtonTest, ChildGraphicsForwardThePressToTheButton) {
    // The button has a rectangle but no graphic of its own: only its children can be hit.
    auto& button = Element("Retry", {100, 100, 200, 80}).AddComponent<Button>();
    auto& label = Element("Label", {10, 10, 100, 30}, &button.Object()).AddComponent<Text>();
    // Text lets presses through unless asked, so the label has to opt in here.
    label.RaycastTarget = true;
    // Offsets add up through the parents: x = 100 + 10 + 150 = 260 and y = 100 + 10 + 10 = 120.
    // The tap at (260, 120) is the icon's corner, and edges count as inside.
    ImageAt("Icon", {150, 10, 40, 40}, &label.Object());
    ClickCounter clicks(button);

    Tap({120, 120});  // on the label
    Tap({260, 120});  // on the icon, a grandchild
    Tap({230, 170});  // inside the button, on neither
    EXPECT_EQ(clicks.Count, 2);

    // With the label out of the raycast there is nothing else to hit at this point, as the button
    // has no graphic.
    label.RaycastTarget = false;
    Tap({120, 120});
    EXPECT_EQ(clicks.Count, 2);

    // A disabled button passes its press on to an enabled one further up.
    auto& outer = _scene->CreateObject("Outer").AddComponent<Button>();
    // The new parent has no RectTransform, so the button is still laid out against the screen and
    // the icon stays under the same tap.
    button.Object().SetParent(&outer.Object());
    ClickCounter outerClicks(outer);
    button.SetEnabled(false);
    Tap({260, 120});
    EXPECT_EQ(clicks.Count, 2);
    EXPECT_EQ(outerClicks.Count, 1);
}

class SliderTest : public UiFixture {
protected:
    // The base fixture is complete by the time this list runs, so its scene is ready to take the
    // element.
    SliderTest() : _slider(Element("Volume", {100, 100, 200, 20}).AddComponent<Slider>()) {
        _slider.Object().AddComponent<Image>();
        // With the rectangle from x = 100 to 300, a pointer at x gives (x - 100) / 20: 150 gives
        // 2.5 and 250 gives 7.5.
        _slider.MaxValue = 10.f;
        _subscription = _slider.OnValueChanged.Subscribe([this](float value) { _changes.push_back(value); });
    }

    // Leaves the pointer down, so a DragTo after it continues the same press.
    void PressAt(float x) {
        Events().PointerDown(0, {x, 110});
        _engine.Frame(FrameTime);
    }
    void DragTo(float x, float y = 110) {
        Events().PointerMove(0, {x, y});
        _engine.Frame(FrameTime);
    }

    Slider& _slider;
    std::vector<float> _changes;
    // Declared after the list it feeds, so it is destroyed first and its callback cannot reach a
    // dead vector.
    Subscription _subscription;
};

TEST_F(SliderTest, TakesItsValueFromThePointerAcrossItsRect) {
    PressAt(150);
    DragTo(250, 300);  // off the rect vertically: the drag still counts
    // (400 - 100) / 20 = 15 is held at 10. The next drag is held there too and raises nothing,
    // which is why five inputs leave four entries.
    DragTo(400);
    DragTo(500);
    DragTo(0);
    EXPECT_EQ(_changes, (std::vector<float>{2.5f, 7.5f, 10.f, 0.f}));
    EXPECT_FLOAT_EQ(_slider.GetValue(), 0.f);
}

TEST_F(SliderTest, RoundsToWholeNumbers) {
    _slider.WholeNumbers = true;
    struct Case {
        float X;
        float Expected;
    };
    // The value is (x - 100) / 20.
    const Case cases[] = {{148, 2}, {152, 3}, {158, 3}, {109, 0}, {299, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.X);
        // In the first round no press is held, so the move changes nothing. From then on the
        // pointer is still down from the previous round and the drag sets the value; the press at
        // the same x then repeats it.
        DragTo(c.X);
        PressAt(c.X);
        EXPECT_EQ(_slider.GetValue(), c.Expected);
    }
    // 2.6 and 2.9 both round to 3: the second is no change.
    EXPECT_EQ(_changes, (std::vector<float>{2, 3, 0, 10}));
}

TEST_F(SliderTest, RaisesOnValueChangedOnlyWhenTheValueChanges) {
    _slider.SetValue(4.f);
    _slider.SetValue(4.f);
    _slider.SetValue(25.f);
    _slider.SetValue(11.f);  // clamped to the same 10
    // Moves the value to 3 silently. The next call is then a real change from 3 to the clamped 0,
    // and only that one is recorded.
    _slider.SetValueWithoutNotify(3.f);
    _slider.SetValue(-1.f);
    PressAt(100);  // already at 0
    EXPECT_EQ(_changes, (std::vector<float>{4.f, 10.f, 0.f}));
    EXPECT_FLOAT_EQ(_slider.GetValue(), 0.f);
}

TEST_F(SliderTest, ReadsInsideARangeChangedAfterTheValue) {
    _slider.SetValue(8.f);
    // The stored 8 now lies above the range; reading it gives the nearest limit instead.
    _slider.MaxValue = 5.f;
    EXPECT_FLOAT_EQ(_slider.GetValue(), 5.f);
    EXPECT_FLOAT_EQ(_slider.NormalizedValue(), 1.f);
    // Minimum and maximum are now equal, so the position cannot be value over width; an empty
    // range reads as 0.
    _slider.MinValue = 5.f;
    EXPECT_FLOAT_EQ(_slider.NormalizedValue(), 0.f);
}

TEST_F(SliderTest, ItsFillAndHandleFollowTheValueWhateverMovesIt) {
    SceneObject& fill = _scene->CreateObject("Fill", &_slider.Object());
    auto& fillRect = fill.AddComponent<RectTransform>();
    fillRect.AnchorMin = {0.f, 0.f};
    fillRect.AnchorMax = {1.f, 1.f};
    // No size of its own, so its width comes from the anchors alone and shows what the slider does
    // to them.
    fillRect.SizeDelta = {0.f, 0.f};
    SceneObject& handle = _scene->CreateObject("Handle", &_slider.Object());
    auto& handleRect = handle.AddComponent<RectTransform>();
    handleRect.AnchorMin = {0.f, 0.f};
    handleRect.AnchorMax = {0.f, 1.f};
    handleRect.SizeDelta = {10.f, 0.f};
    // Connected before the first SetValue, which has to move both rectangles at once, as no frame
    // runs before the checks.
    _slider.FillRect = MakeHandle(&fillRect);
    _slider.HandleRect = MakeHandle(&handleRect);

    _slider.SetValue(2.5f);
    EXPECT_EQ(fillRect.ScreenRect(), (Rect{100, 100, 50, 20})) << "a quarter of the track, from its left edge";
    EXPECT_EQ(handleRect.ScreenRect(), (Rect{145, 100, 10, 20})) << "centred on the value";
    // (250 - 100) / 20 = 7.5, three quarters of the 200 wide track, so the fill is 150.
    PressAt(250);
    EXPECT_EQ(fillRect.ScreenRect().Width, 150.f);
    // Code that changes the range does not call the slider; the end of the frame catches up.
    _slider.MaxValue = 15.f;
    _engine.Frame(FrameTime);
    // The value stays at 7.5, now half of the range of 15, so the fill is half the track.
    EXPECT_EQ(fillRect.ScreenRect().Width, 100.f);
}

TEST_F(SliderTest, NonInteractableSliderSwallowsThePress) {
    Button& below = ButtonAt("Below", {100, 100, 200, 20});
    _slider.Object().GetComponent<RectTransform>()->SortOrder = 1;  // over the button made after it
    ClickCounter clicks(below);
    _slider.Interactable = false;
    Tap({150, 110});
    EXPECT_TRUE(_changes.empty());
    EXPECT_EQ(clicks.Count, 0);
}

// Resolves nothing: the UI's fields reference no objects, templates or assets.
class NoReferences final : public FieldContext {
public:
    [[nodiscard]] SceneObject* FindObject(std::string_view) const override { return nullptr; }
    [[nodiscard]] TemplateRef FindTemplate(std::string_view) const override { return {}; }
    [[nodiscard]] std::shared_ptr<DataAsset> FindAsset(std::string_view) const override { return {}; }
    [[nodiscard]] std::string IdOf(const SceneObject&) const override { return {}; }
};

using UiRegistrationTest = UiFixture;

TEST_F(UiRegistrationTest, ContentSetsTheAuthoredFieldsAndSnapshotsReadVisibility) {
    const ComponentType* textType = _engine.Components().Find("Text");
    ASSERT_NE(textType, nullptr);
    SceneObject& parent = Element("Hud", {0, 0, 100, 100});
    // AddTo is called through the type found by name, so the result is cast back to Text; the cast
    // holds because that name is the type looked up.
    auto& text = static_cast<Text&>(textType->AddTo(Element("Title", {0, 0, 100, 20}, &parent)));
    const NoReferences context;
    textType->FindField("Text")->Write(text, "Shh", context);
    textType->FindField("Alignment")->Write(text, "LowerRight", context);
    EXPECT_EQ(text.GetText(), "Shh");
    EXPECT_EQ(text.Alignment, TextAlignment::LowerRight);

    try {
        textType->FindField("Alignment")->Write(text, "Bottom", context);
        ADD_FAILURE() << "an unknown alignment was accepted";
    } catch (const FieldError& error) {
        // The message has to list the accepted names as well as the one given, so an author can
        // correct the content from the text alone.
        EXPECT_NE(std::string(error.what()).find("\"LowerRight\""), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("Bottom"), std::string::npos) << error.what();
    }
    EXPECT_THROW(textType->FindField("FontSize")->Write(text, nlohmann::json(0), context), FieldError);

    nlohmann::json values = textType->ReadAll(text);
    EXPECT_EQ(values["Alignment"], "LowerRight");
    EXPECT_EQ(values["visible"], true);
    // Only the parent is switched off. The text's own state is untouched, so "visible" has to take
    // the ancestors into account.
    parent.SetActive(false);
    values = textType->ReadAll(text);
    EXPECT_EQ(values["visible"], false);

    // The fixture registers none of these, so the engine has to provide them from its construction
    // on.
    for (const char* name : {"RectTransform", "Image", "Button", "Slider"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(_engine.Components().Find(name), nullptr);
    }
}

using LineChartTest = UiFixture;

TEST_F(LineChartTest, PlacesItsDataInItsRectangleAndHoldsWhatLiesOutsideAtTheEdge) {
    // Placing a point needs only the four range fields and the rectangle passed in, so the chart
    // belongs to no scene object here.
    LineChart chart;
    chart.XMin = -10.f;
    chart.XMax = 0.f;
    chart.YMin = 0.f;
    chart.YMax = 10.f;
    const Rect rect{100.f, 50.f, 400.f, 200.f};
    const struct {
        glm::vec2 Point;
        glm::vec2 Placed;
    } cases[] = {
        {{-10.f, 0.f}, {100.f, 50.f}},  {{0.f, 10.f}, {500.f, 250.f}}, {{-5.f, 2.5f}, {300.f, 100.f}},
        {{-20.f, -1.f}, {100.f, 50.f}}, {{3.f, 60.f}, {500.f, 250.f}},  // a spike above the range stays at the top
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(::testing::Message() << each.Point.x << ", " << each.Point.y);
        EXPECT_EQ(chart.Place(each.Point, rect), each.Placed);
    }
    // Gives x a width of 0, which cannot be divided by. The y axis is unaffected: 5 of 10 is half
    // way, 50 + 100 = 150.
    chart.XMax = chart.XMin;
    EXPECT_EQ(chart.Place({-10.f, 5.f}, rect), glm::vec2(100.f, 150.f)) << "an empty range: the left edge";
}

TEST_F(LineChartTest, IsDrawnWithTheUiButLetsPressesThroughToWhatLiesUnder) {
    Button& button = ButtonAt("Restart", {0, 0, 200, 100});
    SceneObject& chartObject = Element("Chart", {0, 0, 400, 200});
    auto& chart = chartObject.AddComponent<LineChart>();
    const std::vector<Component*> drawn = EventSystem::GraphicsInDrawOrder(*_scene);
    // An assertion, because the next line takes the last element of the list.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn.back(), &chart) << "drawn over the button, in tree order";
    ClickCounter clicks(button);
    // Inside both rectangles; the chart is on top but the click still reaches the button.
    Tap({50.f, 50.f});
    EXPECT_EQ(clicks.Count, 1);
    chartObject.SetActive(false);
    EXPECT_EQ(EventSystem::GraphicsInDrawOrder(*_scene).size(), 1u);

    const ComponentType* type = _engine.Components().Find("LineChart");
    ASSERT_NE(type, nullptr);
    // Switched back on before the snapshot, which would otherwise report it as not visible.
    chartObject.SetActive(true);
    // Each entry pairs a position with a colour; the snapshot is expected to hold the positions
    // alone, in order.
    chart.Lines = {{5.f, Color::Red()}};
    chart.Marks = {{-2.f, Color::White()}, {-1.f, Color::White()}};
    const nlohmann::json values = type->ReadAll(chart);
    EXPECT_EQ(values["lines"], nlohmann::json::array({5.0}));
    EXPECT_EQ(values["marks"], nlohmann::json::array({-2.0, -1.0}));
    EXPECT_EQ(values["visible"], true);
    EXPECT_THROW(type->FindField("LineWidth")->Write(chart, nlohmann::json(0), NoReferences()), FieldError);
}

}  // namespace
}  // namespace hush::engine
