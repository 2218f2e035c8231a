/*
 * Exercises the path from a TaskSource, which completes a task once, to continuations that a
 * MainThreadQueue holds until it is drained. Completion may come from another thread, but the
 * callback runs on the thread that calls Drain. AggregateException, which carries a task's
 * failures, is checked for flattening.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "engine/Task.h"

namespace hush::engine {
namespace {

TEST(Task, CompletesOnceWithAValueOrItsFailures) {
    TaskSource<int> source;
    const Task<int> task = source.GetTask();
    EXPECT_EQ(task.Status(), TaskStatus::Running);
    EXPECT_FALSE(task.Exception().has_value());

    EXPECT_TRUE(source.SetResult(7));
    // The first completion wins. A later attempt returns false and changes neither the status nor
    // the stored 7.
    EXPECT_FALSE(source.SetException(std::make_exception_ptr(std::runtime_error("late"))));
    EXPECT_EQ(task.Status(), TaskStatus::Succeeded);
    EXPECT_EQ(task.Result(), 7);

    const Task<int> failed = Task<int>::FromException(std::make_exception_ptr(std::runtime_error("broken")));
    EXPECT_TRUE(failed.IsFaulted());
    ASSERT_TRUE(failed.Exception().has_value());
    EXPECT_EQ(DescribeException(failed.Exception()->InnerExceptions().at(0)), "broken");
    // Result rethrows the failure wrapped in an AggregateException, so a handler for the original
    // runtime_error would not catch it.
    EXPECT_THROW((void)failed.Result(), AggregateException);
}

TEST(Task, MainThreadContinuationRunsAtTheNextDrainEvenWhenAlreadyComplete) {
    MainThreadQueue mainThread;
    TaskSource<> done;
    done.SetResult();
    int runs = 0;
    done.GetTask().ContinueWithOnMainThread(mainThread, [&](const Task<>& task) {
        EXPECT_EQ(task.Status(), TaskStatus::Succeeded);
        ++runs;
    });
    EXPECT_EQ(runs, 0) << "never inside the call";
    mainThread.Drain();
    EXPECT_EQ(runs, 1);
}

TEST(Task, CompletionFromAnotherThreadIsHandedToTheMainThread) {
    MainThreadQueue mainThread;
    TaskSource<int> source;
    std::thread::id ranOn;
    int seen = 0;
    source.GetTask().ContinueWithOnMainThread(mainThread, [&](const Task<int>& task) {
        ranOn = std::this_thread::get_id();
        seen = task.Result();
    });
    std::thread worker([&] { source.SetResult(42); });
    // Joining first makes sure the task is complete before seen is read. A 0 then shows that
    // completing it on the worker did not run the callback there.
    worker.join();
    EXPECT_EQ(seen, 0);
    mainThread.Drain();
    EXPECT_EQ(seen, 42);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(AggregateException, FlattenLiftsNestedFailuresInOrder) {
    const AggregateException outer({std::make_exception_ptr(std::runtime_error("a")),
                                    std::make_exception_ptr(AggregateException(
                                        {std::make_exception_ptr(std::runtime_error("b")),
                                         std::make_exception_ptr(AggregateException(
                                             {std::make_exception_ptr(std::runtime_error("c"))}))}))});
    // Flattening goes depth first: "b" sits one aggregate down and "c" two, and each comes out
    // where its aggregate stood, giving a, b, c.
    const AggregateException flat = outer.Flatten();
    ASSERT_EQ(flat.InnerExceptions().size(), 3u);
    EXPECT_EQ(DescribeException(flat.InnerExceptions()[0]), "a");
    EXPECT_EQ(DescribeException(flat.InnerExceptions()[1]), "b");
    EXPECT_EQ(DescribeException(flat.InnerExceptions()[2]), "c");
}

}  // namespace
}  // namespace hush::engine
