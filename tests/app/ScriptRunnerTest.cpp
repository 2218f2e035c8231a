/*
 * Plays short JSON scripts into a small in-process engine and checks when each step runs, what it
 * does to the UI or the input hooks, and how a failure is reported. UiWorld holds the engine, a
 * log sink and the current runner; a test builds its elements, calls Play, then either calls
 * RunDue directly or lets Frames alternate RunDue with an engine frame. Steps are timed by the
 * engine's clock, which moves only when a frame runs. A failing step ends the script, and its
 * message names the file, the step's index from 0, its time and the cause.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/EventsFile.h"
#include "app/ScriptParser.h"
#include "app/ScriptRunner.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace hush::app {
namespace {

using engine::Button;
using engine::Rect;
using engine::SceneObject;
using ::testing::HasSubstr;

// Step times in the tests are chosen against this: 0.05 s is three frames and 0.1 s is six.
constexpr float FrameTime = 1.f / 60.f;

// The size matters to tests that cover the whole screen: their 800 x 600 elements are meant to
// fill it exactly.
engine::EngineOptions Screen800x600() {
    engine::EngineOptions options;
    options.ScreenWidth = 800;
    options.ScreenHeight = 600;
    return options;
}

// A running, empty scene "Ui" on an 800 x 600 screen, its log kept, and a script played into it frame by frame.
struct UiWorld {
    // The scene is loaded at once, not on a later frame, so a test can create elements before any
    // time has passed and its script still starts at time 0.
    UiWorld() : Engine(Screen800x600()) {
        Engine.Log().AddSink(Log);
        Engine.Scenes().Register("Ui", [](engine::Scene&) {});
        Scene = &Engine.Scenes().LoadSceneNow("Ui");
    }
    // Log is declared after Engine and so is destroyed before it. Without this call the engine
    // would still hold a pointer to a dead sink during its own destruction.
    ~UiWorld() { Engine.Log().RemoveSink(Log); }

    // A fixed-size element whose bottom-left corner sits at (rect.X, rect.Y) of its parent's rectangle.
    SceneObject& Element(std::string name, Rect rect, SceneObject* parent = nullptr) {
        SceneObject& object = Scene->CreateObject(std::move(name), parent);
        auto& transform = object.AddComponent<engine::RectTransform>();
        // With both anchors at one point, SizeDelta is the size itself; with the pivot there too,
        // AnchoredPosition is the bottom-left corner. Other anchors would make both values depend
        // on the parent's size.
        transform.AnchorMin = transform.AnchorMax = transform.Pivot = {0.f, 0.f};
        transform.SizeDelta = {rect.Width, rect.Height};
        transform.AnchoredPosition = {rect.X, rect.Y};
        return object;
    }
    engine::Image& ImageAt(std::string name, Rect rect, SceneObject* parent = nullptr) {
        return Element(std::move(name), rect, parent).AddComponent<engine::Image>();
    }
    Button& ButtonAt(std::string name, Rect rect, SceneObject* parent = nullptr) {
        // The Image comes first because a press needs a graphic to land on; a Button alone would
        // give the raycast nothing to hit.
        return ImageAt(std::move(name), rect, parent).Object().AddComponent<Button>();
    }

    // Each call replaces the runner, so a reference returned by an earlier call is dead
    // afterwards. The clock is not reset: a script played after some frames have run finds its
    // early steps already due. "test.json" is the name that opens the expected error messages.
    ScriptRunner& Play(const std::string& script, ScriptInput input = {}, EventsFile* events = nullptr) {
        Runner = std::make_unique<ScriptRunner>(Engine, ParseScript(nlohmann::json::parse(script), "test.json"),
                                                std::move(input), events);
        return *Runner;
    }
    // The app's loop: the due steps, then the frame.
    void Frames(int count) {
        // RunDue comes before the frame, so it sees the time reached by the frames before it.
        // Frames(3) on a new world checks for due steps at 0, 1/60 and 2/60 s, and never at 3/60.
        for (int i = 0; i < count; ++i) {
            Runner->RunDue();
            Engine.Frame(FrameTime);
        }
    }

    engine::Engine Engine;
    engine::MemoryLogSink Log;
    engine::Scene* Scene = nullptr;
    // Declared last so that it is destroyed first, while the engine it refers to still exists.
    std::unique_ptr<ScriptRunner> Runner;
};

// The callback captures this, so a counter must stay where it was built; a copied or moved one
// would leave the callback counting into the old object.
struct ClickCounter {
    explicit ClickCounter(Button& button) : _subscription(button.OnClick.Subscribe([this] { ++Count; })) {}
    int Count = 0;

private:
    engine::Subscription _subscription;
};

TEST(ScriptRunner, ClickIsDeliveredAtTheStartOfTheNextFrame) {
    UiWorld world;
    ClickCounter clicks(world.ButtonAt("Play", {100, 100, 200, 80}));
    ScriptRunner& runner = world.Play(R"([{"at": 0, "click": "Play"}])");

    runner.RunDue();
    // Finished means that no step is left to run, not that the last one has had its effect: the
    // click is still waiting here.
    EXPECT_TRUE(runner.Finished());
    EXPECT_EQ(clicks.Count, 0);  // only queued
    world.Engine.Frame(FrameTime);
    EXPECT_EQ(clicks.Count, 1);
    EXPECT_FALSE(runner.Error().has_value());
    EXPECT_FALSE(runner.QuitRequested());
}

TEST(ScriptRunner, ClickFindsANestedButtonByPathAndThroughItsChildGraphic) {
    UiWorld world;
    SceneObject& menu = world.Element("Menu", {0, 0, 800, 600});
    auto& retry = world.Element("Retry", {100, 100, 200, 80}, &menu).AddComponent<Button>();
    // Retry has no graphic of its own and Icon fills its rectangle, so the press lands on Icon and
    // has to climb to the parent's Button.
    world.ImageAt("Icon", {0, 0, 200, 80}, &retry.Object());
    // A lookup that ignored the path and took this button would leave the counter at 0.
    world.ButtonAt("Retry", {500, 100, 100, 80});  // same name elsewhere, first in no way
    ClickCounter clicks(retry);

    world.Play(R"([{"at": 0, "click": "Menu/Retry"}])");
    world.Frames(1);
    EXPECT_EQ(clicks.Count, 1);
    EXPECT_FALSE(world.Runner->Error().has_value()) << *world.Runner->Error();
}

// Each case gets a new world with one working button, spoils one thing about it and expects the
// click to be refused with its own message. The centre in the messages comes from the button's
// rectangle: 100 + 200 / 2 = 200 and 100 + 80 / 2 = 140.
TEST(ScriptRunner, ClickErrorsNameTheCauseAndPressNothing) {
    struct Case {
        const char* Name;
        std::function<void(UiWorld&, Button&)> Arrange;
        std::string Expected;
    };
    const Case cases[] = {
        {"missing", [](UiWorld&, Button& play) { play.Object().SetName("Start"); },
         "click 'Play': there is no object 'Play' in scene 'Ui'"},
        {"inactive itself", [](UiWorld&, Button& play) { play.Object().SetActive(false); },
         "click 'Play': 'Menu/Play' is inactive"},
        {"under an inactive parent", [](UiWorld&, Button& play) { play.Object().Parent()->SetActive(false); },
         "click 'Play': 'Menu/Play' is inactive (its ancestor 'Menu' is inactive)"},
        {"covered",
         [](UiWorld& world, Button&) {
             // Created at the root after Menu, so it lies on top of it, and it is large enough to
             // cover the button's centre.
             world.ImageAt("Popup", {0, 0, 800, 600});
         },
         "click 'Play': it is covered by 'Popup' at its centre (200, 140)"},
        {"not interactable", [](UiWorld&, Button& play) { play.Interactable = false; },
         "click 'Play': the Button on 'Menu/Play' is not interactable"},
        {"disabled", [](UiWorld&, Button& play) { play.SetEnabled(false); },
         "click 'Play': the Button on 'Menu/Play' is disabled"},
        {"no raycast target", [](UiWorld&, Button& play) { play.GetComponent<engine::Image>()->RaycastTarget = false; },
         "click 'Play': nothing at its centre (200, 140) takes a press"},
        {"a nested button takes the press",
         [](UiWorld& world, Button& play) {
             // Fills the same rectangle as its parent. Climbing from the hit graphic meets this
             // Button before reaching Play's, so the press would go to the wrong one.
             world.ButtonAt("Inner", {0, 0, 200, 80}, &play.Object());
         },
         "click 'Play': a press at its centre (200, 140) goes to the Button on 'Menu/Play/Inner'"},
        {"no button",
         [](UiWorld& world, Button& play) {
             world.Scene->Destroy(play);
             // This frame also moves the clock to 1/60 s before the script's first check, so the
             // click comes due one round earlier than in the other cases, still within the three
             // rounds below.
             world.Engine.Frame(FrameTime);
         },
         "click 'Play': 'Menu/Play' has no Button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        UiWorld world;
        SceneObject& menu = world.Element("Menu", {0, 0, 800, 600});
        Button& play = world.ButtonAt("Play", {100, 100, 200, 80}, &menu);
        ClickCounter clicks(play);
        // An earlier step runs; the failing one stops the script before the one after it.
        ScriptInput input;
        // Returning true tells the runner that the key is known; false would fail step 0 before
        // the click is tried.
        input.Key = [](std::string_view) { return true; };
        world.Play(R"([{"at": 0, "key": "P"}, {"at": 0.02, "click": "Play"}, {"at": 0.02, "quit": true}])", input);
        // Runs after the script is parsed but before a step is due, so the cause has to be found
        // when the click runs, not when the script is loaded.
        c.Arrange(world, play);
        // The third round is needed: the checks see 0, 0.0167 and 0.033 s, and only the last has
        // reached 0.02.
        world.Frames(3);

        const std::string expected = "test.json: step 1 (at 0.02): " + c.Expected;
        ASSERT_TRUE(world.Runner->Error().has_value());
        EXPECT_THAT(*world.Runner->Error(), HasSubstr(expected));
        // An error finishes the script even though the quit step is left over, and that step, due
        // at the same time, must not take effect.
        EXPECT_TRUE(world.Runner->Finished());
        EXPECT_FALSE(world.Runner->QuitRequested());
        ASSERT_FALSE(world.Log.Lines.empty());
        EXPECT_EQ(world.Log.Lines.back().Level, engine::LogLevel::Error);
        EXPECT_EQ(world.Log.Lines.back().Text, *world.Runner->Error());
        EXPECT_EQ(clicks.Count, 0);
    }
}

class SliderScript : public ::testing::Test {
protected:
    // The slider is made inside _world during initialisation, so _world has to stay declared
    // before _slider.
    SliderScript() : _slider(_world.Element("Volume", {100, 100, 200, 20}).AddComponent<engine::Slider>()) {
        _slider.Object().AddComponent<engine::Image>();
        _slider.MaxValue = 10.f;
        // The list records each raised event, not each step, which is how the tests tell a silent
        // step from one that changed the value.
        _subscription = _slider.OnValueChanged.Subscribe([this](float value) { _changes.push_back(value); });
    }

    UiWorld _world;
    engine::Slider& _slider;
    std::vector<float> _changes;
    engine::Subscription _subscription;
};

TEST_F(SliderScript, SetsTheValueAndRaisesTheEventAtOnce) {
    // No frame is run in this test: unlike a click, which waits for the next frame, a slider step
    // takes effect inside RunDue.
    _slider.WholeNumbers = true;
    ScriptRunner& runner = _world.Play(R"([{"at": 0, "slider": "Volume", "value": 7.4},
                                           {"at": 0, "slider": "Volume", "value": 7},
                                           {"at": 0, "slider": "Volume", "value": 10}])");
    runner.RunDue();
    // Rounded as a drag would; the second step changes nothing and tells nobody.
    EXPECT_EQ(_changes, (std::vector<float>{7.f, 10.f}));
    EXPECT_EQ(_slider.GetValue(), 10.f);
    EXPECT_FALSE(runner.Error().has_value());
}

TEST_F(SliderScript, ErrorsNameTheCause) {
    struct Case {
        const char* Name;
        std::function<void(engine::Slider&)> Arrange;
        float Value;
        std::string Expected;
    };
    const Case cases[] = {
        {"not interactable", [](engine::Slider& s) { s.Interactable = false; }, 5.f,
         "slider 'Volume': the Slider on 'Volume' is not interactable"},
        {"inactive", [](engine::Slider& s) { s.Object().SetActive(false); }, 5.f,
         "slider 'Volume': 'Volume' is inactive"},
        {"missing", [](engine::Slider& s) { s.Object().SetName("Music"); }, 5.f,
         "slider 'Volume': there is no object 'Volume' in scene 'Ui'"},
        {"above the range", [](engine::Slider&) {}, 11.f,
         "slider 'Volume': value 11 is outside the slider's range 0 to 10"},
    };
    // All cases share one slider, so the end of the loop puts back the three things an Arrange may
    // change. A case that alters anything else must have it restored there too, or it leaks into
    // the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Arrange(_slider);
        // std::to_string writes 11 as 11.000000, which is still valid JSON; the error message
        // prints the number in its short form.
        ScriptRunner& runner =
            _world.Play(R"([{"at": 0, "slider": "Volume", "value": )" + std::to_string(c.Value) + "}]");
        runner.RunDue();
        ASSERT_TRUE(runner.Error().has_value());
        EXPECT_THAT(*runner.Error(), HasSubstr("test.json: step 0 (at 0): " + c.Expected));
        // The list is not cleared between cases, so a change let through by an earlier case would
        // show up here as well.
        EXPECT_TRUE(_changes.empty());
        _slider.Interactable = true;
        _slider.Object().SetActive(true);
        _slider.Object().SetName("Volume");
    }
}

// The stick hook stands in as a probe: x carries the step's number, and the hook notes the frame
// and time at which the step ran.
TEST(ScriptRunner, StepsRunRightAfterTheFirstFrameWhoseTimeReachesTheirAt) {
    UiWorld world;
    struct Ran {
        float X;
        long long Frame;
        double Time;
    };
    std::vector<Ran> ran;
    ScriptInput input;
    input.Stick = [&](glm::vec2 value) {
        ran.push_back({value.x, world.Engine.GetTime().FrameCount(), world.Engine.GetTime().TimeSinceStart()});
    };
    // 0.02 s frames sum to 0.99999997 s after 50 frames: that frame still counts as reaching 1 s.
    world.Play(R"([{"at": 0, "stick": [1, 0]}, {"at": 0.1, "stick": [2, 0]}, {"at": 0.1, "stick": [3, 0]},
                   {"at": 1, "stick": [4, 0]}, {"at": 1.01, "stick": [5, 0]}])",
               input);
    for (int frame = 0; frame < 60; ++frame) {
        world.Runner->RunDue();
        world.Engine.Frame(0.02f);
    }
    ASSERT_EQ(ran.size(), 5u);
    // At 0.02 s a frame, 0.1 s is reached after 5 frames, so both steps due then run in one call,
    // in script order. 1.01 s lies between frame 50 and frame 51 and waits for the later one.
    const long long expectedFrames[] = {0, 5, 5, 50, 51};
    for (std::size_t i = 0; i < ran.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ran[i].X, float(i + 1));
        EXPECT_EQ(ran[i].Frame, expectedFrames[i]);
    }
    EXPECT_LT(ran[3].Time, 1.0);  // the rounding the step allowed for
    EXPECT_TRUE(world.Runner->Finished());
}

TEST(ScriptRunner, QuitFinishesTheScriptAndLaterStepsNeverRun) {
    UiWorld world;
    int sticks = 0;
    ScriptInput input;
    input.Stick = [&](glm::vec2) { ++sticks; };
    ScriptRunner& runner = world.Play(
        R"([{"at": 0.05, "stick": [0, 1]}, {"at": 0.05, "quit": true}, {"at": 0.05, "stick": [0, 1]},
            {"at": 3, "stick": [0, 1]}])",
        input);
    world.Frames(3);
    // Three rounds check 0, 1/60 and 2/60 s, all short of 0.05; the fourth is the first to see
    // 3/60.
    EXPECT_FALSE(runner.QuitRequested());
    world.Frames(1);
    EXPECT_TRUE(runner.QuitRequested());
    EXPECT_TRUE(runner.Finished());
    // Only the stick step before the quit ran. The one after it was due at the same time, so
    // quitting must stop the current round and not just later ones.
    EXPECT_EQ(sticks, 1);
    // Two steps are left over, but a run that ends after a scripted quit is not reported as cut
    // short.
    runner.RunEnded();
    EXPECT_FALSE(runner.Error().has_value());
}

TEST(ScriptRunner, InputStepsReachTheirHooks) {
    UiWorld world;
    std::vector<std::string> calls;
    ScriptInput input;
    // The two numbers are joined without a separator: (1, 0) gives "stick 10" and, below, (0, -1)
    // gives "axes 0-1".
    input.Stick = [&](glm::vec2 v) { calls.push_back("stick " + std::to_string(int(v.x)) + std::to_string(int(v.y))); };
    input.Axes = [&](glm::vec2 v) { calls.push_back("axes " + std::to_string(int(v.x)) + std::to_string(int(v.y))); };
    input.Touch = [&](const TouchStep& t) {
        calls.push_back("touch " + std::to_string(t.Finger) + (t.Phase == engine::TouchPhase::Ended ? " ended" : "") +
                        (t.Delta ? " delta" : ""));
    };
    input.Key = [&](std::string_view key) {
        calls.push_back("key " + std::string(key));
        // Only "P" is accepted; the false returned for "Menu" is what the runner turns into the
        // "unknown key" error.
        return key == "P";
    };
    ScriptRunner& runner = world.Play(
        R"([{"at": 0, "stick": [1, 0]}, {"at": 0, "axes": [0, -1]},
            {"at": 0, "touch": {"finger": 3, "phase": "ended", "x": 5, "y": 6}}, {"at": 0, "key": "P"},
            {"at": 0, "key": "Menu"}, {"at": 0, "stick": [1, 1]}])",
        input);
    runner.RunDue();
    // "key Menu" is in the list because the hook was called before it refused the key. The last
    // stick step is absent, since the script stopped at the failure. No " delta" appears because
    // the touch step gave none.
    EXPECT_EQ(calls, (std::vector<std::string>{"stick 10", "axes 0-1", "touch 3 ended", "key P", "key Menu"}));
    ASSERT_TRUE(runner.Error().has_value());
    EXPECT_EQ(*runner.Error(), "test.json: step 4 (at 0): key 'Menu': unknown key");
}

TEST(ScriptRunner, StepWithoutItsInputOrEventsFileIsAnError) {
    struct Case {
        const char* Step;
        const char* Expected;
    };
    const Case cases[] = {
        {R"({"at": 0, "stick": [0, 1]})", "stick: this run has no stick input"},
        {R"({"at": 0, "axes": [0, 1]})", "axes: this run has no axes input"},
        {R"({"at": 0, "touch": {"finger": 0, "phase": "began", "x": 1, "y": 1}})",
         "touch: this run has no touch input"},
        {R"({"at": 0, "key": "P"})", "key 'P': this run has no key input"},
        {R"({"at": 0, "snapshot": "end"})", "snapshot 'end': a snapshot needs an events file (--events FILE)"},
    };
    // One world serves all the cases: no frame runs, so the clock stays at 0 and every new
    // runner's step is due at once. Play is called with no hooks and no events file, which is the
    // condition under test.
    UiWorld world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Step);
        ScriptRunner& runner = world.Play(std::string("[") + c.Step + "]");
        runner.RunDue();
        ASSERT_TRUE(runner.Error().has_value());
        EXPECT_EQ(*runner.Error(), std::string("test.json: step 0 (at 0): ") + c.Expected);
    }
}

TEST(ScriptRunner, HookThatThrowsFailsTheStepWithoutEscaping) {
    UiWorld world;
    ScriptInput input;
    input.Stick = [](glm::vec2) { throw std::runtime_error("this scene has no on-screen stick"); };
    ScriptRunner& runner = world.Play(R"([{"at": 0, "stick": [0, 1]}, {"at": 0, "quit": true}])", input);
    // The exception must be caught inside the runner, since the app's loop calls RunDue directly;
    // its text becomes the cause in the step's error.
    EXPECT_NO_THROW(runner.RunDue());
    ASSERT_TRUE(runner.Error().has_value());
    EXPECT_EQ(*runner.Error(), "test.json: step 0 (at 0): stick: this scene has no on-screen stick");
    EXPECT_FALSE(runner.QuitRequested());
}

TEST(ScriptRunner, RunEndingBeforeTheScriptIsAnError) {
    UiWorld world;
    ScriptInput input;
    input.Stick = [](glm::vec2) {};
    ScriptRunner& runner = world.Play(R"([{"at": 0, "stick": [0, 1]}, {"at": 5, "stick": [0, 1]},
                                          {"at": 6, "stick": [0, 1]}])",
                                      input);
    // Thirty frames of 1/60 s bring the clock to 0.5 s, far short of the step at 5 s, so steps 1
    // and 2 are the two left.
    world.Frames(30);
    EXPECT_FALSE(runner.Finished());
    // Until this call the runner cannot know that no more frames will come: an unfinished script
    // becomes an error only here, and the message names the first step that never ran.
    runner.RunEnded();
    ASSERT_TRUE(runner.Error().has_value());
    EXPECT_THAT(*runner.Error(), HasSubstr("test.json: step 1 (at 5): never ran: the run ended at game time 0.5"));
    EXPECT_THAT(*runner.Error(), HasSubstr("with 2 steps of the script left"));
    EXPECT_TRUE(world.Log.Contains(*runner.Error()));
}

TEST(ScriptRunner, SnapshotWritesTheActiveSceneToTheEventsFile) {
    UiWorld world;
    world.Element("Title", {0, 0, 100, 20}).AddComponent<engine::Text>().SetText("Shh");
    std::ostringstream out;
    // The stamp is a callback so that each line takes the clock's values when it is written, not
    // those from when the file was set up.
    EventsFile events(out, [&world] {
        return engine::LogStamp{world.Engine.GetTime().TimeSinceStart(), world.Engine.GetTime().FrameCount()};
    });
    world.Play(R"([{"at": 0.1, "snapshot": "title shown"}])", {}, &events);
    // The rounds check the time after 0 to 6 frames, and 0.1 s is six frames, so the snapshot is
    // taken in the seventh round and carries frame 6.
    world.Frames(7);

    // Parsing the whole output as one value also shows that nothing else was written, because a
    // second line would make the parse throw.
    const auto line = nlohmann::json::parse(out.str());
    EXPECT_EQ(line["kind"], "snapshot");
    EXPECT_EQ(line["label"], "title shown");
    EXPECT_EQ(line["scene"], "Ui");
    EXPECT_EQ(line["frame"], 6);
    ASSERT_EQ(line["objects"].size(), 1u);
    // Components are listed in the order they were added: Element adds the RectTransform at index
    // 0, and the Text follows at index 1.
    EXPECT_EQ(line["objects"][0]["components"][1]["fields"]["Text"], "Shh");
}

}  // namespace
}  // namespace hush::app
