// runInChunks: every item once, in consecutive chunks in order, on threads kept between calls
// (up to 16 chunks, each on the thread that ran it before);
// calls at once from several threads, calls from inside a chunk and a first chunk that throws.
// KeptHelpers: work beside the caller on threads of its own, kept from one start to the next.

#include "model/ParallelChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tq
{
namespace
{

struct Seen
{
    std::size_t index = 0, begin = 0, end = 0;
};

// Runs one call and checks what its chunks covered; false on any fault.
bool coversOnce (std::size_t count, std::size_t minPerThread, std::string& fault, std::size_t cap = kMaxChunks)
{
    std::vector<std::atomic<int>> visits (count);
    std::vector<Seen> chunks (cap);
    std::vector<std::atomic<int>> calls (cap);
    const auto used = runInChunks (count, minPerThread, [&] (std::size_t index, std::size_t begin, std::size_t end) {
        if (index >= cap)
            return;
        ++calls[index];
        chunks[index] = { index, begin, end };
        for (auto i = begin; i < end; ++i)
            ++visits[i];
    }, cap);
    if (used < 1 || used > cap)
        return fault = "chunks used: " + std::to_string (used), false;
    std::size_t next = 0;
    for (std::size_t k = 0; k < used; ++k)
    {
        if (calls[k] != 1)
            return fault = "chunk " + std::to_string (k) + " called " + std::to_string (calls[k]) + " times", false;
        if (chunks[k].begin != next || chunks[k].end < chunks[k].begin)
            return fault = "chunk " + std::to_string (k) + " does not follow the one before", false;
        next = chunks[k].end;
    }
    for (std::size_t k = used; k < cap; ++k)
        if (calls[k] != 0)
            return fault = "a chunk past the count returned", false;
    if (next != count)
        return fault = "the chunks end at " + std::to_string (next), false;
    for (std::size_t i = 0; i < count; ++i)
        if (visits[i] != 1)
            return fault = "item " + std::to_string (i) + " visited " + std::to_string (visits[i]) + " times", false;
    return true;
}

TEST (ParallelChunks, EveryItemOnceInConsecutiveChunks)
{
    const struct
    {
        std::size_t count, minPerThread;
        std::size_t cap = kMaxChunks;
    } cases[] = { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 7, 1 }, { 8, 1 }, { 9, 1 }, { 100, 1 }, { 1000, 64 }, { 10, 3 }, { 5, 10 },
                  // more chunks than threads are kept (where the machine has the cores)
                  { 100, 1, 16 }, { 17, 1, 16 }, { 3, 1, 16 } };
    for (int round = 0; round < 20; ++round)
        for (const auto& c : cases)
        {
            std::string fault;
            EXPECT_TRUE (coversOnce (c.count, c.minPerThread, fault, c.cap))
                << c.count << " items, " << c.minPerThread << " a thread, at most " << c.cap << " chunks: " << fault;
        }
}

// Calls of up to kMaxKeptChunks chunks run on the kept threads, chunk i on the same thread each time,
// whatever the calls between them asked for.
TEST (ParallelChunks, ChunksRunOnTheThreadsThatRanThemBefore)
{
    const std::size_t hardware = std::max (1u, std::thread::hardware_concurrency());
    if (hardware < 2)
        GTEST_SKIP() << "one chunk only";
    thread_local std::size_t ranHere = 0;
    thread_local std::size_t lastChunk = 0;
    // Chunks whose thread had not run a chunk, or had run another index.
    const auto elsewhere = [] (std::size_t cap, std::size_t& used) {
        std::atomic<int> faults { 0 };
        used = runInChunks (64, 1, [&] (std::size_t index, std::size_t, std::size_t) {
            if (index > 0 && (ranHere == 0 || lastChunk != index))
                ++faults;
            ++ranHere;
            lastChunk = index;
        }, cap);
        return faults.load();
    };
    const struct
    {
        std::size_t first, second;
    } cases[] = { { kMaxKeptChunks, kMaxKeptChunks }, { kMaxKeptChunks, 3 }, { kMaxKeptChunks, kMaxChunks }, { kMaxKeptChunks, 12 } };
    std::size_t used = 0;
    elsewhere (kMaxKeptChunks, used);  // every kept thread started
    for (const auto& c : cases)
    {
        elsewhere (c.first, used);
        EXPECT_EQ (elsewhere (c.second, used), 0) << c.first << " then " << c.second << " chunks";
        EXPECT_EQ (used, std::min (c.second, hardware));
    }
}

// One caller holds the kept threads while the others start their own; a chunk's own call does too.
TEST (ParallelChunks, CallsAtOnceAndFromInsideAChunk)
{
    std::atomic<int> faults { 0 };
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back ([&faults] {
            for (int round = 0; round < 50; ++round)
            {
                std::string fault;
                if (! coversOnce (257, 1, fault))
                    ++faults;
            }
        });
    for (int round = 0; round < 50; ++round)
    {
        std::atomic<int> inner { 0 };
        runInChunks (16, 1, [&] (std::size_t, std::size_t begin, std::size_t end) {
            for (auto i = begin; i < end; ++i)
            {
                std::string fault;
                if (coversOnce (64, 1, fault))
                    ++inner;
                else
                    ++faults;
            }
        });
        EXPECT_EQ (inner.load(), 16);
    }
    for (auto& c : callers)
        c.join();
    EXPECT_EQ (faults.load(), 0);
}

// The first chunk's exception leaves the call once the other chunks are done with what it holds,
// and the next call has every thread again.
TEST (ParallelChunks, AThrowingFirstChunkWaitsForTheOthers)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one chunk only";
    for (int round = 0; round < 20; ++round)
    {
        std::atomic<int> finished { 0 };
        const auto used = [&] {
            std::vector<int> written (64, 0);
            try
            {
                runInChunks (written.size(), 1, [&] (std::size_t index, std::size_t begin, std::size_t end) {
                    if (index == 0)
                        throw std::runtime_error ("first");
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                    for (auto i = begin; i < end; ++i)
                        written[i] = 1;
                    ++finished;
                });
            }
            catch (const std::runtime_error&)
            {
                return finished.load();
            }
            return -1;
        }();
        EXPECT_EQ (used, static_cast<int> (std::min<std::size_t> ({ kMaxChunks, std::thread::hardware_concurrency(), 64 })) - 1);
        std::string fault;
        EXPECT_TRUE (coversOnce (64, 1, fault)) << fault;
    }
}

