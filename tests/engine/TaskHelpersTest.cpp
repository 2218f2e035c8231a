/*
 * Checks that ExceptionTaskHandler writes a task's failures to a DebugLog and stays silent for a
 * task that is running or has succeeded. Each test sets a TaskSource to the wanted state, passes
 * its task in and reads the lines from a memory sink.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/TaskHelpers.h"
#include "engine/DebugLog.h"

namespace hush::engine {
namespace {

TEST(ExceptionTaskHandler, LeavesRunningAndSucceededTasksAlone) {
    DebugLog log;
    MemoryLogSink lines;
    log.AddSink(lines);
    TaskSource<> running;
    TaskSource<> succeeded;
    succeeded.SetResult();

    Helpers::ExceptionTaskHandler(running.GetTask(), log);
    Helpers::ExceptionTaskHandler(succeeded.GetTask(), log);
    EXPECT_TRUE(lines.Lines.empty());

    // It looks once: a failure after the call is not logged.
    running.SetException(std::make_exception_ptr(std::runtime_error("later")));
    EXPECT_TRUE(lines.Lines.empty());
}

TEST(ExceptionTaskHandler, LogsEveryInnerExceptionOfAFlattenedFailureInOrder) {
    DebugLog log;
    MemoryLogSink lines;
    log.AddSink(lines);
    const auto nested = std::make_exception_ptr(engine::AggregateException(
        {std::make_exception_ptr(std::runtime_error("second")), std::make_exception_ptr(std::logic_error("third"))}));
    TaskSource<> faulted;
    // One failure is plain and one is an aggregate of two, so two entries go in and three lines
    // come out. The nested pair takes the place of its aggregate, after "first".
    faulted.SetExceptions({std::make_exception_ptr(std::runtime_error("first")), nested});

    Helpers::ExceptionTaskHandler(faulted.GetTask(), log);

    ASSERT_EQ(lines.Lines.size(), 3u);
    EXPECT_EQ(lines.Texts(), (std::vector<std::string>{"first", "second", "third"}));
    for (const auto& line : lines.Lines) EXPECT_EQ(line.Level, engine::LogLevel::Error);
}

}  // namespace
}  // namespace hush::engine
