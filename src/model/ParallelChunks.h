#pragma once

// Shares pure work over a list among a few threads: the list is cut into at most kMaxChunks
// consecutive chunks of at least minPerThread items; the first runs on the calling thread.
// The other chunks run on threads kept from call to call (starting threads costs far more than
// waking them), chunk i of every call on the same thread; a call made while another holds them
// starts threads of its own, and when no thread can be started, the calling thread does the rest
// itself. Work whose chunks keep memory between calls should free it in the chunk that made it: a
// kept thread freeing another's memory reuses it from its cache, and then waits on that thread's
// malloc lock.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if ! defined(_WIN32)
#include <unistd.h>
#endif

namespace tq
{

inline constexpr std::size_t kMaxChunks = 8;
// Calls of up to this many chunks run on kept threads (the note bands ask for up to 16).
inline constexpr std::size_t kMaxKeptChunks = 16;

namespace detail
{

// Up to kMaxKeptChunks - 1 threads that wait for chunks, started as calls first need them; one
// call at a time holds them, and a call wakes only the threads it has chunks for. Thread i always
// runs chunk i. They are joined when the program (or the plug-in's library) is unloaded, after
// the call holding them ends.
class KeptChunkThreads
{
public:
    using Task = void (*) (void* context, std::size_t index);

    // runInChunks' threads, or those of work that runs beside its caller (KeptHelpers).
    enum class Pool { chunks, helpers };

    // Null in a child process forked since the threads were kept (it has none of them).
    static KeptChunkThreads* get (Pool pool = Pool::chunks)
    {
        static KeptChunkThreads chunks, helpers;
        auto& threads = pool == Pool::chunks ? chunks : helpers;
        return threads.owner == processId() ? &threads : nullptr;
    }

    ~KeptChunkThreads()
    {
        if (owner != processId())
        {
            for (auto& w : workers)
                w->thread.detach();  // the parent's: this process never had them
            return;
        }
        {
            std::unique_lock<std::mutex> lock (mutex);
            done.wait (lock, [this] { return ! held; });
            stopping = true;
        }
        for (auto& w : workers)
            w->wake.notify_one();
        for (auto& w : workers)
            w->thread.join();
    }

    bool hold()
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (held || stopping)
            return false;
        held = true;
        return true;
    }

    // Starts threads (while held) until there are `wanted`, or none can be started; returns how
    // many there are.
    std::size_t reserve (std::size_t wanted)
    {
        wanted = std::min (wanted, kMaxKeptChunks - 1);
        while (workers.size() < wanted)
        {
            auto worker = std::make_unique<Worker>();
            auto* w = worker.get();
            const std::size_t index = workers.size() + 1;
            try
            {
                w->thread = std::thread ([this, w, index] { serve (*w, index); });
            }
            catch (const std::system_error&)
            {
                break;
            }
            std::lock_guard<std::mutex> lock (mutex);
            workers.push_back (std::move (worker));
        }
        return workers.size();
    }

    // task (context, i) for each i in [1, count), count - 1 at most what reserve() gave, on the
    // kept threads; call while holding them, then finish().
    void start (std::size_t count, Task t, void* c)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            task = t;
            context = c;
            remaining = count - 1;
            for (std::size_t i = 1; i < count; ++i)
                workers[i - 1]->due = true;
        }
        for (std::size_t i = 1; i < count; ++i)
            workers[i - 1]->wake.notify_one();
    }

    // Waits for the started chunks and lets the threads go.
    void finish()
    {
        std::unique_lock<std::mutex> lock (mutex);
        done.wait (lock, [this] { return remaining == 0; });
        held = false;
        done.notify_all();
    }

private:
    struct Worker
    {
        std::thread thread;
        std::condition_variable wake;
        bool due = false;
    };

    static long processId()
    {
#if defined(_WIN32)
        return 0;
#else
        return static_cast<long> (::getpid());
#endif
    }

    KeptChunkThreads() { workers.reserve (kMaxKeptChunks - 1); }  // a started thread is always kept

    void serve (Worker& w, std::size_t index)
    {
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            w.wake.wait (lock, [&] { return w.due || stopping; });
            if (stopping)
                return;
            w.due = false;
            const Task t = task;
            void* const c = context;
            lock.unlock();
            t (c, index);
            lock.lock();
            if (--remaining == 0)
                done.notify_all();
        }
    }

    const long owner = processId();
    std::vector<std::unique_ptr<Worker>> workers;
    std::mutex mutex;
    std::condition_variable done;
    bool held = false, stopping = false;
    std::size_t remaining = 0;
    Task task = nullptr;
    void* context = nullptr;
};

} // namespace detail