TEST (KeptHelpers, RunBesideTheCallerOnTheThreadsThatRanThemBefore)
{
    constexpr std::size_t kHelpers = 8;
    std::vector<std::thread::id> ranOn (kHelpers);
    const auto chunkThreads = [] {
        std::vector<std::thread::id> ids (kMaxKeptChunks);
        runInChunks (kMaxKeptChunks, 1, [&] (std::size_t index, std::size_t, std::size_t) { ids[index] = std::this_thread::get_id(); },
                     kMaxKeptChunks);
        return ids;
    };
    const auto chunksBefore = chunkThreads();
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        struct Shared
        {
            std::vector<std::atomic<int>> calls = std::vector<std::atomic<int>> (kHelpers);
            std::vector<std::thread::id> ids = std::vector<std::thread::id> (kHelpers);
            std::atomic<int> waiting { 0 };
            std::atomic<bool> released { false };
        } shared;
        {
            KeptHelpers helpers (kHelpers, [] (void* c, std::size_t i) {
                auto& s = *static_cast<Shared*> (c);
                ++s.calls[i];
                s.ids[i] = std::this_thread::get_id();
                // Held until the caller, going on beside them, lets them go.
                ++s.waiting;
                while (! s.released.load())
                    std::this_thread::yield();
            }, &shared);
            ASSERT_EQ (helpers.started(), kHelpers);
            // Another caller meanwhile gets none, and the chunk threads are not these.
            KeptHelpers other (2, [] (void*, std::size_t) {}, nullptr);
            EXPECT_EQ (other.started(), 0u);
            EXPECT_EQ (chunkThreads(), chunksBefore);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
            while (shared.waiting.load() < static_cast<int> (kHelpers) && std::chrono::steady_clock::now() < end)
                std::this_thread::yield();
            EXPECT_EQ (shared.waiting.load(), static_cast<int> (kHelpers)) << "the helpers did not all run beside the caller";
            shared.released = true;
        }
        for (std::size_t i = 0; i < kHelpers; ++i)
        {
            EXPECT_EQ (shared.calls[i].load(), 1) << "helper " << i;
            EXPECT_NE (shared.ids[i], std::this_thread::get_id());
            if (round > 0)
            {
                EXPECT_EQ (shared.ids[i], ranOn[i]) << "helper " << i << " moved to another thread";
            }
            ranOn[i] = shared.ids[i];
        }
    }
}

// A child forked after the threads were kept has none of them: its calls still cover every item.
TEST (ParallelChunks, AForkedChildRunsItsChunks)
{
    std::string fault;
    ASSERT_TRUE (coversOnce (257, 1, fault)) << fault;
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        std::string inChild;
        ::_exit (coversOnce (257, 1, inChild) && coversOnce (64, 1, inChild) ? 0 : 1);
    }
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 200 && done == 0; ++i)
    {
        done = ::waitpid (child, &status, WNOHANG);
        if (done == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    if (done == 0)
    {
        ::kill (child, SIGKILL);
        ::waitpid (child, &status, 0);
        FAIL() << "the child's call did not return in 10 s";
    }
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
}

}  // namespace
}  // namespace tq
