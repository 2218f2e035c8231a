/*
 * Runs one animator over clips and controllers built in code and checks the pose, the current
 * state, fired events, log lines and allocations. AnimatorFixture sets up an engine with a Body
 * object, its Camera child, and an Animator and a Receiver on the body. A test hands the animator
 * a controller, sets parameters and then advances time: Frames goes through the engine's whole
 * loop, while Animation().Update steps the animation system directly, for jumps beyond the
 * engine's frame cap or to choose the drawing flag. Clips address the camera by path and the
 * receiver by event name.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/DebugLog.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/animation/AnimationComponents.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Recorder.h"

namespace hush::engine {
namespace {

using testing::LoadCodeScene;

// Counts the animation events it receives; registered like a game component would register its own.
class Receiver : public Component {
public:
    // Events find their method through these names, so they have to match the strings that the
    // clips pass to AddEvent.
    static void Register(ComponentType& type) {
        type.AnimationEvent("OnAttackHit", &Receiver::OnAttackHit);
        type.AnimationEvent("OnStep", &Receiver::OnStep);
    }
    void OnAttackHit() {
        ++Hits;
        if (Journal) *Journal += "hit ";
        // Switches the animator off from inside its own event dispatch. Counting and journalling
        // come first, so the hit that does this is still recorded.
        if (DisableOnHit) Object().GetComponent<Animator>()->SetEnabled(false);
    }
    void OnStep() {
        ++Steps;
        if (Journal) *Journal += "step ";
    }
    int Hits = 0;
    int Steps = 0;
    // Not owned, and null when no journal is kept. The string has to outlive the updates that fire
    // events.
    std::string* Journal = nullptr;
    bool DisableOnHit = false;
};

// Parameters are not declared anywhere else: a controller knows those its conditions test, and the
// mode fixes the type. Greater and Less make a float, Equals a bool and Trigger a flag that is
// used up by the transition it allows.
AnimatorCondition Greater(std::string parameter, float threshold) {
    return {.Parameter = std::move(parameter), .Mode = AnimatorConditionMode::Greater, .Threshold = threshold};
}
AnimatorCondition Less(std::string parameter, float threshold) {
    return {.Parameter = std::move(parameter), .Mode = AnimatorConditionMode::Less, .Threshold = threshold};
}
AnimatorCondition Equals(std::string parameter, bool value) {
    return {.Parameter = std::move(parameter), .Mode = AnimatorConditionMode::Equals, .Value = value};
}
AnimatorCondition Trigger(std::string parameter) {
    return {.Parameter = std::move(parameter), .Mode = AnimatorConditionMode::Trigger};
}

// Camera drops 1 unit over the first second, then slides 2 units along x over the next.
std::shared_ptr<AnimationClip> DropClip(bool loop = false) {
    auto clip = std::make_shared<AnimationClip>();
    clip->AddTrack({"Camera",
                    TrackProperty::LocalPosition,
                    {{0.f, {0.f, 1.f, 0.f}}, {1.f, {0.f, 0.f, 0.f}}, {2.f, {2.f, 0.f, 0.f}}}});
    // No length is set, so the last key at 2 s ends the clip; a looping one then jumps back to the
    // first key.
    clip->SetLoop(loop);
    return clip;
}

std::shared_ptr<AnimationClip> EventClip(float length, float eventTime, bool loop) {
    auto clip = std::make_shared<AnimationClip>();
    // The clip has no track whose keys could give it a duration, so the length is set here; for a
    // looping clip it is also the time between two hits.
    clip->SetLength(length);
    clip->SetLoop(loop);
    clip->AddEvent(eventTime, "OnAttackHit");
    return clip;
}

std::shared_ptr<AnimatorController> Controller(std::vector<AnimatorState> states) {
    auto controller = std::make_shared<AnimatorController>();
    // SetStates checks the states and throws FieldError on a faulty set, so a mistake in a test's
    // controller shows up here and not in a later frame.
    controller->SetStates(std::move(states));
    return controller;
}

// A body with a camera child, and an animator with a receiver on the body, in a running scene.
struct AnimatorFixture {
    Engine engine;
    MemoryLogSink log;
    // These four point at objects and components that belong to the scene in the engine, so they
    // are valid as long as that scene is loaded.
    SceneObject* body = nullptr;
    SceneObject* camera = nullptr;
    Animator* animator = nullptr;
    Receiver* receiver = nullptr;

    AnimatorFixture() {
        // Guards against registering the components a second time if the engine already knows
        // them.
        if (!engine.Components().Find("Animator")) RegisterAnimationComponents(engine.Components());
        engine.Components().Register<Receiver>("Receiver");
        engine.Log().AddSink(log);
        LoadCodeScene(engine, "Animated", [this](Scene& scene) {
            body = &scene.CreateObject("Body");
            camera = &scene.CreateObject("Camera", body);
            // DropClip has no pose with y = 1.6, so a camera found at this height is at its
            // initial pose and not somewhere on the clip.
            camera->GetTransform().SetLocalPosition({0.f, 1.6f, 0.f});
        });
        animator = &body->AddComponent<Animator>();
        // Events go to components on the animator's own object, so the receiver sits on the body
        // and not on the camera.
        receiver = &body->AddComponent<Receiver>();
    }
    // Members are destroyed in reverse order, so log goes before engine. Detaching it here keeps
    // the engine from logging into a destroyed sink while it shuts down.
    ~AnimatorFixture() { engine.Log().RemoveSink(log); }

    // The engine cuts a frame to a third of a second, so longer steps have to be split into
    // several frames or go to Animation().Update.
    void Frames(int count, float seconds) {
        for (int i = 0; i < count; ++i) engine.Frame(seconds);
    }
    [[nodiscard]] glm::vec3 CameraPosition() const { return camera->GetTransform().LocalPosition(); }
};

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(Animator, MovesAChildAlongItsClipWithLinearInterpolation) {
    struct Case {
        int Frames;
        bool Loop;
        glm::vec3 Expected;
    };
    const Case cases[] = {
        {1, false, {0.f, 0.75f, 0.f}},  // 0.25 s
        {2, false, {0.f, 0.5f, 0.f}},   // 0.5 s
        {4, false, {0.f, 0.f, 0.f}},    // on the middle key
        {6, false, {1.f, 0.f, 0.f}},    // 1.5 s, half-way along the second span
        {12, false, {2.f, 0.f, 0.f}},   // 3 s: a clip that does not loop holds its last key
        {10, true, {0.f, 0.5f, 0.f}},   // 2.5 s of a looping 2 s clip: 0.5 s into the second play
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Frames);
        // A fresh fixture per case lets the clip time start at zero. Steps of 0.25 s are exact in
        // binary, so the frames land on the keys without rounding.
        AnimatorFixture fixture;
        fixture.animator->SetController(Controller({{.Name = "Drop", .Clip = DropClip(each.Loop)}}));
        fixture.Frames(each.Frames, 0.25f);
        ExpectNear(fixture.CameraPosition(), each.Expected);
        EXPECT_TRUE(fixture.animator->IsInState("Drop"));
    }
}

TEST(Animator, DrivesEulerAnglesAndScaleOfItsOwnObject) {
    AnimatorFixture fixture;
    auto clip = std::make_shared<AnimationClip>();
    // The empty path selects the object that carries the animator.
    clip->AddTrack({"", TrackProperty::LocalEulerAngles, {{0.f, {0.f, 0.f, 0.f}}, {1.f, {60.f, 0.f, 20.f}}}});
    clip->AddTrack({"", TrackProperty::LocalScale, {{0.f, {1.f, 1.f, 1.f}}, {1.f, {3.f, 1.f, 1.f}}}});
    fixture.animator->SetController(Controller({{.Name = "Tilt", .Clip = clip}}));
    // 0.5 s is half-way between the keys, so 60 and 20 degrees give 30 and 10, and a scale from 1
    // to 3 gives 2.
    fixture.Frames(2, 0.25f);
    ExpectNear(fixture.body->GetTransform().LocalEulerAngles(), {30.f, 0.f, 10.f});
    ExpectNear(fixture.body->GetTransform().LocalScale(), {2.f, 1.f, 1.f});
}

TEST(Animator, TakesATransitionOnATriggerAndConsumesIt) {
    AnimatorFixture fixture;
    fixture.animator->SetController(Controller({
        {.Name = "Idle", .Clip = DropClip(true), .Transitions = {{.To = "Scream", .Conditions = {Trigger("Scream")}}}},
        {.Name = "Scream", .Clip = DropClip(true)},
    }));
    fixture.Frames(3, 0.1f);
    EXPECT_TRUE(fixture.animator->IsInState("Idle"));

    fixture.animator->SetTrigger("Scream");
    // A trigger can be read like a bool: it is true from SetTrigger until a transition uses it or
    // ResetTrigger clears it.
    EXPECT_TRUE(fixture.animator->GetBool("Scream"));
    fixture.Frames(1, 0.1f);
    EXPECT_TRUE(fixture.animator->IsInState("Scream"));
    EXPECT_FALSE(fixture.animator->GetBool("Scream")) << "taking the transition consumed the trigger";
    EXPECT_NEAR(fixture.animator->StateTime(), 0.1f, 1e-5f) << "the new state played the frame it was entered in";

    // No transition out of Scream tests it: the trigger waits until someone resets it.
    fixture.animator->SetTrigger("Scream");
    fixture.Frames(2, 0.1f);
    EXPECT_TRUE(fixture.animator->GetBool("Scream"));
    fixture.animator->ResetTrigger("Scream");
    EXPECT_FALSE(fixture.animator->GetBool("Scream"));
}

TEST(Animator, TakesTransitionsOnFloatAndBoolConditions) {
    AnimatorFixture fixture;
    fixture.animator->SetController(Controller({
        {.Name = "Idle",
         .Clip = DropClip(true),
         .Transitions = {{.To = "Walk", .Conditions = {Greater("Speed", 0.1f), Equals("Idle", false)}}}},
        {.Name = "Walk", .Clip = DropClip(true), .Transitions = {{.To = "Idle", .Conditions = {Less("Speed", 0.1f)}}}},
    }));
    struct Step {
        float Speed;
        bool Idle;
        const char* Expected;
    };
    // The steps share one animator, so each starts in the state the previous one left. With Speed
    // 0.2 the animator stays in Walk, since that is not below 0.1, although Idle is true again.
    const Step steps[] = {
        {0.1f, false, "Idle"},                        // not strictly greater
        {0.5f, true, "Idle"},                         // every condition must hold
        {0.5f, false, "Walk"}, {0.2f, true, "Walk"},  // the way back tests only the speed
        {0.05f, true, "Idle"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Speed);
        fixture.animator->SetFloat("Speed", step.Speed);
        fixture.animator->SetBool("Idle", step.Idle);
        fixture.Frames(1, 0.1f);
        EXPECT_EQ(fixture.animator->CurrentStateName(), step.Expected);
        EXPECT_FLOAT_EQ(fixture.animator->GetFloat("Speed"), step.Speed);
    }
}

TEST(Animator, WaitsForTheExitTimeBeforeLeavingAState) {
    AnimatorFixture fixture;
    auto scream = std::make_shared<AnimationClip>();
    scream->SetLength(0.5f);
    // ExitTime counts in clip lengths, not seconds: 1 means the end of the 0.5 s clip.
    fixture.animator->SetController(Controller({
        {.Name = "Scream", .Clip = scream, .Transitions = {{.To = "Walk", .ExitTime = 1.f}}},
        {.Name = "Walk", .Clip = DropClip(true)},
    }));
    // Five frames bring the clip exactly to its end and the state is still Scream. The transition
    // is tested before a frame advances the time, so the sixth frame takes it.
    fixture.Frames(5, 0.1f);
    EXPECT_TRUE(fixture.animator->IsInState("Scream"));
    EXPECT_NEAR(fixture.animator->NormalizedTime(), 1.f, 1e-5f);
    fixture.Frames(1, 0.1f);
    EXPECT_TRUE(fixture.animator->IsInState("Walk"));
}

TEST(Animator, RebindReturnsToTheFirstStateTheInitialPoseAndDefaultParameters) {
    AnimatorFixture fixture;
    fixture.animator->SetController(Controller({
        {.Name = "Idle", .Clip = DropClip(), .Transitions = {{.To = "Death", .Conditions = {Trigger("Die")}}}},
        {.Name = "Death", .Clip = DropClip()},
    }));
    fixture.animator->SetFloat("Unused", 1.f);  // warned about, changes nothing
    fixture.Frames(3, 0.25f);
    // The camera has reached y = 0.25 in Idle. Five more frames play 1.25 s of Death, which puts
    // it at x = 0.5, clearly away from the initial pose checked below.
    fixture.animator->SetTrigger("Die");
    fixture.Frames(5, 0.25f);
    ASSERT_TRUE(fixture.animator->IsInState("Death"));
    ASSERT_NE(fixture.CameraPosition(), glm::vec3(0.f, 1.6f, 0.f));

    // Leaves a trigger pending, so that Rebind has a parameter to reset.
    fixture.animator->SetTrigger("Die");
    // The pose and the parameters go back at once, without a frame. No state is current until the
    // next frame enters the first one, hence the empty name.
    fixture.animator->Rebind();
    ExpectNear(fixture.CameraPosition(), {0.f, 1.6f, 0.f});
    EXPECT_FALSE(fixture.animator->GetBool("Die"));
    EXPECT_EQ(fixture.animator->CurrentStateName(), "");
    fixture.Frames(1, 0.25f);
    EXPECT_TRUE(fixture.animator->IsInState("Idle"));
    EXPECT_NEAR(fixture.animator->StateTime(), 0.25f, 1e-5f);
    // One frame into Idle again: the drop has covered a quarter of its way from 1 to 0.
    ExpectNear(fixture.CameraPosition(), {0.f, 0.75f, 0.f});

    // The pose kept is the one from the first bind, not the one the last Rebind found.
    fixture.Frames(2, 0.25f);
    fixture.animator->Rebind();
    ExpectNear(fixture.CameraPosition(), {0.f, 1.6f, 0.f});
}

TEST(Animator, ADisabledAnimatorOrAnInactiveObjectHoldsThePoseAndTheClipTime) {
    struct Case {
        const char* Name;
        // The flag is the new setting, so the test passes false to switch off and true to switch
        // on again. A plain function pointer is enough because the lambdas capture nothing.
        void (*SwitchOff)(AnimatorFixture&, bool on);
    };
    const Case cases[] = {
        {"disabled", [](AnimatorFixture& f, bool on) { f.animator->SetEnabled(on); }},
        {"inactive", [](AnimatorFixture& f, bool on) { f.body->SetActive(on); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        AnimatorFixture fixture;
        fixture.animator->SetController(Controller({{.Name = "Drop", .Clip = DropClip()}}));
        fixture.Frames(2, 0.25f);
        each.SwitchOff(fixture, false);
        // A whole second passes while the animator is off. The system no longer counts it, and
        // both the clip time and the pose stay at 0.5 s.
        fixture.Frames(4, 0.25f);
        EXPECT_EQ(fixture.engine.Animation().AnimatorCount(), 0u);
        EXPECT_NEAR(fixture.animator->StateTime(), 0.5f, 1e-5f);
        ExpectNear(fixture.CameraPosition(), {0.f, 0.5f, 0.f});
        each.SwitchOff(fixture, true);
        // Play resumes at 0.5 s and reaches 0.75 s, so y is 0.25. Had the time run on, the camera
        // would be on the second span with y = 0.
        fixture.Frames(1, 0.25f);
        ExpectNear(fixture.CameraPosition(), {0.f, 0.25f, 0.f});
    }
}

TEST(Animator, AnEventFiresOnceEachTimeTheClipPassesItWhateverTheFrameLength) {
    struct Case {
        float FrameSeconds;
        int Frames;
        bool Loop;
        int ExpectedHits;
    };
    // The clip is 1 s long with its event at 0.5 s; the engine caps a frame at a third of a second.
    const Case cases[] = {
        {0.01f, 300, false, 1},   {0.25f, 12, false, 1},  // a frame ends exactly on the event
        {1.f / 3.f, 9, false, 1},                         // frames jump over it
        {0.01f, 300, true, 3},                            // 3 s of a looping clip: 0.5, 1.5, 2.5
        {1.f / 3.f, 9, true, 3},  {0.25f, 10, true, 3},   // 2.5 s: the third pass lands on the last frame's end
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(::testing::Message() << each.FrameSeconds << (each.Loop ? " looping" : ""));
        AnimatorFixture fixture;
        fixture.animator->SetController(Controller({{.Name = "Attack", .Clip = EventClip(1.f, 0.5f, each.Loop)}}));
        fixture.Frames(each.Frames, each.FrameSeconds);
        EXPECT_EQ(fixture.receiver->Hits, each.ExpectedHits);
    }
}

TEST(Animator, AJumpOverSeveralLoopsFiresTheEventsOfEveryPassInOrder) {
    AnimatorFixture fixture;
    auto clip = EventClip(0.1f, 0.05f, true);
    // Added after the later hit, although it lies earlier: the journal shows that events fire by
    // time and not by order of adding. Lying at 0, it also checks that an event on the very start
    // fires when the state begins, and once per wrap rather than at both ends of a pass.
    clip->AddEvent(0.f, "OnStep");
    fixture.animator->SetController(Controller({{.Name = "Walk", .Clip = clip}}));
    std::string journal;
    fixture.receiver->Journal = &journal;
    // Calls the system directly, since engine.Frame would cut 0.35 s to a third of a second. On
    // paper a fourth hit falls at 0.35 s as well, but 0.35f is slightly smaller than that, and the
    // expected journal ends with a step.
    fixture.engine.Animation().Update(0.35f);
    // Steps at 0, 0.1, 0.2, 0.3 (the first when the state begins), hits at 0.05, 0.15, 0.25.
    EXPECT_EQ(journal, "step hit step hit step hit step ");
    fixture.engine.Animation().Update(0.f);
    EXPECT_EQ(fixture.receiver->Steps, 4) << "a frame of no time passes nothing";
}

TEST(Animator, OneThatOnlyMovesWhatIsDrawnWaitsWhileNothingIsDrawn) {
    AnimatorFixture fixture;
    fixture.animator->SetController(Controller({{.Name = "Walk", .Clip = EventClip(0.1f, 0.05f, true)}}));
    fixture.animator->OnlyWhileDrawn = true;
    fixture.engine.Animation().Update(0.35f, /*drawing=*/false);
    EXPECT_EQ(fixture.receiver->Hits, 0) << "a headless run spares it";
    // The skipped 0.35 s are not caught up: this update fires the three hits of one 0.35 s step,
    // not those of 0.7 s.
    fixture.engine.Animation().Update(0.35f, /*drawing=*/true);
    EXPECT_EQ(fixture.receiver->Hits, 3);
    fixture.animator->OnlyWhileDrawn = false;
    // 0.1 s is one full pass of the clip, so it brings one more hit.
    fixture.engine.Animation().Update(0.1f, /*drawing=*/false);
    EXPECT_EQ(fixture.receiver->Hits, 4) << "any other animator runs whatever is drawn";
    fixture.animator->OnlyWhileDrawn = true;
    fixture.engine.Frame(0.1f);
    EXPECT_EQ(fixture.receiver->Hits, 4) << "the engine's loop with its null renderer draws nothing";
}

