// ReleaseLater: what is handed over is destroyed on another thread, after the call returns, and
// all of it by wait() or when the object goes.

#include "model/ReleaseLater.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tq
{
namespace
{

// Records the thread it is destroyed on; `gate`, while closed, holds the destruction back.
struct Marked
{
    std::thread::id* destroyedOn = nullptr;
    std::atomic<int>* destroyed = nullptr;
    const std::atomic<bool>* gate = nullptr;
    Marked (std::thread::id* on, std::atomic<int>* count, const std::atomic<bool>* g) : destroyedOn (on), destroyed (count), gate (g) {}
    Marked (Marked&& o) noexcept : destroyedOn (o.destroyedOn), destroyed (o.destroyed), gate (o.gate) { o.destroyed = nullptr; }
    ~Marked()
    {
        if (destroyed == nullptr)
            return;  // moved from
        while (gate != nullptr && ! gate->load())
            std::this_thread::yield();
        *destroyedOn = std::this_thread::get_id();
        ++*destroyed;
    }
};

TEST (ReleaseLater, HandedValuesGoOnAnotherThreadAfterTheCall)
{
    std::atomic<int> destroyed { 0 };
    std::atomic<bool> open { false };
    std::vector<std::thread::id> on (3);
    {
        ReleaseLater release;
        // A closed gate: hand() returns while the first value waits to be destroyed.
        release.hand (Marked (&on[0], &destroyed, &open));
        std::vector<Marked> many;
        many.emplace_back (&on[1], &destroyed, nullptr);
        release.hand (std::move (many));
        EXPECT_EQ (destroyed.load(), 0);
        open = true;
        release.wait();
        EXPECT_EQ (destroyed.load(), 2);
        // The last one goes with the object.
        release.hand (Marked (&on[2], &destroyed, nullptr));
    }
    EXPECT_EQ (destroyed.load(), 3);
    for (const auto& id : on)
        EXPECT_NE (id, std::this_thread::get_id());
}

} // namespace
} // namespace tq
