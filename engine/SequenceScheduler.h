#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Handle.h"
#include "engine/Sequence.h"

namespace hush::engine {

class DebugLog;

// Names one started sequence. The default value names none; ids are never reused within a scheduler.
struct SequenceId {
    std::uint64_t Value = 0;
    [[nodiscard]] bool IsValid() const { return Value != 0; }
    friend bool operator==(const SequenceId&, const SequenceId&) = default;
};

// Runs timed sequences for the engine loop: starts them, resumes them at the loop's resume points and ends them
// with their owner. Main thread only.
//
// Frames are counted by resume passes: a wait that begins during a frame pass, or any time before it since the
// previous one (physics steps, Update), belongs to that pass's frame, so it first counts (or resumes in) the
// next pass. A wait that begins after the pass (LateUpdate, GUI, scene load) therefore belongs to the next frame.
//
// A sequence is never destroyed while any sequence body is executing: stopping marks it, and its frame (with its
// locals) is destroyed as soon as no body runs, at the latest when the current Start or resume pass returns.
class SequenceScheduler {
public:
    explicit SequenceScheduler(DebugLog* log = nullptr) : _log(log) {}
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;
    ~SequenceScheduler();

    // Runs the body up to its first wait before returning. A body that ends there (or throws) is not kept, and
    // its id already reads as not running. An owner that is already dead gets nothing run and an invalid id.
    SequenceId Start(const void* owner, LifeWatch ownerAlive, Sequence sequence, std::string name = {});

    void Stop(SequenceId id);
    // Every running sequence of this owner started with this name; unnamed ones never match.
    void StopByName(const void* owner, std::string_view name);
    // When the owner's object is deactivated or the owner is destroyed.
    void StopAll(const void* owner);

    // After each physics step, for NextPhysicsStep waits.
    void ResumeAfterPhysicsStep();
    // Once per frame, after every Update: NextFrame waits, and seconds waits fed with this frame's deltas.
    void ResumeAfterFrame(float scaledDt, float unscaledDt);

    [[nodiscard]] bool IsRunning(SequenceId id) const;
    [[nodiscard]] std::size_t RunningCount() const;
    [[nodiscard]] std::size_t RunningCount(const void* owner) const;

private:
    struct Record {
        SequenceId Id;
        const void* Owner = nullptr;
        LifeWatch OwnerAlive;
        std::string Name;
        Sequence::Frame Frame;        // the outermost body; null once destroyed
        std::uint64_t FirstPass = 0;  // first pass (of the wait's kind) that may count time or resume it
        float Elapsed = 0.f;          // seconds counted for a seconds wait
        bool Ended = false;           // finished, failed or stopped; the frame waits for Sweep
    };

    void RunUntilWait(std::size_t index);
    void MarkEnded(Record& record);
    void DropDeadOwners();
    // Destroys the frames of ended sequences and removes their records, if no body is executing.
    void Sweep();
    [[nodiscard]] const Record* Find(SequenceId id) const;

    DebugLog* _log;
    std::vector<Record> _records;
    std::uint64_t _lastId = 0;
    std::uint64_t _framePasses = 0;    // frame passes begun
    std::uint64_t _physicsPasses = 0;  // physics passes begun
    int _busy = 0;                     // nesting of Start, resume passes, Sweep and teardown
    bool _inFramePass = false;
    bool _hasEnded = false;
};

}  // namespace hush::engine
