#pragma once

#include <coroutine>
#include <exception>

namespace hush::engine {

// What a suspended sequence is waiting for. Written by the awaitables below, read by SequenceScheduler.
enum class SequenceWait { None, NextFrame, NextPhysicsStep, ScaledSeconds, RealtimeSeconds };

// Shared by every body of one started sequence (the outer one and any it awaits), so the scheduler only ever
// looks at the outermost frame to learn where to resume and what the innermost body waits for.
struct SequenceProgress {
    SequenceWait Wait = SequenceWait::None;
    float Seconds = 0.f;
    std::coroutine_handle<> Innermost;  // the body to resume: the deepest one currently suspended
    bool Finished = false;              // the outermost body returned or threw
};

// Return type of a timed-sequence coroutine. Move-only; owns its frame until handed to SequenceScheduler::Start
// or awaited by another sequence. The body does not run on creation: the scheduler (or the awaiting sequence)
// runs it up to its first wait.
class Sequence {
public:
    class promise_type {
    public:
        promise_type() = default;
        promise_type(const promise_type&) = delete;
        promise_type& operator=(const promise_type&) = delete;

        Sequence get_return_object() noexcept;
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Hands control back to the awaiting body, or to the scheduler once the outermost body is done.
        struct FinalAwaiter {
            [[nodiscard]] bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) const noexcept;
            void await_resume() const noexcept {}
        };

        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { _error = std::current_exception(); }

        [[nodiscard]] SequenceProgress& Progress() const { return *_progress; }
        [[nodiscard]] const std::exception_ptr& Error() const { return _error; }

    private:
        friend class Sequence;

        SequenceProgress _ownProgress;
        SequenceProgress* _progress = &_ownProgress;  // the outermost body's, once this one is awaited
        std::coroutine_handle<> _continuation;        // the awaiting body; null for the outermost
        std::exception_ptr _error;
        bool _runningInAwait = false;  // first run, called from the awaiting body's co_await
    };

    using Frame = std::coroutine_handle<promise_type>;

    Sequence() = default;
    Sequence(Sequence&& other) noexcept;
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    [[nodiscard]] bool IsEmpty() const { return !_frame; }

    // Hands the frame to a new owner, who must destroy it; this object reads as empty afterwards.
    [[nodiscard]] Frame Release() noexcept;

    // Runs this body inside the awaiting one; the awaiting one continues when it returns, and an exception
    // it throws is rethrown at the co_await.
    struct NestedAwaiter {
        Frame Inner;  // owned by the awaited Sequence, which outlives the co_await expression
        [[nodiscard]] bool await_ready() const noexcept { return !Inner || Inner.done(); }
        bool await_suspend(Frame outer) const noexcept;
        void await_resume() const;
    };

    NestedAwaiter operator co_await() const noexcept { return {_frame}; }

private:
    explicit Sequence(Frame frame) : _frame(frame) {}

    Frame _frame;
};

// Resumes in the next frame, after every Update and before LateUpdate.
struct NextFrame {
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Frame frame) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes right after the next physics step.
struct NextPhysicsStep {
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Frame frame) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes in the first frame by which Seconds of game (scaled) time have passed, counted from the end of the
// current frame. Never resumes while the time scale is 0 (unless Seconds <= 0).
struct WaitForSeconds {
    float Seconds = 0.f;
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Frame frame) const noexcept;
    void await_resume() const noexcept {}
};

// As WaitForSeconds, in unscaled time: runs on while the game is paused with a time scale of 0.
struct WaitForSecondsRealtime {
    float Seconds = 0.f;
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Frame frame) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace hush::engine
