#pragma once

// Shares pure work over a list among a few threads: the list is cut into at most kMaxChunks
// consecutive chunks of at least minPerThread items; the first runs on the calling thread.
// When no thread can be started, the calling thread does the rest itself.

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace tq
{

inline constexpr std::size_t kMaxChunks = 8;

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

    std::vector<std::thread> workers;
    std::size_t index = 1;
    for (; index < chunks; ++index)
    {
        const std::size_t begin = std::min(count, index * chunk), end = std::min(count, (index + 1) * chunk);
        try
        {
            workers.emplace_back([&work, index, begin, end] { work(index, begin, end); });
        }
        catch (const std::system_error&)
        {
            break;  // no thread to be had: the rest is done here
        }
    }
    work(0, 0, std::min(count, chunk));
    if (index < chunks)
        work(index, std::min(count, index * chunk), count);
    for (auto& w : workers)
        w.join();
    return index < chunks ? index + 1 : chunks;
}

}  // namespace tq
