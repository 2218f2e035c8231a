#pragma once

#include <cassert>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/MainThreadQueue.h"

namespace hush::engine {

enum class TaskStatus { Running, Succeeded, Faulted };

// The failures of a faulted task. An inner exception may itself be an AggregateException (a task that failed
// because a task it waited for failed); Flatten lifts those inner lists into one.
class AggregateException : public std::exception {
public:
    explicit AggregateException(std::vector<std::exception_ptr> inner) : _inner(std::move(inner)) {}

    [[nodiscard]] const char* what() const noexcept override { return "One or more errors occurred."; }
    [[nodiscard]] const std::vector<std::exception_ptr>& InnerExceptions() const { return _inner; }

    [[nodiscard]] AggregateException Flatten() const {
        std::vector<std::exception_ptr> flat;
        AppendFlat(_inner, flat);
        return AggregateException(std::move(flat));
    }

private:
    static void AppendFlat(const std::vector<std::exception_ptr>& from, std::vector<std::exception_ptr>& to) {
        for (const std::exception_ptr& each : from) {
            try {
                std::rethrow_exception(each);
            } catch (const AggregateException& nested) {
                AppendFlat(nested._inner, to);
            } catch (...) {
                to.push_back(each);
            }
        }
    }

    std::vector<std::exception_ptr> _inner;
};

// The text of an exception for the log: what() of a std::exception, a fixed text for anything else.
[[nodiscard]] inline std::string DescribeException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& known) {
        return known.what();
    } catch (...) {
        return "unknown exception";
    }
}

template <class T>
class TaskSource;

namespace detail {

template <class T>
struct TaskResult {
    std::optional<T> Value;
};
template <>
struct TaskResult<void> {};

template <class T>
struct TaskState {
    mutable std::mutex Mutex;
    TaskStatus Status = TaskStatus::Running;
    TaskResult<T> Result;
    std::vector<std::exception_ptr> Errors;
    std::vector<std::function<void()>> Continuations;

    // Runs the continuations outside the lock, on the completing thread.
    void Complete(std::unique_lock<std::mutex> lock) {
        std::vector<std::function<void()>> continuations = std::move(Continuations);
        Continuations.clear();
        lock.unlock();
        for (auto& continuation : continuations) continuation();
    }
};

}  // namespace detail

// The handle of an asynchronous operation: running, succeeded (with a value unless T is void) or faulted with its
// inner exceptions. Copies share one state. Completion may come from any thread; continuations that touch the
// game go through ContinueWithOnMainThread.
template <class T = void>
class Task {
public:
    [[nodiscard]] TaskStatus Status() const {
        const std::lock_guard lock(_state->Mutex);
        return _state->Status;
    }
    [[nodiscard]] bool IsCompleted() const { return Status() != TaskStatus::Running; }
    [[nodiscard]] bool IsFaulted() const { return Status() == TaskStatus::Faulted; }

    // The failures while faulted; empty while running or after success.
    [[nodiscard]] std::optional<AggregateException> Exception() const {
        const std::lock_guard lock(_state->Mutex);
        if (_state->Status != TaskStatus::Faulted) return std::nullopt;
        return AggregateException(_state->Errors);
    }

    // The value of a succeeded task; a faulted one throws its AggregateException. Must not be called while running.
    template <class U = T>
        requires(!std::is_void_v<U>)
    [[nodiscard]] const U& Result() const {
        const std::lock_guard lock(_state->Mutex);
        assert(_state->Status != TaskStatus::Running);
        if (_state->Status == TaskStatus::Faulted) throw AggregateException(_state->Errors);
        return *_state->Result.Value;
    }

    // Calls `continuation(task)` once the task has completed: at once on this thread if it already has, else on
    // the completing thread.
    void ContinueWith(std::function<void(const Task&)> continuation) const {
        std::unique_lock lock(_state->Mutex);
        if (_state->Status == TaskStatus::Running) {
            // Weak: a task that never completes must not keep itself alive through its own continuation.
            // Completion runs on a live state, so the lock always succeeds then.
            _state->Continuations.push_back(
                [continuation = std::move(continuation), state = std::weak_ptr(_state)] {
                    continuation(Task(state.lock()));
                });
            return;
        }
        lock.unlock();
        continuation(*this);
    }

    // Posts `continuation(task)` to the main-thread queue once the task has completed, so it always runs on the
    // main thread in a later turn of the loop, never inside the call.
    void ContinueWithOnMainThread(MainThreadQueue& mainThread, std::function<void(const Task&)> continuation) const {
        ContinueWith([&mainThread, continuation = std::move(continuation)](const Task& done) {
            mainThread.Post([continuation, done] { continuation(done); });
        });
    }

    [[nodiscard]] static Task FromException(std::exception_ptr error) {
        TaskSource<T> source;
        source.SetException(std::move(error));
        return source.GetTask();
    }

private:
    friend class TaskSource<T>;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : _state(std::move(state)) {}

    std::shared_ptr<detail::TaskState<T>> _state;
};

// The producer side of a Task. Only the first completion counts; later ones return false.
template <class T = void>
class TaskSource {
public:
    TaskSource() : _state(std::make_shared<detail::TaskState<T>>()) {}

    [[nodiscard]] Task<T> GetTask() const { return Task<T>(_state); }

    template <class U = T>
        requires(!std::is_void_v<U>)
    bool SetResult(U value) {
        std::unique_lock lock(_state->Mutex);
        if (_state->Status != TaskStatus::Running) return false;
        _state->Result.Value.emplace(std::move(value));
        _state->Status = TaskStatus::Succeeded;
        _state->Complete(std::move(lock));
        return true;
    }

    template <class U = T>
        requires std::is_void_v<U>
    bool SetResult() {
        std::unique_lock lock(_state->Mutex);
        if (_state->Status != TaskStatus::Running) return false;
        _state->Status = TaskStatus::Succeeded;
        _state->Complete(std::move(lock));
        return true;
    }

    bool SetException(std::exception_ptr error) { return SetExceptions({std::move(error)}); }

    bool SetExceptions(std::vector<std::exception_ptr> errors) {
        assert(!errors.empty());
        std::unique_lock lock(_state->Mutex);
        if (_state->Status != TaskStatus::Running) return false;
        _state->Errors = std::move(errors);
        _state->Status = TaskStatus::Faulted;
        _state->Complete(std::move(lock));
        return true;
    }

private:
    std::shared_ptr<detail::TaskState<T>> _state;
};

}  // namespace hush::engine
