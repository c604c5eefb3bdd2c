/*
 * Runs each job on its own thread and keeps a process-wide count of unfinished ones, which
 * waitForVideoJobs polls. The thread list has no lock, so start and joinAll belong to one owning
 * thread; the done flag and the counter are what the job threads share with it.
 */
#include "video/core/VideoJobs.h"

#include "video/core/VideoClock.h"

namespace tq
{

std::atomic<int>& videoJobCounter()
{
    static std::atomic<int> counter { 0 };
    return counter;
}

bool waitForVideoJobs()
{
    const double start = videoNowSeconds();
    while (videoJobCounter().load() > 0)
    {
        if (videoNowSeconds() - start >= 0.5)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

void VideoJobThreads::start (std::function<void()> job)
{
    reapFinished();
    // Counted before the thread exists, so a waiter that looks right after start already sees the
    // job.
    videoJobCounter().fetch_add (1);
    auto done = std::make_shared<std::atomic<bool>> (false);
    threads.push_back ({ std::thread ([job = std::move (job), done]
                                      {
                                          job();
                                          done->store (true);
                                          videoJobCounter().fetch_sub (1);
                                      }),
                         done });
}

void VideoJobThreads::reapFinished()
{
    for (auto it = threads.begin(); it != threads.end();)
    {
        if (it->done->load())
        {
            // The job has already returned once done is set, so this join hardly waits.
            it->thread.join();
            it = threads.erase (it);
        }
        else
            ++it;
    }
}

void VideoJobThreads::joinAll()
{
    for (auto& e : threads)
        if (e.thread.joinable())
            e.thread.join();
    threads.clear();
}

} // namespace tq
