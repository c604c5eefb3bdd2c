// The extraction worker with analyses held by the test: supersede and cancel order, the result
// cache, delivery, destruction with running and pending tasks, and the module-wide limit of two
// running analyses.

#include "analysis/ExtractJob.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace tq
{
namespace
{

using namespace std::chrono_literals;

bool waitFor (const std::function<bool()>& done)
{
    for (int i = 0; i < 10000 && ! done(); ++i)
        std::this_thread::sleep_for (1ms);
    return done();
}

// An analysis the test holds: it reports that it started and runs until released, or until
// cancelled while it honours its cancel flag.
struct HeldAnalysis
{
    std::atomic<int> started { 0 }, inside { 0 }, mostInside { 0 };
    std::atomic<bool> release { false }, honourCancel { true }, sawCancel { false };
    std::atomic<std::atomic<bool>*> lastCancel { nullptr };
    std::int32_t status = ExtractStatus::notesFound;

    ExtractJob::Analysis make()
    {
        return [this] (const ExtractRequest& q, const std::atomic<bool>& cancel) {
            lastCancel = const_cast<std::atomic<bool>*> (&cancel);
            ++started;
            const int now = ++inside;
            for (int seen = mostInside.load(); now > seen && ! mostInside.compare_exchange_weak (seen, now);)
            {
            }
            while (! release && ! (honourCancel && cancel))
                std::this_thread::sleep_for (1ms);
            sawCancel = sawCancel || cancel;
            --inside;
            auto r = ExtractJob::makeResult (q);
            r.status = cancel ? ExtractStatus::cancelled : status;
            if (r.status == ExtractStatus::notesFound)
                r.notes.resize (3);
            return r;
        };
    }
};

// Results in the order their callbacks ran.
struct Inbox
{
    std::mutex mutex;
    std::vector<ExtractionResultPtr> results;

    ExtractJob::Callback callback()
    {
        return [this] (ExtractionResultPtr r) {
            std::lock_guard<std::mutex> lock (mutex);
            results.push_back (std::move (r));
        };
    }
    size_t size()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return results.size();
    }
    ExtractionResultPtr at (size_t i)
    {
        std::lock_guard<std::mutex> lock (mutex);
        return results.at (i);
    }
};

ExtractRequest requestOf (std::int64_t start)
{
    ExtractRequest q;
    q.layerId = 3;
    q.startSample = start;
    q.sampleCount = 100;
    return q;
}

TEST (ExtractJobConcurrency, RunsATaskAndDeliversItsResult)
{
    HeldAnalysis held;
    held.release = true;
    ExtractJob job (held.make());
    job.setContext (7);
    Inbox inbox;
    const auto id = job.submit (requestOf (0), inbox.callback());
    ASSERT_TRUE (waitFor ([&] { return inbox.size() == 1; }));
    const auto r = inbox.at (0);
    EXPECT_EQ (r->status, ExtractStatus::notesFound);
    EXPECT_EQ (r->jobId, id);
    EXPECT_EQ (r->context, 7u);
    EXPECT_EQ (r->layerId, 3);
}

// Two quick submissions while a task runs: the running one is cancelled and answered as
// superseded, the first of the two is answered as superseded before the second submit
// returns, and only the second runs.
TEST (ExtractJobConcurrency, NewerSubmissionsSupersedeRunningAndPendingTasks)
{
    HeldAnalysis held;
    held.honourCancel = false;  // the running task lasts until released
    ExtractJob job (held.make());
    Inbox a, b, c;
    const auto idA = job.submit (requestOf (0), a.callback());
    ASSERT_TRUE (waitFor ([&] { return held.started == 1; }));
    const auto idB = job.submit (requestOf (10), b.callback());
    EXPECT_EQ (b.size(), 0u);
    const auto idC = job.submit (requestOf (20), c.callback());
    ASSERT_EQ (b.size(), 1u);  // delivered before submit returned
    EXPECT_EQ (b.at (0)->status, ExtractStatus::superseded);
    EXPECT_EQ (b.at (0)->jobId, idB);

    held.release = true;
    ASSERT_TRUE (waitFor ([&] { return a.size() == 1; }));
    EXPECT_TRUE (held.sawCancel);
    EXPECT_EQ (a.at (0)->status, ExtractStatus::superseded);
    EXPECT_EQ (a.at (0)->jobId, idA);
    ASSERT_TRUE (waitFor ([&] { return c.size() == 1; }));
    EXPECT_EQ (c.at (0)->status, ExtractStatus::notesFound);
    EXPECT_EQ (c.at (0)->jobId, idC);
    EXPECT_EQ (held.started.load(), 2);
    EXPECT_LT (idA, idB);
    EXPECT_LT (idB, idC);
}

TEST (ExtractJobConcurrency, EqualRequestsWithNotesAreAnsweredFromTheCache)
{
    HeldAnalysis held;
    held.release = true;
    ExtractJob job (held.make());
    Inbox first, second;
    job.submit (requestOf (0), first.callback());
    ASSERT_TRUE (waitFor ([&] { return first.size() == 1; }));
    job.setContext (9);
    const auto id = job.submit (requestOf (0), second.callback());
    ASSERT_EQ (second.size(), 1u);  // answered at once
    EXPECT_EQ (second.at (0)->jobId, id);
    EXPECT_EQ (second.at (0)->context, 9u);
    EXPECT_EQ (second.at (0)->notes.size(), 3u);
    EXPECT_EQ (held.started.load(), 1);
    EXPECT_GT (job.cachedBytes(), 200u);

    // A request that found no notes runs again.
    held.status = ExtractStatus::noNotes;
    Inbox third, fourth;
    job.submit (requestOf (50), third.callback());
    ASSERT_TRUE (waitFor ([&] { return third.size() == 1; }));
    job.submit (requestOf (50), fourth.callback());
    ASSERT_TRUE (waitFor ([&] { return fourth.size() == 1; }));
    EXPECT_EQ (held.started.load(), 3);
    EXPECT_EQ (fourth.at (0)->status, ExtractStatus::noNotes);
}

TEST (ExtractJobConcurrency, CancelAllAnswersThePendingTaskAndCancelsTheRunningOne)
{
    {
        HeldAnalysis held;
        ExtractJob job (held.make());
        job.cancelAll();  // nothing pending or running: nothing happens
        Inbox running;
        job.submit (requestOf (0), running.callback());
        ASSERT_TRUE (waitFor ([&] { return held.started == 1; }));
        job.cancelAll();
        ASSERT_TRUE (waitFor ([&] { return running.size() == 1; }));
        EXPECT_EQ (running.at (0)->status, ExtractStatus::cancelled);
    }
    {
        HeldAnalysis held;
        held.honourCancel = false;
        ExtractJob job (held.make());
        Inbox running, waiting;
        job.submit (requestOf (0), running.callback());
        ASSERT_TRUE (waitFor ([&] { return held.started == 1; }));
        job.submit (requestOf (200), waiting.callback());
        job.cancelAll();
        ASSERT_EQ (waiting.size(), 1u);  // answered before cancelAll returned
        EXPECT_EQ (waiting.at (0)->status, ExtractStatus::cancelled);
        held.release = true;
        ASSERT_TRUE (waitFor ([&] { return running.size() == 1; }));
        EXPECT_EQ (running.at (0)->status, ExtractStatus::superseded);
        EXPECT_EQ (held.started.load(), 1);
    }
}

TEST (ExtractJobConcurrency, ExceptionsBecomeFailures)
{
    struct Case
    {
        std::function<void()> thrower;
        const char* message;
    };
    const Case cases[] = {
        { [] { throw std::runtime_error ("out of paper"); }, "analysis failed: out of paper" },
        { [] { throw 42; }, "analysis failed (unknown exception)" },
    };
    for (const auto& c : cases)
    {
        ExtractJob job ([&c] (const ExtractRequest&, const std::atomic<bool>&) -> ExtractionResult {
            c.thrower();
            return {};
        });
        Inbox inbox;
        job.submit (requestOf (0), inbox.callback());
        ASSERT_TRUE (waitFor ([&] { return inbox.size() == 1; }));
        EXPECT_EQ (inbox.at (0)->status, ExtractStatus::failed);
        EXPECT_EQ (inbox.at (0)->message, c.message);
        EXPECT_EQ (job.cachedEntries(), 0u);
    }
    EXPECT_EQ (ExtractJob::runningAnalyses(), 0);
}

// Destroying the job while a task runs cancels it before joining; the pending task never
// starts and gets no call; the running one still reports.
TEST (ExtractJobConcurrency, DestructionCancelsTheRunningTaskAndDropsThePendingOne)
{
    HeldAnalysis held;
    held.honourCancel = false;
    Inbox running, pending;
    {
        ExtractJob job (held.make());
        job.submit (requestOf (0), running.callback());
        ASSERT_TRUE (waitFor ([&] { return held.started == 1; }));
        job.submit (requestOf (10), pending.callback());  // cancels the first, waits behind it
        // Let the running task end only on the destructor's cancel.
        *held.lastCancel.load() = false;
        held.honourCancel = true;
    }
    EXPECT_TRUE (held.sawCancel);
    EXPECT_EQ (running.size(), 1u);
    EXPECT_EQ (pending.size(), 0u);
    EXPECT_EQ (held.started.load(), 1);
    EXPECT_EQ (ExtractJob::runningAnalyses(), 0);
}

TEST (ExtractJobConcurrency, AtMostTwoAnalysesRunAcrossJobs)
{
    HeldAnalysis held;
    Inbox x, y, z;
    {
        ExtractJob one (held.make()), two (held.make()), three (held.make());
        one.submit (requestOf (0), x.callback());
        two.submit (requestOf (0), y.callback());
        three.submit (requestOf (0), z.callback());
        ASSERT_TRUE (waitFor ([&] { return held.started == 2; }));
        std::this_thread::sleep_for (30ms);
        EXPECT_EQ (held.started.load(), 2);
        EXPECT_EQ (ExtractJob::runningAnalyses(), 2);
        held.release = true;
        ASSERT_TRUE (waitFor ([&] { return x.size() + y.size() + z.size() == 3; }));
    }
    EXPECT_EQ (held.mostInside.load(), 2);
    EXPECT_EQ (held.started.load(), 3);
    EXPECT_EQ (ExtractJob::runningAnalyses(), 0);
}

// With a message manager, results reach the callbacks on the message thread in posted order.
TEST (ExtractJobConcurrency, DeliversOnTheMessageThreadInOrder)
{
    auto* mm = juce::MessageManager::getInstance();
    HeldAnalysis held;
    held.honourCancel = false;
    std::vector<std::uint64_t> order;
    bool offThread = false;
    {
        ExtractJob job (held.make());
        const auto note = [&] (ExtractionResultPtr r) {
            offThread = offThread || ! mm->isThisTheMessageThread();
            order.push_back (r->jobId);
        };
        const auto a = job.submit (requestOf (0), note);
        ASSERT_TRUE (waitFor ([&] { return held.started == 1; }));
        const auto b = job.submit (requestOf (1), note);
        const auto c = job.submit (requestOf (2), note);
        held.release = true;
        for (int i = 0; i < 500 && order.size() < 3; ++i)
            mm->runDispatchLoopUntil (5);
        ASSERT_EQ (order.size(), 3u);
        // b was displaced at once; a's superseded answer comes when its run ends; then c.
        EXPECT_EQ (order[0], b);
        EXPECT_EQ (order[1], a);
        EXPECT_EQ (order[2], c);
    }
    EXPECT_FALSE (offThread);
    mm->runDispatchLoopUntil (5);
    juce::MessageManager::deleteInstance();
}

} // namespace
} // namespace tq
