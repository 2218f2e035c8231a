/*
 * Checks the life of objects and components in a scene: when their hooks run, when destruction
 * takes effect and how they are found. Scenes are built in code, and recorders append a line such
 * as "A.Awake" to a journal for each hook. The tests then step the engine frame by frame and
 * compare the journal, or test handles that turn empty when their target dies.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "tests/support/Recorder.h"

namespace hush::engine {
namespace {

using testing::AddRecorder;
using testing::LoadCodeScene;
using testing::Recorder;

constexpr float Frame60 = 1.f / 60.f;

// Keeps the lines that start with the prefix, in their order. rfind with position 0 can match only
// at the start, so it works as a starts-with test without searching the whole line.
std::vector<std::string> Only(const std::vector<std::string>& journal, const std::string& prefix) {
    std::vector<std::string> kept;
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(kept),
                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    return kept;
}

TEST(Scene, LoadWakesEveryObjectBeforeAnyStartAndStartsBeforeAnyFrame) {
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    LoadCodeScene(engine, "Order", [&](Scene& scene) {
        AddRecorder(scene.CreateObject("A"), journal, "A");
        AddRecorder(scene.CreateObject("B"), journal, "B");
    });
    // Waking goes object by object, Awake and OnEnable together, so B is not yet awake when A is
    // enabled. Start waits for the first frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
    engine.Frame(0.02f);
    // Within a frame the order turns: each phase runs over both objects before the next phase
    // begins.
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.Start",
                                                 "B.Start", "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update",
                                                 "A.LateUpdate", "B.LateUpdate"}));
}

TEST(Scene, InactiveObjectGetsNoHookUntilFirstActivation) {
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    SceneObject* sleeper = nullptr;
    LoadCodeScene(engine, "Inactive", [&](Scene& scene) {
        sleeper = &scene.CreateObject("Sleeper");
        // Made inactive before the recorder is added and before the load wakes the scene, so not
        // even Awake may run.
        sleeper->SetActive(false);
        AddRecorder(*sleeper, journal, "S");
    });
    engine.Frame(0.05f);
    EXPECT_TRUE(journal.empty());
    sleeper->SetActive(true);
    // The hooks run inside SetActive itself; no frame has passed since the call.
    EXPECT_EQ(journal, (std::vector<std::string>{"S.Awake", "S.OnEnable"}));
    sleeper->SetActive(false);
    EXPECT_EQ(journal.back(), "S.OnDisable");
    sleeper->SetActive(true);
    // The first activation ended before a frame ran, so Start was still due and runs here, once.
    engine.Frame(Frame60);
    // Awake and Start happen once in a life; OnEnable at every activation.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "S.Awake"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "S.OnEnable"), 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "S.Start"), 1);
}

TEST(Scene, DisabledComponentAwakesButNeitherEnablesNorStarts) {
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    Recorder* recorder = nullptr;
    LoadCodeScene(engine, "Disabled", [&](Scene& scene) {
        recorder = &AddRecorder(scene.CreateObject("A"), journal, "A");
        // Disabling the component is not the same as deactivating its object: Awake still runs,
        // but OnEnable and Start are held back.
        recorder->SetEnabled(false);
    });
    engine.Frame(0.05f);
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake"}));
    recorder->SetEnabled(true);
    engine.Frame(0.02f);
    // Index 0 is the Awake from the load. Enabling adds OnEnable, and the next frame adds Start
    // before its other hooks.
    EXPECT_EQ(Only(journal, "A.")[1], "A.OnEnable");
    EXPECT_EQ(Only(journal, "A.")[2], "A.Start");
}

TEST(Scene, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    SceneObject* parent = nullptr;
    LoadCodeScene(engine, "Destroy", [&](Scene& scene) {
        parent = &scene.CreateObject("Parent");
        AddRecorder(*parent, journal, "P");
        AddRecorder(scene.CreateObject("Child", parent), journal, "C");
    });
    engine.Frame(0.02f);
    // Taken while the child lives, so that its end can be tested later without touching freed
    // memory.
    const Handle<SceneObject> child = parent->FindChild("Child")->GetHandle();

    // Destroyed from a frame hook: the rest of the frame still sees the object.
    class Destroyer : public Component {
    public:
        void Update() override {
            // Destroy only marks the target here; the lookup on the next line must still find it.
            GetScene().Destroy(*Target);
            StillThere = GetScene().Find("Parent") != nullptr;
        }
        SceneObject* Target = nullptr;
        bool StillThere = false;
    };
    // Sits on an object of its own, outside the parent's tree, so the reference stays valid for
    // the check after the frame.
    auto& destroyer = engine.ActiveScene()->CreateObject("Destroyer").AddComponent<Destroyer>();
    destroyer.Target = parent;
    // Drops the hooks of the load and the first frame, so the lists below describe only the frame
    // of the destruction.
    journal.clear();
    engine.Frame(0.02f);

    EXPECT_TRUE(destroyer.StillThere);
    EXPECT_FALSE(child);
    EXPECT_EQ(engine.ActiveScene()->Find("Parent"), nullptr);
    EXPECT_EQ(Only(journal, "P.").back(), "P.OnDestroy");
    // The child was never passed to Destroy, yet it goes with its parent: it gets its full frame
    // first, and then OnDisable before OnDestroy.
    EXPECT_EQ(Only(journal, "C."), (std::vector<std::string>{"C.FixedUpdate", "C.Update", "C.LateUpdate",
                                                             "C.OnDisable", "C.OnDestroy"}));
}

TEST(Scene, DelayedDestroyWaitsForGameTime) {
    Engine engine;
    Scene& scene = LoadCodeScene(engine, "Delayed", [](Scene& s) { s.CreateObject("Doomed"); });
    SceneObject& doomed = *scene.Find("Doomed");
    const Handle<SceneObject> handle = doomed.GetHandle();
    // From here on only the handle may be used to ask about the object, as the reference dangles
    // once the delay is over.
    scene.Destroy(doomed, 0.1f);
    // Four frames make 0.08 s, short of the 0.1 s delay, so the object must still be there.
    for (int i = 0; i < 4; ++i) engine.Frame(0.02f);
    EXPECT_TRUE(handle);
    // Five frames land right on 0.1 s, where float rounding could decide either way; the sixth
    // brings 0.12 s and is clearly past it.
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    EXPECT_FALSE(handle);
}

TEST(Scene, HandlesReadEmptyOnceTheirTargetIsDestroyed) {
    Engine engine;
    Scene& scene = LoadCodeScene(engine, "Handles", [](Scene& s) { s.CreateObject("A").AddComponent<Recorder>(); });
    SceneObject& object = *scene.Find("A");
    // A handle to the component, which is not destroyed by itself: it must turn empty along with
    // its object.
    const Handle<Recorder> component = MakeHandle(object.GetComponent<Recorder>());
    const Handle<SceneObject> handle = object.GetHandle();
    ASSERT_TRUE(component);
    scene.Destroy(object);
    EXPECT_TRUE(handle) << "still alive until the frame's flush";
    engine.Frame(Frame60);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(component);
    EXPECT_EQ(component.Get(), nullptr);
}

TEST(Scene, ObjectsMadeDuringAFrameWakeAtOnceAndStartBeforeTheirFirstFrame) {
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    Scene& scene = LoadCodeScene(engine, "Spawn", [](Scene&) {});
    // One frame passes first, so the scene is already running when the object is added.
    engine.Frame(Frame60);
    AddRecorder(scene.CreateObject("Late"), journal, "L");
    // In a running scene adding the component wakes it at once, before the next frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"L.Awake", "L.OnEnable"}));
    engine.Frame(Frame60);
    ASSERT_GE(journal.size(), 3u);
    // Start comes directly after the two waking hooks, ahead of any update in that frame.
    EXPECT_EQ(journal[2], "L.Start");
}

TEST(Scene, DormantCopyRunsNoHookUntilWoken) {
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    Scene& scene = LoadCodeScene(engine, "Dormant", [](Scene&) {});
    // Unlike CreateObject in the test above, this leaves the object asleep, so components can be
    // added before a hook runs.
    SceneObject& root = scene.CreateDormantObject("Copy");
    AddRecorder(root, journal, "R");
    // A child made under a dormant root is dormant too, although it is made with the ordinary
    // CreateObject.
    AddRecorder(scene.CreateObject("Inner", &root), journal, "I");
    EXPECT_TRUE(journal.empty());
    scene.Wake(root);
    // Wake takes the whole tree, and the root is awake and enabled before its child.
    EXPECT_EQ(journal, (std::vector<std::string>{"R.Awake", "R.OnEnable", "I.Awake", "I.OnEnable"}));
}

TEST(Scene, FindsByNameAndPath) {
    Engine engine;
    Scene& scene = LoadCodeScene(engine, "Find", [](Scene& s) {
        SceneObject& ui = s.CreateObject("Canvas");
        SceneObject& panel = s.CreateObject("Panel", &ui);
        s.CreateObject("Button", &panel).SetActive(false);
    });
    // Find skips inactive objects unless the second argument is true.
    EXPECT_EQ(scene.Find("Button"), nullptr);
    ASSERT_NE(scene.Find("Button", true), nullptr);
    // A path lookup finds the inactive button without such a flag.
    EXPECT_EQ(scene.FindByPath("Canvas/Panel/Button"), scene.Find("Button", true));
    // A path must name each level: leaving out Panel finds nothing, although Button is somewhere
    // below Canvas.
    EXPECT_EQ(scene.FindByPath("Canvas/Button"), nullptr);
    EXPECT_EQ(scene.Find("Button", true)->Path(), "Canvas/Panel/Button");
}

}  // namespace
}  // namespace hush::engine
