#include "analysis/ExtractJob.h"

namespace tq
{

// Started in the body, once every member the worker reads is initialised.
ExtractJob::ExtractJob()
{
    worker = std::thread([this] { workerLoop(); });
}

ExtractJob::~ExtractJob()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
        if (running)
            running->cancel = true;
        if (pending)
        {
            pending->cancel = true;
            pending.reset();
        }
    }
    wake.notify_all();
    if (worker.joinable())
        worker.join();
    finished.clear();
    running.reset();
}

std::shared_ptr<ExtractJob::Task> ExtractJob::submit(std::function<std::string(const std::atomic<bool>&)> run)
{
    auto task = std::make_shared<Task>();
    task->run = std::move(run);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (pending)
            pending->cancel = true;
        pending = task;
    }
    wake.notify_all();
    return task;
}

std::vector<std::string> ExtractJob::takeResults()
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> out;
    out.swap(finished);
    return out;
}

void ExtractJob::workerLoop()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
        wake.wait(lock, [this] { return stop || pending != nullptr; });
        if (stop && pending == nullptr)
            return;

        running = std::move(pending);
        auto task = running;
        lock.unlock();
        std::string result = task->cancel ? std::string() : task->run(task->cancel);
        lock.lock();
        if (!task->cancel)
            finished.push_back(std::move(result));
        running.reset();
    }
}

}  // namespace tq
