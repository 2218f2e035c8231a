/*
 * Checks how scenes are registered by name, loaded, reloaded and refused. LoadSceneNow loads
 * within the call, while LoadScene and ReloadActiveScene wait for the end of the next engine
 * frame. The new scene is built and its composition checked while the old one still stands, so a
 * failure leaves the old one running. A shared journal of hook calls shows the order, and a log
 * sink shows the errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Container.h"
#include "engine/ContentLoader.h"
#include "engine/DebugLog.h"
#include "engine/IInstaller.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "tests/support/Recorder.h"

namespace hush::engine {
namespace {

using testing::AddRecorder;

TEST(SceneManager, ReplacingLoadCompletesAtTheEndOfTheFrameAndTearsTheOldSceneDownFirst) {
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    engine.Scenes().Register("First", [&](Scene& scene) { AddRecorder(scene.CreateObject("A"), journal, "First"); });
    engine.Scenes().Register("Second", [&](Scene& scene) {
        journal.push_back("Second.Build");
        AddRecorder(scene.CreateObject("B"), journal, "Second");
    });
    engine.Scenes().LoadSceneNow("First");
    // Runs one frame first so that First.Start is over and does not appear in the journal compared
    // below.
    engine.Frame(0.02f);

    // Asked for during a frame hook: the rest of that frame runs in the old scene.
    class Loader : public Component {
    public:
        void Update() override { GetEngine().Scenes().LoadScene("Second"); }
    };
    // Added after the load, so only this scene instance holds a Loader and "Second" asks for no
    // further load.
    engine.ActiveScene()->CreateObject("Loader").AddComponent<Loader>();
    journal.clear();
    engine.Frame(0.02f);

    EXPECT_EQ(engine.ActiveScene()->Name(), "Second");
    // The request comes in Update, yet First.LateUpdate still runs. "Second" is built before
    // "First" is torn down, but it wakes only afterwards, so hooks of the two scenes do not mix.
    EXPECT_EQ(journal, (std::vector<std::string>{"First.FixedUpdate", "First.Update", "First.LateUpdate",
                                                 "Second.Build", "First.OnDisable", "First.OnDestroy",
                                                 "Second.Awake", "Second.OnEnable"}));
}

TEST(SceneManager, ReloadRebuildsTheActiveSceneWithFreshObjects) {
    Engine engine;
    int builds = 0;
    engine.Scenes().Register("Game", [&](Scene& scene) {
        ++builds;
        scene.CreateObject("Player");
    });
    Scene& first = engine.Scenes().LoadSceneNow("Game");
    // A handle can be tested after its object is gone; a plain pointer or the reference to the
    // first scene would dangle once the reload completes.
    const Handle<SceneObject> oldPlayer = first.Find("Player")->GetHandle();
    engine.Scenes().ReloadActiveScene();
    EXPECT_TRUE(oldPlayer) << "a load never completes in the frame that asks for it";
    engine.Frame(0.02f);
    // One build from the first load and one from the reload: the builder runs again rather than
    // the old objects being reset.
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(oldPlayer);
    EXPECT_NE(engine.ActiveScene()->Find("Player"), nullptr);
}

TEST(SceneManager, UnknownSceneIsAnErrorThatChangesNothing) {
    Engine engine;
    MemoryLogSink log;
    engine.Log().AddSink(log);
    engine.Scenes().Register("Game", [](Scene& scene) { scene.CreateObject("Player"); });
    engine.Scenes().LoadSceneNow("Game");
    engine.Scenes().LoadScene("Nowhere");
    engine.Frame(0.02f);
    EXPECT_EQ(engine.ActiveScene()->Name(), "Game");
    // Exactly one line: the good load before it logs nothing. The assert guards the access to
    // Lines[0].
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0].Level, LogLevel::Error);
    EXPECT_NE(log.Lines[0].Text.find("'Nowhere'"), std::string::npos);
    // The sink is declared after the engine and dies before it, so it must be taken out while both
    // still exist.
    engine.Log().RemoveSink(log);
}

TEST(SceneManager, FailingBuilderLeavesTheOldSceneStanding) {
    Engine engine;
    MemoryLogSink log;
    engine.Log().AddSink(log);
    engine.Scenes().Register("Game", [](Scene& scene) { scene.CreateObject("Player"); });
    engine.Scenes().Register("Broken", [](Scene& scene) {
        scene.CreateObject("Half");
        // Thrown after an object was already made, so a half-built scene has to be dropped. The
        // text must reach the log unchanged behind the scene's name.
        throw std::runtime_error("content/scenes/broken.json: object 'Half': unknown key 'x'");
    });
    engine.Scenes().LoadSceneNow("Game");
    engine.Scenes().LoadScene("Broken");
    engine.Frame(0.02f);
    EXPECT_EQ(engine.ActiveScene()->Name(), "Game");
    EXPECT_NE(engine.ActiveScene()->Find("Player"), nullptr);
    EXPECT_TRUE(log.Contains("Scene 'Broken' couldn't be loaded: content/scenes/broken.json: object 'Half': unknown key 'x'"));
    engine.Log().RemoveSink(log);
}

// What a faulty composition is made of: a plain type to bind, an installer that binds it, and components that
// record every Initialize they receive.
struct Clock {};

class ClockInstaller : public Component, public IInstaller {
public:
    void InstallBindings(Container& container) override { container.Bind<Clock>().FromNew(); }
};

class NeedsClock : public Component {
public:
    explicit NeedsClock(std::vector<std::string>* journal = nullptr) : _journal(journal) {}
    // The parameter is the dependency: the container has to find a Clock binding to make this
    // call. The journal line proves that the call happened, and on which object.
    void Initialize(Clock&) {
        if (_journal) _journal->push_back("Initialize on " + Object().Name());
    }

private:
    std::vector<std::string>* _journal;
};

// Starts each test with "Good" loaded and running and an empty journal, so that whatever the
// journal holds later was caused by the test itself. The builder captures this and writes to the
// journal, which a reload does again.
class SceneComposition : public ::testing::Test {
protected:
    SceneComposition() {
        engine.Log().AddSink(log);
        engine.Scenes().Register("Good", [this](Scene& scene) {
            scene.CreateObject("Installer").AddComponent<ClockInstaller>();
            scene.CreateObject("Keep").AddComponent<NeedsClock>(&journal);
            AddRecorder(scene.CreateObject("Recorded"), journal, "Good");
        });
        engine.Scenes().LoadSceneNow("Good");
        journal.clear();
    }
    // Runs before the members are destroyed, so the engine no longer refers to the log when the
    // log dies, ahead of the engine.
    ~SceneComposition() override { engine.Log().RemoveSink(log); }

    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    MemoryLogSink log;
};

TEST_F(SceneComposition, AFaultyCompositionFailsBeforeTheRunningSceneIsTouched) {
    const struct {
        const char* Name;
        std::function<void(Scene&)> Build;
        const char* Message;
    } cases[] = {
        {"an installer listed twice",
         [this](Scene& scene) {
             // Both installers bind Clock in the same container. The first one succeeds, so the
             // error names the second, 'Again'.
             scene.CreateObject("Installer").AddComponent<ClockInstaller>();
             scene.CreateObject("Again").AddComponent<ClockInstaller>();
             scene.CreateObject("User").AddComponent<NeedsClock>(&journal);
         },
         "scenes/bad.json: scene 'Bad' cannot be composed: installer ClockInstaller on object 'Again': "
         "hush::engine::(anonymous namespace)::Clock is bound twice in one container"},
        {"a binding left out",
         [this](Scene& scene) {
             // No installer here: the Clock bound in the running "Good" scene does not serve this
             // one. Two components ask for it, and the error names the first, 'Early'.
             scene.CreateObject("Early").AddComponent<NeedsClock>(&journal);
             scene.CreateObject("User").AddComponent<NeedsClock>(&journal);
         },
         "scenes/bad.json: scene 'Bad' cannot be composed: no binding for hush::engine::(anonymous "
         "namespace)::Clock, asked by NeedsClock.Initialize on object 'Early'"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        // Registering "Bad" again replaces the builder of the previous case. The path given here
        // is what the error message starts with.
        engine.Scenes().Register("Bad", each.Build, "scenes/bad.json");
        log.Lines.clear();
        journal.clear();

        std::string message;
        try {
            // The immediate load throws to its caller, while the deferred one further down logs.
            // Without a throw the message stays empty and the search for the expected text fails.
            engine.Scenes().LoadSceneNow("Bad");
        } catch (const ContentError& error) {
            message = error.what();
        }
        EXPECT_NE(message.find(each.Message), std::string::npos) << message;
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty journal.
        EXPECT_TRUE(journal.empty()) << "no Initialize of the faulty scene ran and nothing of the running one died: "
                                     << journal.front();
        ASSERT_NE(engine.ActiveScene(), nullptr);
        EXPECT_EQ(engine.ActiveScene()->Name(), "Good");
        EXPECT_TRUE(engine.ActiveScene()->Find("Keep")->ActiveInHierarchy());

        // A deferred load of the same scene: logged, and the running scene goes on.
        engine.Scenes().LoadScene("Bad");
        engine.Frame(0.02f);
        EXPECT_EQ(engine.ActiveScene()->Name(), "Good");
        // The deferred load makes the same check and must report the same text that was caught
        // above.
        EXPECT_TRUE(log.Contains("Scene 'Bad' couldn't be loaded: " + message));
    }
}

TEST_F(SceneComposition, TheCheckLeavesNoTraceOnTheSceneThatLoads) {
    // The dry run resolves every argument but calls nothing and marks nothing: the real composition that
    // follows injects each component exactly once.
    engine.Scenes().ReloadActiveScene();
    engine.Frame(0.02f);
    // The fixture cleared the journal after the first load, so this counts the reload alone. A
    // check that really called Initialize would make it 2.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Initialize on Keep"), 1);
}

}  // namespace
}  // namespace hush::engine
