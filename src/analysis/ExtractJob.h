#pragma once

// The pitch-extraction engine's worker: it waits until a task is pending or it is told to
// stop, runs pending tasks one at a time and lists what they produced. A task checks its
// cancel flag while it runs.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace tq
{

class ExtractJob
{
public:
    // One unit of work. `run` is handed the task's cancel flag and returns its result text.
    struct Task
    {
        std::function<std::string(const std::atomic<bool>& cancel)> run;
        std::atomic<bool> cancel { false };
    };

    ExtractJob();
    ~ExtractJob();

    ExtractJob(const ExtractJob&) = delete;
    ExtractJob& operator=(const ExtractJob&) = delete;

    // Replaces the pending task (a pending task not yet started is cancelled and dropped).
    std::shared_ptr<Task> submit(std::function<std::string(const std::atomic<bool>&)> run);

    // Takes the finished results, oldest first.
    std::vector<std::string> takeResults();

private:
    void workerLoop();

    std::mutex mutex;
    std::condition_variable wake;
    std::thread worker;
    bool stop = false;
    std::shared_ptr<Task> pending;
    std::shared_ptr<Task> running;
    std::vector<std::string> finished;
};

}  // namespace tq
