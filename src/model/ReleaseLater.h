#pragma once

// Lets go of things on a thread of its own, so that freeing much memory at once (the images a
// zoom drops, say) costs the caller nothing. The thread starts on first use; when it cannot be
// had, things are let go of at once. The object lets go of everything handed over, then ends the
// thread, when it goes.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace tq
{

class ReleaseLater
{
public:
    ReleaseLater() = default;
    ReleaseLater (const ReleaseLater&) = delete;
    ReleaseLater& operator= (const ReleaseLater&) = delete;

    ~ReleaseLater()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wake.notify_one();
        if (thread.joinable())
            thread.join();  // it empties the queue before it ends
    }

    // Takes the value over; it is destroyed on the thread.
    template <class T>
    void hand (T&& value)
    {
        std::shared_ptr<void> item = std::make_shared<std::decay_t<T>> (std::forward<T> (value));
        {
            std::lock_guard<std::mutex> lock (mutex);
            if (! thread.joinable() && ! start())
                return;  // item goes here
            queue.push_back (std::move (item));
            ++handed;
        }
        wake.notify_one();
    }

    // Returns once everything handed over so far is let go of.
    void wait()
    {
        std::unique_lock<std::mutex> lock (mutex);
        const auto target = handed;
        idle.wait (lock, [&] { return released >= target || ! thread.joinable(); });
    }

private:
    bool start()
    {
        try
        {
            thread = std::thread ([this] { run(); });
            return true;
        }
        catch (const std::system_error&)
        {
            return false;
        }
    }

    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            wake.wait (lock, [this] { return stopping || ! queue.empty(); });
            if (queue.empty())
                return;
            auto items = std::move (queue);
            queue.clear();
            lock.unlock();
            const auto count = items.size();
            items.clear();
            lock.lock();
            released += count;
            idle.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, idle;
    std::vector<std::shared_ptr<void>> queue;  // the last owners of what was handed over
    std::size_t handed = 0, released = 0;
    bool stopping = false;
    std::thread thread;
};

} // namespace tq
