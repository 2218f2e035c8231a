/*
 * Writes controllers, clips and scenes as JSON into a temporary content folder, loads them through
 * a real Engine and checks either the played result or the error text. The fixture creates and
 * removes the folder, Write fills it, and MakeEngine builds an engine that reads from it. Files
 * have to be written before the load that needs them. One test plays a scene frame by frame; the
 * others load faulty content and compare the ContentError message, which chains from the referring
 * file down to the faulty field.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ComponentRegistry.h"
#include "engine/ContentLoader.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/animation/AnimationComponents.h"
#include "engine/animation/Animator.h"

namespace hush::engine {
namespace {

class Creature : public Component {
public:
    // Ties the name used as "Function" in a clip's JSON to the member to call, which is how the
    // event in IdleClip reaches this component.
    static void Register(ComponentType& type) { type.AnimationEvent("CanPatrolTrue", &Creature::CanPatrolTrue); }
    void CanPatrolTrue() { ++Calls; }
    int Calls = 0;
};

// A content folder of its own per test, written from literal JSON.
class AnimationContentTest : public ::testing::Test {
protected:
    // The test's name is part of the path, so tests do not share files. Whatever an earlier run
    // left behind is removed first. The innermost folder is called content because the expected
    // messages spell their paths from there.
    AnimationContentTest()
        : _root(std::filesystem::path(::testing::TempDir()) /
                ("hush-animation-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) /
                "content") {
        std::filesystem::remove_all(_root.parent_path());
        std::filesystem::create_directories(_root / "scenes");
        std::filesystem::create_directories(_root / "assets");
    }
    ~AnimationContentTest() override { std::filesystem::remove_all(_root.parent_path()); }

    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before anything loads it. An existing file is replaced, which the loop over faulty
    // cases relies on.
    void Write(const std::string& relative, const std::string& text) { std::ofstream(_root / relative) << text; }

    std::unique_ptr<Engine> MakeEngine() {
        EngineOptions options;
        options.ContentRoot = _root;
        auto engine = std::make_unique<Engine>(options);
        // Registers the animation components when the engine does not know them yet, so they are
        // not registered twice.
        if (!engine->Components().Find("Animator")) RegisterAnimationComponents(engine->Components());
        engine->Components().Register<Creature>("Creature");
        return engine;
    }

    // Loads assets/Controller.json and returns the error message, or "" when it loaded.
    static std::string LoadError(Engine& engine) {
        // Just ContentError is turned into text; another exception type would escape and fail the
        // test.
        try {
            (void)engine.Content().LoadAsset("Controller");
        } catch (const ContentError& error) {
            return error.what();
        }
        return "";
    }

    std::filesystem::path _root;
};

// The head turns 40 degrees per 1 s loop, and the event sits in the middle of the loop. The
// track's path names a child of the animated object.
constexpr const char* IdleClip = R"({"type": "AnimationClip", "Loop": true, "Length": 1,
    "Tracks": [{"Path": "Head", "Property": "localEulerAngles",
                "Keys": [{"Time": 0, "Value": [0, 0, 0]}, {"Time": 1, "Value": [0, 40, 0]}]}],
    "Events": [{"Time": 0.5, "Function": "CanPatrolTrue"}]})";

TEST_F(AnimationContentTest, PlaysAControllerAndClipsAuthoredAsAssets) {
    Write("assets/Idle.json", IdleClip);
    // The empty path addresses the animator's own object. The last key lies at 2 s, so z grows by
    // 2 units per second at normal speed.
    Write("assets/Walk.json", R"({"type": "AnimationClip", "Tracks": [{"Path": "", "Property": "localPosition",
        "Keys": [{"Time": 0, "Value": [0, 0, 0]}, {"Time": 2, "Value": [0, 0, 4]}]}]})");
    Write("assets/Controller.json", R"({"type": "AnimatorController", "States": [
        {"Name": "Idle", "Clip": "Idle", "Transitions": [
            {"To": "Walk", "Conditions": [{"Parameter": "Speed", "Mode": "Greater", "Threshold": 0.1}]}]},
        {"Name": "Walk", "Clip": "Walk", "Speed": 2}]})");
    Write("scenes/test.json", R"({"scene": "Test", "objects": [
        {"name": "Monster", "components": [{"type": "Animator", "Controller": "Controller"}, {"type": "Creature"}],
         "children": [{"name": "Head"}]}]})");
    auto engine = MakeEngine();
    engine->Content().RegisterScenes();
    Scene& scene = engine->Scenes().LoadSceneNow("Test");
    SceneObject& monster = *scene.Find("Monster");
    Animator& animator = *monster.GetComponent<Animator>();

    // 16 frames make 1.6 s, which is 0.6 s into the second loop: 40 * 0.6 = 24 degrees.
    for (int i = 0; i < 16; ++i) engine->Frame(0.1f);
    EXPECT_TRUE(animator.IsInState("Idle"));
    EXPECT_NEAR(monster.FindByPath("Head")->GetTransform().LocalEulerAngles().y, 24.f, 1e-3f) << "0.6 s into loop 2";
    EXPECT_EQ(monster.GetComponent<Creature>()->Calls, 2) << "the looping idle fired at 0.5 s and 1.5 s";

    animator.SetFloat("Speed", 1.f);
    // The frame that takes the transition already plays Walk, so all five count: 0.5 s at speed 2
    // is 1 s of the clip, half of the way to z = 4.
    for (int i = 0; i < 5; ++i) engine->Frame(0.1f);
    EXPECT_TRUE(animator.IsInState("Walk"));
    EXPECT_NEAR(monster.GetTransform().LocalPosition().z, 2.f, 1e-4f) << "0.5 s at twice the clip's rate";
}

TEST_F(AnimationContentTest, AFaultInAControllerOrItsClipsFailsTheLoadNamingFileAndField) {
    struct Case {
        const char* Name;
        const char* Controller;
        const char* Clip;
        const char* Expected;
    };
    // Expected is searched for inside the whole message, so some entries give just the field part.
    // The last three pair a valid controller with a broken clip: loading the controller must fail
    // and carry the clip's own message.
    const Case cases[] = {
        {"missing clip", R"({"type": "AnimatorController", "States": [{"Name": "Idle", "Clip": "Nope"}]})", IdleClip,
         "content/assets/Controller.json: asset 'Controller': field 'States' state 'Idle' key 'Clip' references asset "
         "'Nope', which could not be loaded: content/assets/Nope.json: asset 'Nope' not found"},
        {"clip of another type", R"({"type": "AnimatorController", "States": [{"Name": "Idle", "Clip": "Other"}]})",
         IdleClip, "field 'States' state 'Idle' key 'Clip' references asset 'Other' of another type"},
        {"unknown state",
         R"({"type": "AnimatorController", "States": [{"Name": "Idle", "Clip": "Idle",
             "Transitions": [{"To": "Run", "ExitTime": 1}]}]})",
         IdleClip,
         "content/assets/Controller.json: asset 'Controller': field 'States' state 'Idle' transition 0 goes to state "
         "'Run', which does not exist"},
        {"bad mode",
         R"({"type": "AnimatorController", "States": [{"Name": "Idle", "Transitions": [{"To": "Idle",
             "Conditions": [{"Parameter": "Speed", "Mode": "Above", "Threshold": 1}]}]}]})",
         IdleClip, "field 'States' state 'Idle' transition 0 condition 0 key 'Mode' is 'Above'"},
        {"missing threshold",
         R"({"type": "AnimatorController", "States": [{"Name": "Idle", "Transitions": [{"To": "Idle",
             "Conditions": [{"Parameter": "Speed", "Mode": "Less"}]}]}]})",
         IdleClip, "field 'States' state 'Idle' transition 0 condition 0 needs key 'Threshold'"},
        {"unknown state key", R"({"type": "AnimatorController", "States": [{"Name": "Idle", "Loop": true}]})", IdleClip,
         "field 'States' state 'Idle' has unknown key 'Loop'"},
        {"clip keys out of order", R"({"type": "AnimatorController", "States": [{"Name": "Idle", "Clip": "Idle"}]})",
         R"({"type": "AnimationClip", "Tracks": [{"Property": "localScale",
             "Keys": [{"Time": 1, "Value": [1, 1, 1]}, {"Time": 0.5, "Value": [2, 2, 2]}]}]})",
         "content/assets/Idle.json: asset 'Idle': field 'Tracks' element 0 has keys out of order: key 1 at 0.5 s "
         "comes after key 0 at 1 s"},
        {"clip property", R"({"type": "AnimatorController", "States": [{"Name": "Idle", "Clip": "Idle"}]})",
         R"({"type": "AnimationClip",
             "Tracks": [{"Property": "position", "Keys": [{"Time": 0, "Value": [0, 0, 0]}]}]})",
         "field 'Tracks' element 0 key 'Property' expects \"localPosition\", \"localEulerAngles\" or \"localScale\""},
        {"event without function", R"({"type": "AnimatorController", "States": [{"Name": "Idle", "Clip": "Idle"}]})",
         R"({"type": "AnimationClip", "Events": [{"Time": 0.2}]})",
         "content/assets/Idle.json: asset 'Idle': field 'Events' element 0 needs key 'Function'"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        Write("assets/Controller.json", each.Controller);
        Write("assets/Idle.json", each.Clip);
        // A valid asset of the wrong kind, for the case whose state names a controller as its
        // clip.
        Write("assets/Other.json", R"({"type": "AnimatorController", "States": [{"Name": "Only"}]})");
        // The same asset names get new contents in each case, so each case starts from an engine
        // that has loaded none of them.
        auto engine = MakeEngine();
        const std::string error = LoadError(*engine);
        EXPECT_NE(error.find(each.Expected), std::string::npos) << error;
    }
}

TEST_F(AnimationContentTest, ASceneNamingABrokenControllerFailsWithTheSceneAndTheAssetInTheMessage) {
    Write("assets/Controller.json", R"({"type": "AnimatorController", "States": [{"Name": "Idle", "Clip": "Nope"}]})");
    // The animator is disabled, yet its controller reference is still resolved and fails the load.
    Write("scenes/test.json", R"({"scene": "Test", "objects": [
        {"name": "Player", "components": [{"type": "Animator", "enabled": false, "Controller": "Controller"}]}]})");
    auto engine = MakeEngine();
    engine->Content().RegisterScenes();
    try {
        engine->Scenes().LoadSceneNow("Test");
        // Reached when nothing was thrown. It records the failure without leaving the test, so the
        // check of the active scene below still runs.
        ADD_FAILURE() << "loaded";
    } catch (const ContentError& error) {
        const std::string message = error.what();
        // With a start position of 0, rfind can match at index 0 alone, so this checks that the
        // message begins with the scene file and object and then follows the chain down to the
        // state.
        EXPECT_EQ(message.rfind("content/scenes/test.json: object 'Player', component Animator: field 'Controller' "
                                "references asset 'Controller', which could not be loaded: "
                                "content/assets/Controller.json: asset 'Controller': field 'States' state 'Idle'",
                                0),
                  0u)
            << message;
    }
    // The failed load must not leave a half-built scene active.
    EXPECT_EQ(engine->ActiveScene(), nullptr);
}

}  // namespace
}  // namespace hush::engine