// Runs task(context, i) for i in [0, started()) on kept threads of their own while the calling
// thread goes on with its work, and waits for them when destroyed (or at wait()). Threads that
// exit free their stacks, which costs every other running thread of the process an interrupt, so
// work started often keeps its threads. started() is 0 when none could be had (another caller
// holds them, or none could be started): the caller then has the work done otherwise.
class KeptHelpers
{
public:
    using Task = detail::KeptChunkThreads::Task;

    KeptHelpers(std::size_t wanted, Task t, void* c) : task(t), context(c)
    {
        threads = wanted > 0 ? detail::KeptChunkThreads::get(detail::KeptChunkThreads::Pool::helpers) : nullptr;
        if (threads == nullptr || ! threads->hold())
        {
            threads = nullptr;
            return;
        }
        count = std::min(wanted, threads->reserve(wanted));
        threads->start(count + 1, [](void* self, std::size_t index) {
            auto* h = static_cast<KeptHelpers*>(self);
            h->task(h->context, index - 1);
        }, this);
    }
    ~KeptHelpers() { wait(); }
    KeptHelpers(const KeptHelpers&) = delete;
    KeptHelpers& operator=(const KeptHelpers&) = delete;

    std::size_t started() const { return count; }

    void wait()
    {
        if (threads != nullptr)
            threads->finish();
        threads = nullptr;
    }

private:
    detail::KeptChunkThreads* threads = nullptr;
    Task task;
    void* context;
    std::size_t count = 0;
};

// Calls work(chunkIndex, begin, end) once per chunk; returns the number of chunks. Chunks
// cover [0, count) in order and chunk indices follow that order.
// maxChunks: another cap than kMaxChunks.
template <class Work>
std::size_t runInChunks(std::size_t count, std::size_t minPerThread, Work&& work, std::size_t maxChunks = kMaxChunks)
{
    const std::size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted = std::min<std::size_t>({maxChunks, hardware, count / std::max<std::size_t>(1, minPerThread)});
    const std::size_t chunks = std::max<std::size_t>(1, wanted);
    const std::size_t chunk = (count + chunks - 1) / chunks;
    const auto run = [&work, count, chunk](std::size_t index) {
        work(index, std::min(count, index * chunk), std::min(count, (index + 1) * chunk));
    };
    if (chunks == 1)
    {
        run(0);
        return 1;
    }

    if (auto* kept = chunks <= kMaxKeptChunks ? detail::KeptChunkThreads::get() : nullptr; kept != nullptr && kept->hold())
    {
        using Run = decltype(run);
        // The kept threads finish their chunks before this call returns or its first chunk's
        // exception leaves it.
        struct Finish
        {
            detail::KeptChunkThreads& threads;
            ~Finish() { threads.finish(); }
        } finish{*kept};
        // Chunks past the threads that could be started are done here after the first.
        const std::size_t onThreads = std::min(chunks, kept->reserve(chunks - 1) + 1);
        kept->start(onThreads, [](void* c, std::size_t index) { (*static_cast<const Run*>(c))(index); },
                    const_cast<void*>(static_cast<const void*>(&run)));
        run(0);
        if (onThreads < chunks)
            work(onThreads, std::min(count, onThreads * chunk), count);
        return onThreads < chunks ? onThreads + 1 : chunks;
    }

    std::vector<std::thread> workers;
    std::size_t index = 1;
    for (; index < chunks; ++index)
    {
        try
        {
            workers.emplace_back([&run, index] { run(index); });
        }
        catch (const std::system_error&)
        {
            break;  // no thread to be had: the rest is done here
        }
    }
    run(0);
    if (index < chunks)
        work(index, std::min(count, index * chunk), count);
    for (auto& w : workers)
        w.join();
    return index < chunks ? index + 1 : chunks;
}

}  // namespace tq
