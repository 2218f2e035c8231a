/*
 * Drives a SequenceScheduler by hand, one frame or physics pass at a time, to pin down when a
 * suspended Sequence coroutine is resumed, stopped or destroyed. Small coroutines append to a
 * shared trace, record the frame number they woke in, or bump a counter as their locals die. Tests
 * start them, finish simulated frames and compare these records with exact expectations. The frame
 * counter stands for time, so a frame's pass has to run before the counter moves on. Errors are
 * read back from an in-memory log sink.
 */
#include <gtest/gtest.h>

#include <coroutine>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/Sequence.h"
#include "engine/SequenceScheduler.h"

namespace hush::engine {
namespace {

using Trace = std::vector<std::string>;

// Counts its own destruction, to see when a stopped sequence's locals are gone.
struct Guard {
    int& Destroyed;
    ~Guard() { ++Destroyed; }
};

// The trace shows how often this was resumed: "before" comes inside Start, "after" at the first
// resume, "last" at the second. Reference parameters of a coroutine stay references, so trace and
// destroyed must live as long as the suspended frame.
Sequence FrameSteps(Trace& trace, int& destroyed) {
    Guard guard{destroyed};
    trace.push_back("before");
    co_await NextFrame{};
    trace.push_back("after");
    co_await NextFrame{};
    trace.push_back("last");
}

Sequence NoWait(Trace& trace, int& destroyed) {
    Guard guard{destroyed};
    trace.push_back("ran");
    co_return;
}

// Turns an enum value into the matching co_await, so one coroutine serves a table of cases. frame
// has to be a reference: it is read after the wait and must give the frame of the resume, not of
// the start.
Sequence WaitOnce(SequenceWait wait, float seconds, const int& frame, int& resumedIn) {
    switch (wait) {
        case SequenceWait::NextFrame:
            co_await NextFrame{};
            break;
        case SequenceWait::NextPhysicsStep:
            co_await NextPhysicsStep{};
            break;
        case SequenceWait::ScaledSeconds:
            co_await WaitForSeconds{seconds};
            break;
        case SequenceWait::RealtimeSeconds:
            co_await WaitForSecondsRealtime{seconds};
            break;
        case SequenceWait::None:
            break;
    }
    resumedIn = frame;
}

Sequence Forever(int& destroyed) {
    Guard guard{destroyed};
    for (;;) co_await NextFrame{};
}

class SequenceSchedulerTest : public ::testing::Test {
protected:
    SequenceSchedulerTest() { log.AddSink(sink); }

    // Ties the sequence to the fixture's owner. The body runs up to its first wait before this
    // returns, so trace entries can exist before the caller has the id.
    SequenceId Start(Sequence sequence, std::string name = {}) {
        return scheduler.Start(&owner, owner.Watch(), std::move(sequence), std::move(name));
    }
    // Runs the pass after Update of the current frame, then moves on to the next frame's Update.
    void FinishFrame(float dt = 0.1f) {
        // The counter moves after the pass, so a body resumed by the nth call still reads n from
        // frame.
        scheduler.ResumeAfterFrame(dt, dt);
        ++frame;
    }

