#pragma once

#include "engine/DebugLog.h"
#include "engine/Task.h"

namespace hush::engine {

struct Helpers {
    // Writes each inner exception of a task that has already failed to the log as an error line. A task still
    // running or already succeeded is left alone: this looks once and does not wait.
    template <class T>
    static void ExceptionTaskHandler(const Task<T>& task, DebugLog& log) {
        const auto failure = task.Exception();
        if (!failure) return;
        const AggregateException flat = failure->Flatten();
        for (const std::exception_ptr& inner : flat.InnerExceptions()) {
            log.LogError(DescribeException(inner));
        }
    }
};

}  // namespace hush::engine
