/*
 * Keeps every started coroutine as a record in one vector and resumes it when the wait noted in
 * its outermost promise falls due. Start and both resume passes run bodies through RunUntilWait,
 * which also sets the first pass allowed to serve the next wait. Ending a sequence only flags its
 * record; Sweep destroys the frames and erases the records, and does nothing while _busy is above
 * zero. So indexes into the vector hold during a pass, though references may not, because a
 * running body can start more sequences.
 */
#include "engine/SequenceScheduler.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <utility>

#include "engine/DebugLog.h"

namespace hush::engine {

namespace {

// A refused start has no id yet, so it reads "An unnamed sequence"; an unnamed one with id 7 reads
// "Unnamed sequence #7".
std::string Describe(std::string_view name, SequenceId id) {
    if (name.empty()) return id.IsValid() ? "Unnamed sequence #" + std::to_string(id.Value) : "An unnamed sequence";
    return "Sequence '" + std::string(name) + "'";
}

// The error must not be null, since rethrow_exception requires a real exception; RunUntilWait
// tests it first.
std::string ExceptionText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

}  // namespace

SequenceScheduler::~SequenceScheduler() {
    // Locals' destructors may still call in; everything they stop or start is torn down here as well.
    ++_busy;
    for (bool destroyed = true; destroyed;) {
        destroyed = false;
        // The size is read anew at each step because a local's destructor may start a sequence and
        // append a record.
        for (std::size_t i = 0; i < _records.size(); ++i) {
            if (!_records[i].Frame) continue;
            // The handle is emptied before the destroy, so code called from the destructors cannot
            // lead to the same frame being destroyed twice.
            std::exchange(_records[i].Frame, {}).destroy();
            destroyed = true;
        }
    }
}

SequenceId SequenceScheduler::Start(const void* owner, LifeWatch ownerAlive, Sequence sequence, std::string name) {
    if (sequence.IsEmpty()) return {};
    // On this path the parameter still owns the frame and destroys it on return, without the body
    // having run.
    if (ownerAlive.expired()) {
        if (_log) _log->LogWarning(Describe(name, {}) + " was not started: its owner is already destroyed");
        return {};
    }
    // Incrementing first makes 1 the first id, which leaves 0 to mean no sequence.
    const SequenceId id{++_lastId};
    // The record goes in before Release: if growing the vector throws, the sequence still owns its
    // frame.
    _records.push_back(Record{id, owner, std::move(ownerAlive), std::move(name), {}});
    const Sequence::Frame frame = sequence.Release();
    _records.back().Frame = frame;
    // RunUntilWait resumes through Innermost, which is null in a new promise.
    frame.promise().Progress().Innermost = frame;
    RunUntilWait(_records.size() - 1);
    // Has no effect when a sequence body made this call; the outermost Start or pass sweeps later.
    Sweep();
    return id;
}

void SequenceScheduler::Stop(SequenceId id) {
    if (const Record* found = Find(id); found && !found->Ended) {
        MarkEnded(_records[static_cast<std::size_t>(found - _records.data())]);
        Sweep();
    }
}

void SequenceScheduler::StopByName(const void* owner, std::string_view name) {
    // Unnamed records hold an empty name, so without this test an empty argument would stop them
    // all.
    if (name.empty()) return;
    for (Record& record : _records) {
        if (!record.Ended && record.Owner == owner && record.Name == name) MarkEnded(record);
    }
    Sweep();
}

void SequenceScheduler::StopAll(const void* owner) {
    for (Record& record : _records) {
        if (!record.Ended && record.Owner == owner) MarkEnded(record);
    }
    Sweep();
}

void SequenceScheduler::ResumeAfterPhysicsStep() {
    assert(_busy == 0 && "resume passes belong to the engine loop, not to a sequence body");
    if (_busy != 0) return;
    ++_busy;
    ++_physicsPasses;
    // Done ahead of the walk so that no body is resumed whose owner died since an earlier pass.
    DropDeadOwners();
    // Sequences started during the pass are appended beyond this count and wait for a later pass anyway.
    const std::size_t count = _records.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Record& record = _records[i];
        // A body resumed in pass 4 that waits for a physics step again gets FirstPass 5, so it is
        // not run twice in pass 4.
        if (record.Ended || record.FirstPass > _physicsPasses) continue;
        if (record.Frame.promise().Progress().Wait == SequenceWait::NextPhysicsStep) RunUntilWait(i);
    }
    --_busy;
    Sweep();
}

