/*
 * Checks method calls wired in scene content: a control's event field lists a target object, a
 * component, a method and perhaps a fixed argument, and raising the event runs them. The fixture
 * registers a recording component, builds a scene from JSON holding it and one control, and loads
 * that scene. Tests then press or move the control and read the recorded calls, or load faulty
 * wiring and read the error text. The component has to be registered before the load, since the
 * content names it by type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"

namespace hush::engine {
namespace {

// Offers content one method of each argument kind and notes every call.
class Target final : public Component {
public:
    static void Register(ComponentType& type) {
        // The string is the name content uses in its "method" entry; a method left out here cannot
        // be wired, as the "Explode" case shows for an unknown name.
        type.Method("Poke", &Target::Poke);
        type.Method("Restart", &Target::Restart);
        type.Method("SetSpeed", &Target::SetSpeed);
        type.Method("SetCount", &Target::SetCount);
        type.Method("Say", &Target::Say);
    }
    void Poke() { Calls.push_back("Poke"); }
    void Restart(bool isWin) { Calls.push_back(isWin ? "Restart(true)" : "Restart(false)"); }
    // Logs tenths as a whole number to keep float formatting out of the comparison: 1.5 is noted
    // as "SetSpeed(15)".
    void SetSpeed(float speed) { Calls.push_back("SetSpeed(" + std::to_string(static_cast<int>(speed * 10)) + ")"); }
    void SetCount(int count) { Calls.push_back("SetCount(" + std::to_string(count) + ")"); }
    void Say(const std::string& text) { Calls.push_back("Say(" + text + ")"); }
    std::vector<std::string> Calls;
};

class PersistentCalls : public ::testing::Test {
protected:
    PersistentCalls() { _engine.Components().Register<Target>("Target"); }

    // Builds a scene of one Target object ("target") and one UI object whose component is `ui`.
    Scene& Load(const nlohmann::json& ui) {
        const nlohmann::json document = {
            {"scene", "Wired"},
            {"objects",
             {{{"id", "target"}, {"name", "Target"}, {"components", {{{"type", "Target"}}}}},
              {{"id", "ui"}, {"name", "Control"}, {"components", {ui}}}}}};
        // The same name is registered again on each call, and the table of bad wirings calls this
        // once per case, so the latest registration has to be the one that loads.
        _engine.Scenes().Register("Wired", [this, document](Scene& scene) {
            _engine.Content().BuildScene(scene, document, "scenes/wired.json");
        });
        return _engine.Scenes().LoadSceneNow("Wired");
    }

    // Gives the load's error text. After a load that succeeds it returns a text holding none of
    // the fragments the tests search for, so a missing error fails the checks. Exceptions of other
    // types pass through and fail the test.
    std::string LoadError(const nlohmann::json& ui) {
        try {
            Load(ui);
        } catch (const ContentError& error) {
            return error.what();
        }
        return "(loaded)";
    }

    // Dereferences without a check, so a scene has to be loaded and its Target still alive.
    Target& TheTarget() { return *_engine.ActiveScene()->FindComponent<Target>(); }

    Engine _engine;
};

// "target" is the object's id in the document, not its name "Target"; "component" is the
// registered type name. Callers add an "argument" entry when they want a fixed one.
nlohmann::json Call(const char* method) { return {{"target", "target"}, {"component", "Target"}, {"method", method}}; }

TEST_F(PersistentCalls, AClickRunsTheWiredCallsInOrderWithTheirArguments) {
    nlohmann::json restart = Call("Restart");
    restart["argument"] = true;
    nlohmann::json say = Call("Say");
    say["argument"] = "shh";
    Load({{"type", "Button"}, {"OnClick", {Call("Poke"), restart, say}}});
    int codeSubscriber = 0;
    Button& button = *_engine.ActiveScene()->FindComponent<Button>();
    // Held in a local because the subscription has to be alive when the button is pressed.
    const Subscription counted = button.OnClick.Subscribe([&] { ++codeSubscriber; });

    button.Press();

    EXPECT_EQ(TheTarget().Calls, (std::vector<std::string>{"Poke", "Restart(true)", "Say(shh)"}));
    EXPECT_EQ(codeSubscriber, 1);
}

TEST_F(PersistentCalls, ASliderHandsItsValueToCallsWithoutAnArgument) {
    nlohmann::json fixed = Call("SetCount");
    fixed["argument"] = 3;
    // The three calls cover the three ways to fill a parameter: SetSpeed gets the slider's value,
    // SetCount keeps its fixed 3 whatever the value is, and Poke takes nothing.
    Load({{"type", "Slider"}, {"MaxValue", 2}, {"OnValueChanged", {Call("SetSpeed"), fixed, Call("Poke")}}});
    _engine.ActiveScene()->FindComponent<Slider>()->SetValue(1.5f);
    EXPECT_EQ(TheTarget().Calls, (std::vector<std::string>{"SetSpeed(15)", "SetCount(3)", "Poke"}));
}

TEST_F(PersistentCalls, AGoneTargetIsSkipped) {
    Load({{"type", "Button"}, {"OnClick", {Call("Poke")}}});
    Scene& scene = *_engine.ActiveScene();
    scene.Destroy(*scene.Find("Target"));
    // Lets the destroy take effect, so the press meets wiring whose target is already gone.
    _engine.Frame(0.02f);
    EXPECT_NO_THROW(scene.FindComponent<Button>()->Press());
}

TEST_F(PersistentCalls, BadWiringFailsTheLoadNamingTheFieldAndTheCause) {
    nlohmann::json wrongKind = Call("Restart");
    wrongKind["argument"] = 1;
    nlohmann::json extra = Call("Poke");
    extra["argument"] = true;
    nlohmann::json unknownKey = Call("Poke");
    unknownKey["delay"] = 1;
    nlohmann::json missingObject = Call("Poke");
    missingObject["target"] = "nobody";
    nlohmann::json wrongComponent = Call("Poke");
    // Slider is a known component type, but the target object carries only a Target, so the lookup
    // on the object is what fails.
    wrongComponent["component"] = "Slider";
    // Expected is a fragment of the message; the loop also requires the file path and the field
    // name in each error.
    const struct {
        const char* Name;
        nlohmann::json Ui;
        const char* Expected;
    } cases[] = {
        {"unknown method", {{"type", "Button"}, {"OnClick", {Call("Explode")}}}, "method 'Explode', which Target does not offer"},
        {"wrong argument kind", {{"type", "Button"}, {"OnClick", {wrongKind}}}, "argument expects a bool"},
        {"argument to a method without one", {{"type", "Button"}, {"OnClick", {extra}}}, "which takes none"},
        {"click cannot give a value", {{"type", "Button"}, {"OnClick", {Call("SetSpeed")}}}, "a click has no value"},
        {"unknown key", {{"type", "Button"}, {"OnClick", {unknownKey}}}, "unknown key 'delay'"},
        {"missing object", {{"type", "Button"}, {"OnClick", {missingObject}}}, "object 'nobody', which does not exist"},
        {"component not on the object", {{"type", "Button"}, {"OnClick", {wrongComponent}}}, "has no Slider component"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        const std::string message = LoadError(each.Ui);
        EXPECT_NE(message.find("scenes/wired.json"), std::string::npos) << message;
        EXPECT_NE(message.find("OnClick"), std::string::npos) << message;
        EXPECT_NE(message.find(each.Expected), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace hush::engine
