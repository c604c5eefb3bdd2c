#include "analysis/ExtractJob.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tq
{
namespace
{

using namespace std::chrono_literals;

// Waits (bounded) until the flag is raised by the worker.
bool waitFor(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 5000 && !flag; ++i)
        std::this_thread::sleep_for(1ms);
    return flag;
}

TEST(ExtractJobConcurrency, RunsTasksAndListsTheirResults)
{
    ExtractJob job;
    std::atomic<bool> done { false };
    job.submit([&](const std::atomic<bool>&) {
        done = true;
        return std::string("notes");
    });
    ASSERT_TRUE(waitFor(done));
    std::vector<std::string> results;
    for (int i = 0; i < 5000 && results.empty(); ++i)
    {
        results = job.takeResults();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(results, std::vector<std::string> { "notes" });
}

// Destroying the engine while a task runs cancels that task before joining, so the join
// does not wait for a whole extraction; the pending task never starts.
TEST(ExtractJobConcurrency, DestructionCancelsTheRunningTaskBeforeJoining)
{
    std::atomic<bool> started { false };
    std::atomic<bool> sawCancel { false };
    std::atomic<bool> pendingRan { false };
    std::shared_ptr<ExtractJob::Task> pending;
    {
        ExtractJob job;
        job.submit([&](const std::atomic<bool>& cancel) {
            started = true;
            // A long extraction that stops as soon as it is cancelled.
            for (int i = 0; i < 600000 && !cancel; ++i)
                std::this_thread::sleep_for(1ms);
            sawCancel = cancel.load();
            return std::string("partial");
        });
        ASSERT_TRUE(waitFor(started));
        pending = job.submit([&](const std::atomic<bool>&) {
            pendingRan = true;
            return std::string();
        });
    }
    EXPECT_TRUE(sawCancel);
    EXPECT_FALSE(pendingRan);
    EXPECT_TRUE(pending->cancel);
}

}  // namespace
}  // namespace tq