TEST(Animator, AReceiverThatDisablesTheAnimatorStopsTheRestOfTheFramesEvents) {
    AnimatorFixture fixture;
    fixture.animator->SetController(Controller({{.Name = "Attack", .Clip = EventClip(0.1f, 0.05f, true)}}));
    fixture.receiver->DisableOnHit = true;
    // Left alone, this step would fire three hits. The first one disables the animator, so the
    // other two must be dropped although the clip time has already passed them.
    fixture.engine.Animation().Update(0.35f);
    EXPECT_EQ(fixture.receiver->Hits, 1);
    EXPECT_EQ(fixture.engine.Animation().AnimatorCount(), 0u);
    // A disabled animator has left the system, so more time brings no hit.
    fixture.engine.Animation().Update(0.35f);
    EXPECT_EQ(fixture.receiver->Hits, 1);
}

TEST(Animator, AnEventWithoutReceiverIsLoggedAsAnError) {
    AnimatorFixture fixture;
    auto clip = std::make_shared<AnimationClip>();
    clip->AddEvent(0.1f, "OnNothing");
    fixture.animator->SetController(Controller({{.Name = "Idle", .Clip = clip}}));
    // The clip does not loop, so three frames pass the event once and give one error. Comparing
    // the whole list of texts also fails the test on an unexpected extra line.
    fixture.Frames(3, 0.1f);
    EXPECT_EQ(fixture.log.Texts(),
              (std::vector<std::string>{"Animator on 'Body': animation event 'OnNothing' has no receiver (no component "
                                        "of the object registers it)"}));
}