    // Members are destroyed in reverse order, so the scheduler goes first. Frames still suspended
    // in it then write to destroyed through their Guards, and it was given the address of log, so
    // both must stay declared above it.
    MemoryLogSink sink;
    DebugLog log;
    LifeToken owner;
    LifeToken otherOwner;
    Trace trace;
    int destroyed = 0;
    int frame = 1;
    SequenceScheduler scheduler{&log};
};

TEST_F(SequenceSchedulerTest, StartRunsTheBodyUpToItsFirstWaitAndKeepsNothingThatEndsThere) {
    const SequenceId waiting = Start(FrameSteps(trace, destroyed));
    EXPECT_EQ(trace, Trace{"before"});
    EXPECT_TRUE(scheduler.IsRunning(waiting));

    const SequenceId done = Start(NoWait(trace, destroyed));
    EXPECT_EQ(trace, (Trace{"before", "ran"}));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(scheduler.IsRunning(done));
    EXPECT_EQ(scheduler.RunningCount(), 1u);

    FinishFrame();  // the frame it started in
    EXPECT_EQ(trace, (Trace{"before", "ran"}));
    FinishFrame();
    EXPECT_EQ(trace, (Trace{"before", "ran", "after"}));
    FinishFrame();
    EXPECT_EQ(trace, (Trace{"before", "ran", "after", "last"}));
    EXPECT_FALSE(scheduler.IsRunning(waiting));
    EXPECT_EQ(destroyed, 2);
}

// Started in Update of frame 1; each later frame runs its physics steps, then the pass after Update.
TEST_F(SequenceSchedulerTest, ResumesInTheFirstFrameInWhichTheWaitIsDue) {
    constexpr int never = 0;
    struct Case {
        const char* Name;
        SequenceWait Wait;
        float Seconds;
        float ScaledDt;
        float UnscaledDt;
        int PhysicsStepsPerFrame;
        int ResumedIn;
    };
    // A wait begun in frame 1 does not count that frame's own delta. For 0.45 s at 0.1 s per
    // frame, the sum is 0.1 in frame 2 and 0.4 in frame 5, still short, then 0.5 in frame 6, where
    // it resumes. At 0.25 s per frame, 0.5 s is met exactly in frame 3, so reaching the time is
    // enough.
    const Case cases[] = {
        {"next frame", SequenceWait::NextFrame, 0.f, 0.1f, 0.1f, 0, 2},
        {"next frame while paused", SequenceWait::NextFrame, 0.f, 0.f, 0.1f, 0, 2},
        {"zero seconds is one frame", SequenceWait::ScaledSeconds, 0.f, 0.1f, 0.1f, 0, 2},
        {"0.5 s in 0.1 s frames", SequenceWait::ScaledSeconds, 0.5f, 0.1f, 0.1f, 0, 6},
        {"0.3 s in 0.1 s frames", SequenceWait::ScaledSeconds, 0.3f, 0.1f, 0.1f, 0, 4},
        {"0.45 s overshoots to 0.5 s", SequenceWait::ScaledSeconds, 0.45f, 0.1f, 0.1f, 0, 6},
        {"0.5 s hit exactly by 0.25 s frames", SequenceWait::ScaledSeconds, 0.5f, 0.25f, 0.25f, 0, 3},
        {"scaled follows the scaled delta", SequenceWait::ScaledSeconds, 0.5f, 0.25f, 0.1f, 0, 3},
        {"scaled never resumes while paused", SequenceWait::ScaledSeconds, 0.1f, 0.f, 0.1f, 0, never},
        {"realtime runs on while paused", SequenceWait::RealtimeSeconds, 0.5f, 0.f, 0.1f, 0, 6},
        {"realtime ignores the scaled delta", SequenceWait::RealtimeSeconds, 0.5f, 0.25f, 0.1f, 0, 6},
        {"physics step comes in the next frame", SequenceWait::NextPhysicsStep, 0.f, 0.1f, 0.1f, 1, 2},
        {"physics step never comes without steps", SequenceWait::NextPhysicsStep, 0.f, 0.1f, 0.1f, 0, never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A scheduler per case keeps sequences left over from the never rows out of the next
        // case's RunningCount.
        SequenceScheduler local;
        int at = 1;
        int resumedIn = never;
        local.Start(&owner, owner.Watch(), WaitOnce(c.Wait, c.Seconds, at, resumedIn));
        for (; at <= 12; ++at) {
            // Frame 1 is skipped because its physics steps lie before the Update in which the
            // sequence starts. A step there would resume the physics row in frame 1 instead of 2.
            for (int step = 0; at > 1 && step < c.PhysicsStepsPerFrame; ++step) local.ResumeAfterPhysicsStep();
            local.ResumeAfterFrame(c.ScaledDt, c.UnscaledDt);
        }
        EXPECT_EQ(resumedIn, c.ResumedIn);
        EXPECT_EQ(local.RunningCount(), c.ResumedIn == never ? 1u : 0u);
    }
}

Sequence Chain(Trace& trace, const int& frame) {
    co_await WaitForSeconds{0.2f};
    trace.push_back("seconds " + std::to_string(frame));
    co_await NextFrame{};
    trace.push_back("frame " + std::to_string(frame));
    co_await WaitForSeconds{0.2f};
    trace.push_back("seconds " + std::to_string(frame));
}

// With 0.1 s frames, the first 0.2 s are made up of frames 2 and 3. NextFrame then ends in frame
// 4, where the second 0.2 s begin, made up of frames 5 and 6. If frame 4's delta counted for the
// wait begun in it, the last entry would read 5.
TEST_F(SequenceSchedulerTest, EachWaitCountsFromTheEndOfTheFrameInWhichItBegan) {
    Start(Chain(trace, frame));
    for (int i = 0; i < 8; ++i) FinishFrame();
    EXPECT_EQ(trace, (Trace{"seconds 3", "frame 4", "seconds 6"}));
}

Sequence StartChildren(SequenceScheduler& scheduler, const LifeToken& owner, const int& frame, int& frameChild,
                       int& secondsChild, int& physicsChild) {
    co_await NextFrame{};
    scheduler.Start(&owner, owner.Watch(), WaitOnce(SequenceWait::NextFrame, 0.f, frame, frameChild));
    // A wait of zero seconds has no time left to run, so this child would resume in the very pass
    // that starts it if new sequences could join that pass.
    scheduler.Start(&owner, owner.Watch(), WaitOnce(SequenceWait::ScaledSeconds, 0.f, frame, secondsChild));
    co_await NextPhysicsStep{};
    scheduler.Start(&owner, owner.Watch(), WaitOnce(SequenceWait::NextPhysicsStep, 0.f, frame, physicsChild));
}

TEST_F(SequenceSchedulerTest, SequenceStartedDuringAPassIsNotResumedInThatPass) {
    int frameChild = 0;
    int secondsChild = 0;
    int physicsChild = 0;
    Start(StartChildren(scheduler, owner, frame, frameChild, secondsChild, physicsChild));
    FinishFrame();
    FinishFrame();  // the children start in this pass
    EXPECT_EQ(frameChild, 0);
    EXPECT_EQ(secondsChild, 0);
    FinishFrame();
    EXPECT_EQ(frameChild, 3);
    EXPECT_EQ(secondsChild, 3);

    scheduler.ResumeAfterPhysicsStep();  // the physics child starts in this pass
    EXPECT_EQ(physicsChild, 0);
    EXPECT_EQ(scheduler.RunningCount(), 1u);
    scheduler.ResumeAfterPhysicsStep();
    EXPECT_EQ(physicsChild, frame);
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

TEST_F(SequenceSchedulerTest, StopByNameEndsEveryNamedMatchOfThatOwnerOnly) {
    Start(Forever(destroyed), "Blink");
    Start(Forever(destroyed), "Blink");
    Start(Forever(destroyed));
    Start(Forever(destroyed), "Other");
    scheduler.Start(&otherOwner, otherOwner.Watch(), Forever(destroyed), "Blink");

    scheduler.StopByName(&owner, "");
    EXPECT_EQ(scheduler.RunningCount(), 5u);
    scheduler.StopByName(&owner, "Blink");
    EXPECT_EQ(destroyed, 2);
    // The unnamed sequence and "Other" remain. A name is matched within one owner, so the other
    // owner's "Blink" lives on.
    EXPECT_EQ(scheduler.RunningCount(&owner), 2u);
    EXPECT_EQ(scheduler.RunningCount(&otherOwner), 1u);
}

TEST_F(SequenceSchedulerTest, StopAndStopAllEndOnlyWhatTheyName) {
    const SequenceId first = Start(Forever(destroyed));
    const SequenceId second = Start(Forever(destroyed));
    const SequenceId others = scheduler.Start(&otherOwner, otherOwner.Watch(), Forever(destroyed));

    scheduler.Stop(first);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(scheduler.IsRunning(first));
    EXPECT_TRUE(scheduler.IsRunning(second));
    scheduler.Stop(first);
    scheduler.Stop(SequenceId{});
    EXPECT_EQ(destroyed, 1);

    scheduler.StopAll(&owner);
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(scheduler.IsRunning(second));
    EXPECT_TRUE(scheduler.IsRunning(others));
    FinishFrame();
    EXPECT_TRUE(scheduler.IsRunning(others));
}

// Stops by name from inside a pass and reports whether the watched frame went away while this body still ran.
Sequence StopsByName(SequenceScheduler& scheduler, const LifeToken& owner, std::string name, int& destroyed,
                     const int& watchedDestroyed, Trace& trace) {
    // name is taken by value because it is read after a wait. The coroutine frame keeps its own
    // copy, whereas a reference to the caller's temporary would dangle by then.
    Guard guard{destroyed};
    co_await NextFrame{};
    // Only the difference is traced, so a nonzero number means a frame was destroyed during the
    // StopByName call itself.
    const int before = watchedDestroyed;
    scheduler.StopByName(&owner, name);
    trace.push_back("still running, destroyed " + std::to_string(watchedDestroyed - before));
    co_await NextFrame{};
    trace.push_back("resumed after stop");
}

TEST_F(SequenceSchedulerTest, StopFromInsideAPassTakesEffectWhenTheBodySuspends) {
    int selfDestroyed = 0;
    // One counter is passed as both destroyed and watchedDestroyed, so the body watches its own
    // Guard. Destroying the frame inside StopByName would free the locals of code that is still
    // running, so the end has to wait for the next co_await.
    Start(StopsByName(scheduler, owner, "Self", selfDestroyed, selfDestroyed, trace), "Self");
    FinishFrame();
    FinishFrame();
    EXPECT_EQ(trace, Trace{"still running, destroyed 0"});
    EXPECT_EQ(selfDestroyed, 1);
    EXPECT_EQ(scheduler.RunningCount(), 0u);
    FinishFrame();
    EXPECT_EQ(trace.size(), 1u);

    // A victim later in the pass, already due, is neither resumed nor destroyed under the running body.
    trace.clear();
    int victimDestroyed = 0;
    // The stopper is started first and resumes first in frame 2, while the victim, due in the same
    // pass, has yet to get its turn. The victim's "after" must not appear, its frame is gone once
    // the pass returns, and only the stopper remains.
    Start(StopsByName(scheduler, owner, "Victim", destroyed, victimDestroyed, trace));
    Start(FrameSteps(trace, victimDestroyed), "Victim");
    FinishFrame();
    FinishFrame();
    EXPECT_EQ(trace, (Trace{"before", "still running, destroyed 0"}));
    EXPECT_EQ(victimDestroyed, 1);
    EXPECT_EQ(scheduler.RunningCount(), 1u);
}

Sequence Inner(Trace& trace, const int& frame, int& destroyed) {
    Guard guard{destroyed};
    trace.push_back("inner starts " + std::to_string(frame));
    co_await NextFrame{};
    trace.push_back("inner resumes " + std::to_string(frame));
    co_await WaitForSeconds{0.2f};
    trace.push_back("inner ends " + std::to_string(frame));
}

Sequence Middle(Trace& trace, const int& frame, int& destroyed) {
    Guard guard{destroyed};
    co_await NoWait(trace, destroyed);
    co_await Inner(trace, frame, destroyed);
    trace.push_back("middle ends " + std::to_string(frame));
}

Sequence Outer(Trace& trace, const int& frame, int& destroyed) {
    Guard guard{destroyed};
    trace.push_back("outer starts " + std::to_string(frame));
    co_await Middle(trace, frame, destroyed);
    trace.push_back("outer resumes " + std::to_string(frame));
    co_await NextFrame{};
    trace.push_back("outer ends " + std::to_string(frame));
}

TEST_F(SequenceSchedulerTest, AwaitedSequenceRunsInsideAndTheAwaitingOneContinuesWhenItReturns) {
    const SequenceId id = Start(Outer(trace, frame, destroyed));
    for (int i = 0; i < 6; ++i) FinishFrame();
    // Inner's 0.2 s begin in frame 2 and are made up of frames 3 and 4. Middle and Outer then
    // continue in that same pass, so returning from a nested body costs no frame. Outer's own
    // NextFrame leads to frame 5.
    EXPECT_EQ(trace, (Trace{"outer starts 1", "ran", "inner starts 1", "inner resumes 2", "inner ends 4",
                            "middle ends 4", "outer resumes 4", "outer ends 5"}));
    EXPECT_FALSE(scheduler.IsRunning(id));
    EXPECT_EQ(destroyed, 4);
}

Sequence Count(int& count) {
    ++count;
    co_return;
}

Sequence CountsInALoop(int times, int& count) {
    // Each Count body ends without suspending, and control comes straight back to the loop. If
    // every return were a nested call, 200000 rounds would pile up stack frames until the stack
    // overflowed.
    for (int i = 0; i < times; ++i) co_await Count(count);
    co_await NextFrame{};
}

TEST_F(SequenceSchedulerTest, LoopOfAwaitedBodiesThatEndAtOnceKeepsTheStackFlat) {
    int count = 0;
    Start(CountsInALoop(200000, count));
    EXPECT_EQ(count, 200000);
    EXPECT_EQ(scheduler.RunningCount(), 1u);
}

TEST_F(SequenceSchedulerTest, StoppingDestroysTheLocalsOfEveryNestedBody) {
    const SequenceId id = Start(Outer(trace, frame, destroyed));
    EXPECT_EQ(destroyed, 1);  // the body awaited without a wait is already over
    scheduler.Stop(id);
    // Inner waits for time or frames while Middle and Outer wait for Inner, so one Stop has to
    // release three frames: 1 + 3 = 4.
    EXPECT_EQ(destroyed, 4);
    FinishFrame();
    EXPECT_EQ(trace.back(), "inner starts 1");
}

TEST_F(SequenceSchedulerTest, SequencesOfADeadOwnerAreDroppedUnresumedAtTheNextPass) {
    for (const bool physicsPass : {false, true}) {
        SCOPED_TRACE(physicsPass ? "physics pass" : "frame pass");
        LifeToken dying;
        trace.clear();
        destroyed = 0;
        scheduler.Start(&dying, dying.Watch(), FrameSteps(trace, destroyed));
        dying.End();
        // Ending the token does not remove the sequence; it is counted until a pass notices.
        // Either kind of pass has to do so, even the physics pass, in which this NextFrame wait is
        // not due.
        EXPECT_EQ(scheduler.RunningCount(&dying), 1u);
        if (physicsPass) {
            scheduler.ResumeAfterPhysicsStep();
        } else {
            FinishFrame();
        }
        EXPECT_EQ(trace, Trace{"before"});
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(scheduler.RunningCount(), 0u);
    }

    // A default LifeWatch counts as an owner already gone. The body is not even begun: trace still
    // holds just the entry from the last loop round.
    const SequenceId late = scheduler.Start(nullptr, LifeWatch{}, FrameSteps(trace, destroyed));
    EXPECT_FALSE(late.IsValid());
    EXPECT_EQ(trace, Trace{"before"});
    EXPECT_EQ(sink.Texts(),
              std::vector<std::string>{"An unnamed sequence was not started: its owner is already destroyed"});
}

Sequence Throws(Trace& trace, int& destroyed, bool beforeFirstWait) {
    Guard guard{destroyed};
    if (!beforeFirstWait) co_await NextFrame{};
    throw std::runtime_error("door script has no door");
    trace.push_back("unreachable");
}

Sequence CatchesInner(Trace& trace, int& destroyed) {
    try {
        co_await Throws(trace, destroyed, false);
    } catch (const std::runtime_error& error) {
        trace.push_back(std::string("caught ") + error.what());
    }
    // C++ forbids co_await inside a catch handler, so the wait stands after it. It also puts the
    // second, uncaught failure one frame later, which lets the test check the state in between.
    co_await NextFrame{};
    co_await Throws(trace, destroyed, true);
}

TEST_F(SequenceSchedulerTest, ExceptionEndsItsSequenceAndIsLogged) {
    const SequenceId early = Start(Throws(trace, destroyed, true), "OpenDoor");
    const SequenceId late = Start(Throws(trace, destroyed, false));
    Start(Forever(destroyed));
    EXPECT_FALSE(scheduler.IsRunning(early));
    FinishFrame();
    FinishFrame();
    EXPECT_FALSE(scheduler.IsRunning(late));
    EXPECT_EQ(scheduler.RunningCount(), 1u);
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(trace.empty());
    // The first entry is logged inside Start, the second in the pass of frame 2. A sequence
    // without a name is reported by number, here the second one started.
    EXPECT_EQ(sink.Lines,
              (std::vector<LogLine>{
                  {LogLevel::Error, "Sequence 'OpenDoor' ended by an uncaught exception: door script has no door"},
                  {LogLevel::Error, "Unnamed sequence #2 ended by an uncaught exception: door script has no door"},
              }));
}

TEST_F(SequenceSchedulerTest, ExceptionOfAnAwaitedSequenceReachesTheAwaitingOne) {
    Start(CatchesInner(trace, destroyed), "Nested");
    FinishFrame();
    FinishFrame();
    EXPECT_EQ(trace, Trace{"caught door script has no door"});
    EXPECT_EQ(scheduler.RunningCount(), 1u);
    EXPECT_TRUE(sink.Lines.empty());
    FinishFrame();
    EXPECT_EQ(scheduler.RunningCount(), 0u);
    EXPECT_EQ(destroyed, 2);
    // The message carries the name of the started sequence, although the exception came out of a
    // body it awaited.
    EXPECT_EQ(sink.Texts(),
              std::vector<std::string>{"Sequence 'Nested' ended by an uncaught exception: door script has no door"});
}

// std::suspend_always suspends without telling the scheduler what to wait for, so no pass could
// pick this body up again.
Sequence AwaitsForeign() { co_await std::suspend_always{}; }

TEST_F(SequenceSchedulerTest, WaitNothingCanResumeEndsTheSequenceWithAnError) {
    const SequenceId id = Start(AwaitsForeign(), "Stuck");
    EXPECT_FALSE(scheduler.IsRunning(id));
    ASSERT_EQ(sink.Lines.size(), 1u);
    EXPECT_EQ(sink.Lines[0].Level, LogLevel::Error);
    EXPECT_EQ(sink.Lines[0].Text.rfind("Sequence 'Stuck' was ended: it awaited something other than", 0), 0u);
}

TEST_F(SequenceSchedulerTest, DestructorDestroysEveryRemainingFrame) {
    {
        SequenceScheduler local;
        local.Start(&owner, owner.Watch(), Forever(destroyed));
        local.Start(&owner, owner.Watch(), Outer(trace, frame, destroyed));
        EXPECT_EQ(destroyed, 1);
    }
    // One was counted before, for the body that ended at once. The destructor adds Forever, Inner,
    // Middle and Outer: 1 + 4 = 5.
    EXPECT_EQ(destroyed, 5);
}

}  // namespace
}  // namespace hush::engine
