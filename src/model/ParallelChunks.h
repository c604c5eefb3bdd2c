#pragma once

// Shares pure work over a list among a few threads: the list is cut into at most kMaxChunks
// consecutive chunks of at least minPerThread items; the first runs on the calling thread.
// The other chunks run on threads kept from call to call (starting threads costs far more than
// waking them); a call made while another holds them starts threads of its own, and when no
// thread can be started, the calling thread does the rest itself.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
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

namespace detail
{

// kMaxChunks - 1 threads that wait for chunks; one call at a time holds them. They are joined
// when the program (or the plug-in's library) is unloaded, after the call holding them ends.
class KeptChunkThreads
{
public:
    using Task = void (*) (void* context, std::size_t index);

    // Null when the threads could not be started, and in a child process forked since (it has
    // none of them).
    static KeptChunkThreads* get()
    {
        static KeptChunkThreads threads;
        return threads.usable && threads.owner == processId() ? &threads : nullptr;
    }

    ~KeptChunkThreads()
    {
        if (owner != processId())
        {
            for (auto& t : threads)
                t.detach();  // the parent's: this process never had them
            return;
        }
        {
            std::unique_lock<std::mutex> lock (mutex);
            done.wait (lock, [this] { return ! held; });
            stopping = true;
            ++generation;
        }
        wake.notify_all();
        for (auto& t : threads)
            t.join();
    }

    bool hold()
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (held || stopping)
            return false;
        held = true;
        return true;
    }

    // task (context, i) for each i in [1, count), count at most kMaxChunks, on the kept threads;
    // call while holding them, then finish().
    void start (std::size_t count, Task t, void* c)
    {
        std::lock_guard<std::mutex> lock (mutex);
        task = t;
        context = c;
        chunks = count;
        remaining = count - 1;
        ++generation;
        wake.notify_all();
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
    static long processId()
    {
#if defined(_WIN32)
        return 0;
#else
        return static_cast<long> (::getpid());
#endif
    }

    KeptChunkThreads()
    {
        try
        {
            for (std::size_t index = 1; index < kMaxChunks; ++index)
                threads.emplace_back ([this, index] { serve (index); });
            usable = true;
        }
        catch (const std::system_error&)
        {
            // the calls start threads of their own; those started here wait for the end
        }
    }

    void serve (std::size_t index)
    {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            wake.wait (lock, [&] { return generation != seen; });
            seen = generation;
            if (stopping)
                return;
            if (index >= chunks)
                continue;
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
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake, done;
    bool usable = false, held = false, stopping = false;
    std::uint64_t generation = 0;
    std::size_t chunks = 0, remaining = 0;
    Task task = nullptr;
    void* context = nullptr;
};

} // namespace detail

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

    if (auto* kept = chunks <= kMaxChunks ? detail::KeptChunkThreads::get() : nullptr; kept != nullptr && kept->hold())
    {
        using Run = decltype(run);
        // The kept threads finish their chunks before this call returns or its first chunk's
        // exception leaves it.
        struct Finish
        {
            detail::KeptChunkThreads& threads;
            ~Finish() { threads.finish(); }
        } finish{*kept};
        kept->start(chunks, [](void* c, std::size_t index) { (*static_cast<const Run*>(c))(index); },
                    const_cast<void*>(static_cast<const void*>(&run)));
        run(0);
        return chunks;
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