void SequenceScheduler::ResumeAfterFrame(float scaledDt, float unscaledDt) {
    assert(_busy == 0 && "resume passes belong to the engine loop, not to a sequence body");
    if (_busy != 0) return;
    ++_busy;
    ++_framePasses;
    _inFramePass = true;
    DropDeadOwners();
    const std::size_t count = _records.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Not to be used after RunUntilWait, which may grow the vector and leave this reference
        // dangling.
        Record& record = _records[i];
        if (record.Ended || record.FirstPass > _framePasses) continue;
        const SequenceProgress& progress = record.Frame.promise().Progress();
        bool due = false;
        // Seconds are summed in float, as game time is, so that 0.1 s steps reach 0.3 s in three frames.
        switch (progress.Wait) {
            case SequenceWait::NextFrame:
                due = true;
                break;
            case SequenceWait::ScaledSeconds:
                record.Elapsed += scaledDt;
                // A wait of 0.25 s with 0.1 s frames is due in the third counted frame, at about
                // 0.3. The surplus is dropped, as the next wait counts from 0.
                due = record.Elapsed >= progress.Seconds;
                break;
            case SequenceWait::RealtimeSeconds:
                record.Elapsed += unscaledDt;
                due = record.Elapsed >= progress.Seconds;
                break;
            case SequenceWait::NextPhysicsStep:
            case SequenceWait::None:
                break;
        }
        if (due) RunUntilWait(i);
    }
    _inFramePass = false;
    --_busy;
    Sweep();
}

bool SequenceScheduler::IsRunning(SequenceId id) const {
    const Record* found = Find(id);
    return found && !found->Ended;
}

std::size_t SequenceScheduler::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(_records.begin(), _records.end(), [](const Record& record) { return !record.Ended; }));
}

std::size_t SequenceScheduler::RunningCount(const void* owner) const {
    return static_cast<std::size_t>(std::count_if(_records.begin(), _records.end(), [owner](const Record& record) {
        return !record.Ended && record.Owner == owner;
    }));
}

void SequenceScheduler::RunUntilWait(std::size_t index) {
    // The progress lives in the outermost frame, which stays put while the record vector may grow.
    SequenceProgress& progress = _records[index].Frame.promise().Progress();
    // Cleared so that a None found after the resume means the body suspended on something that set
    // no wait.
    progress.Wait = SequenceWait::None;
    // Holds off Sweep, which could otherwise destroy the frame that is executing if the body stops
    // itself.
    ++_busy;
    progress.Innermost.resume();
    --_busy;

    // Looked up only after the resume, since the body may have started sequences and moved the
    // records.
    Record& record = _records[index];
    if (progress.Finished) {
        if (const std::exception_ptr& error = record.Frame.promise().Error(); error && _log) {
            _log->LogError(Describe(record.Name, record.Id) +
                           " ended by an uncaught exception: " + ExceptionText(error));
        }
        MarkEnded(record);
        return;
    }
    // The body, or something it called, stopped this sequence while it ran; the flag is set
    // already and Sweep does the rest.
    if (record.Ended) return;
    record.Elapsed = 0.f;
    switch (progress.Wait) {
        case SequenceWait::NextPhysicsStep:
            record.FirstPass = _physicsPasses + 1;
            break;
        case SequenceWait::NextFrame:
        case SequenceWait::ScaledSeconds:
        case SequenceWait::RealtimeSeconds:
            // With _framePasses at 5, a wait begun inside pass 5 is first served in pass 6. One
            // begun outside a pass belongs to the frame of the coming pass 6, so it is first
            // served in pass 7.
            record.FirstPass = _framePasses + (_inFramePass ? 1 : 2);
            break;
        case SequenceWait::None:
            if (_log) {
                _log->LogError(Describe(record.Name, record.Id) +
                               " was ended: it awaited something other than NextFrame, NextPhysicsStep, "
                               "WaitForSeconds, WaitForSecondsRealtime or a Sequence, so nothing would resume it");
            }
            MarkEnded(record);
            break;
    }
}

// Destroys nothing and leaves the vector alone, so callers may use it while iterating over the
// records.
void SequenceScheduler::MarkEnded(Record& record) {
    record.Ended = true;
    _hasEnded = true;
}

void SequenceScheduler::DropDeadOwners() {
    for (Record& record : _records) {
        if (!record.Ended && record.OwnerAlive.expired()) MarkEnded(record);
    }
}

void SequenceScheduler::Sweep() {
    if (_busy != 0 || !_hasEnded) return;
    // Makes a Sweep called from a local's destructor return at once, leaving the work to this
    // loop.
    ++_busy;
    // Destroying a frame runs its locals' destructors, which may stop (or start) other sequences: repeat until
    // a walk ends nothing new. Only then compact, which moves records without running any game code.
    while (_hasEnded) {
        // Cleared before the walk, so a sequence ended by a destructor sets it again and brings
        // another round.
        _hasEnded = false;
        for (std::size_t i = 0; i < _records.size(); ++i) {
            if (_records[i].Ended && _records[i].Frame) std::exchange(_records[i].Frame, {}).destroy();
        }
    }
    // Each flagged record has lost its frame by now, so erasing it leaks nothing.
    std::erase_if(_records, [](const Record& record) { return record.Ended; });
    --_busy;
}

const SequenceScheduler::Record* SequenceScheduler::Find(SequenceId id) const {
    // Records stay in start order, and ids only grow.
    const auto found =
        std::lower_bound(_records.begin(), _records.end(), id.Value,
                         [](const Record& record, std::uint64_t value) { return record.Id.Value < value; });
    // The search gives the first id not below the one asked for: with 3, 5 and 8 stored, asking
    // for 6 lands on 8, and the comparison turns that into null.
    return found != _records.end() && found->Id == id ? &*found : nullptr;
}

}  // namespace hush::engine
