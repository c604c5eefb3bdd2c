#pragma once

// Stand-in of the optional usage ping: sends nothing yet.

#include <atomic>

namespace tq
{

// Sends the ping once per process run when the user allows it.
inline void sendUsagePingOnce(bool allowed) noexcept
{
    static std::atomic<bool> sent{ false };
    if (allowed && !sent.exchange(true))
    {
        // The ping itself lands with the news and update notice.
    }
}

}  // namespace tq
