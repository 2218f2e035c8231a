#include "engine/Sequence.h"

#include <utility>

namespace hush::engine {

namespace {

void Suspend(Sequence::Frame frame, SequenceWait wait, float seconds) {
    SequenceProgress& progress = frame.promise().Progress();
    progress.Wait = wait;
    progress.Seconds = seconds;
}

}  // namespace

Sequence Sequence::promise_type::get_return_object() noexcept { return Sequence(Frame::from_promise(*this)); }

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> self) const noexcept {
    promise_type& promise = self.promise();
    SequenceProgress& progress = promise.Progress();
    if (promise._continuation) {
        // Ended within its first run: the awaiting body's co_await carries on from there.
        if (promise._runningInAwait) return std::noop_coroutine();
        // Ended in a later resume: the awaiting body goes on in that same resume. This frame stays until the
        // awaiting body's co_await expression ends and destroys its Sequence.
        progress.Innermost = promise._continuation;
        return promise._continuation;
    }
    progress.Wait = SequenceWait::None;
    progress.Finished = true;
    return std::noop_coroutine();
}

Sequence::Sequence(Sequence&& other) noexcept : _frame(std::exchange(other._frame, {})) {}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (_frame) _frame.destroy();
        _frame = std::exchange(other._frame, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (_frame) _frame.destroy();
}

Sequence::Frame Sequence::Release() noexcept { return std::exchange(_frame, {}); }

bool Sequence::NestedAwaiter::await_suspend(Frame outer) const noexcept {
    // The first run is an ordinary call rather than a symmetric transfer, so a loop of awaited bodies that end
    // without waiting does not grow the stack in builds that do not turn transfers into tail calls.
    promise_type& inner = Inner.promise();
    inner._continuation = outer;
    inner._progress = &outer.promise().Progress();
    inner._progress->Innermost = Inner;
    inner._runningInAwait = true;
    Inner.resume();
    inner._runningInAwait = false;
    if (!Inner.done()) return true;
    inner._progress->Innermost = outer;
    return false;
}

void Sequence::NestedAwaiter::await_resume() const {
    if (Inner && Inner.promise()._error) std::rethrow_exception(Inner.promise()._error);
}

void NextFrame::await_suspend(Sequence::Frame frame) const noexcept { Suspend(frame, SequenceWait::NextFrame, 0.f); }

void NextPhysicsStep::await_suspend(Sequence::Frame frame) const noexcept {
    Suspend(frame, SequenceWait::NextPhysicsStep, 0.f);
}

void WaitForSeconds::await_suspend(Sequence::Frame frame) const noexcept {
    Suspend(frame, SequenceWait::ScaledSeconds, Seconds);
}

void WaitForSecondsRealtime::await_suspend(Sequence::Frame frame) const noexcept {
    Suspend(frame, SequenceWait::RealtimeSeconds, Seconds);
}

}  // namespace hush::engine