TEST(Animator, AParameterThatDoesNotExistIsWarnedAboutOnce) {
    AnimatorFixture fixture;
    fixture.animator->SetController(Controller({
        {.Name = "Idle", .Clip = DropClip(), .Transitions = {{.To = "Idle", .Conditions = {Equals("Idle", true)}}}},
    }));
    // No frame is needed, as setting a parameter checks it right away. The second call on the same
    // unknown name adds no line, while Idle is known from the condition but has another type and
    // gets its own warning.
    fixture.animator->SetFloat("Speed", 1.f);
    fixture.animator->SetFloat("Speed", 2.f);
    fixture.animator->SetFloat("Idle", 1.f);
    // Reading an unknown float yields 0, not the value that was passed in.
    EXPECT_FLOAT_EQ(fixture.animator->GetFloat("Speed"), 0.f);
    EXPECT_EQ(fixture.log.Texts(),
              (std::vector<std::string>{"Animator on 'Body': parameter 'Speed' does not exist (no transition tests it)",
                                        "Animator on 'Body': parameter 'Idle' is a bool, not a float"}));
}

TEST(Animator, ControllersBuiltInCodeAreCheckedLikeContent) {
    struct Case {
        const char* Expected;
        std::vector<AnimatorState> States;
    };
    // SetStates must reject each set with a FieldError that contains Expected. In the last case
    // the first transition makes Speed a float through Greater, so the later Equals on the same
    // name clashes: a parameter keeps the type of its first use within the controller.
    const Case cases[] = {
        {"has no state", {}},
        {"state 'Idle' is named twice", {{.Name = "Idle"}, {.Name = "Idle"}}},
        {"state 'Idle' transition 0 goes to state 'Run', which does not exist",
         {{.Name = "Idle", .Transitions = {{.To = "Run", .ExitTime = 1.f}}}}},
        {"state 'Idle' transition 0 has neither a condition nor an exit time",
         {{.Name = "Idle", .Transitions = {{.To = "Idle"}}}}},
        {"state 'Idle' transition 1 condition 0 uses parameter 'Speed' as a bool, but an earlier condition uses it as "
         "a float",
         {{.Name = "Idle",
           .Transitions = {{.To = "Idle", .Conditions = {Greater("Speed", 1.f)}},
                           {.To = "Idle", .Conditions = {Equals("Speed", true)}}}}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Expected);
        AnimatorController controller;
        try {
            controller.SetStates(each.States);
            // Reached when SetStates did not throw; the loop then goes on to the next case.
            ADD_FAILURE() << "accepted";
        } catch (const FieldError& error) {
            EXPECT_NE(std::string(error.what()).find(each.Expected), std::string::npos) << error.what();
        }
    }
}

TEST(Animator, SteadyFramesOfAPlayingAnimatorAllocateNothing) {
    if (!testing::IsCounting()) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    AnimatorFixture fixture;
    auto clip = DropClip(true);
    clip->AddEvent(0.5f, "OnStep");
    fixture.animator->SetController(Controller({
        {.Name = "Walk", .Clip = clip, .Transitions = {{.To = "Run", .Conditions = {Greater("Speed", 1.f)}}}},
        {.Name = "Run", .Clip = clip},
    }));
    // Warm-up: what is allocated once, when the first frames enter and bind the state, should lie
    // before the count starts.
    fixture.Frames(10, 1.f / 60.f);
    const std::size_t before = testing::AllocationCount();
    for (int i = 0; i < 300; ++i) {
        // 0.5 does not exceed the threshold of 1, so Walk keeps playing, while both the setter and
        // the test of the condition are part of each measured frame.
        fixture.animator->SetFloat("Speed", 0.5f);
        fixture.engine.Frame(1.f / 60.f);
    }
    EXPECT_EQ(testing::AllocationCount() - before, 0u);
    // 300 frames are 5 s of a 2 s loop, so the event at 0.5 s fires inside the measured stretch.
    // Without this check, an animator that did nothing would pass as well.
    EXPECT_GT(fixture.receiver->Steps, 0) << "the clip kept playing and firing";
}

}  // namespace
}  // namespace hush::engine
