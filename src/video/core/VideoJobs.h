#pragma once

// The video window's background jobs (soundtrack decodes, trace exports): a process-wide count
// of the running ones, and a set of threads that its owner joins, so no job outlives its owner.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace tq
{

std::atomic<int>& videoJobCounter();

// True as soon as no video job runs; false after 500 ms of waiting in 5 ms steps.
bool waitForVideoJobs();

class VideoJobThreads
{
public:
    VideoJobThreads() = default;
    ~VideoJobThreads() { joinAll(); }
    VideoJobThreads (const VideoJobThreads&) = delete;
    VideoJobThreads& operator= (const VideoJobThreads&) = delete;

    // Counts the job, then runs it on a new thread; the count drops when it returns.
    void start (std::function<void()> job);
    void joinAll();

private:
    struct Entry
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Entry> threads;
    void reapFinished();
};

} // namespace tq
