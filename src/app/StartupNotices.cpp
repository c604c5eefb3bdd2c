/*
 * Keeps start notices in one process-wide queue: posting appends and taking empties it, both under
 * the same lock.
 */
#include "app/StartupNotices.h"

#include <mutex>

namespace tq
{
namespace
{

std::mutex& noticesLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<StartupNotice>& pendingNotices()
{
    static std::vector<StartupNotice> notices;
    return notices;
}

} // namespace

void postStartupNotice (const juce::String& title, const juce::String& text)
{
    const std::lock_guard<std::mutex> guard (noticesLock());
    pendingNotices().push_back ({ title, text });
}

std::vector<StartupNotice> takeStartupNotices()
{
    const std::lock_guard<std::mutex> guard (noticesLock());
    std::vector<StartupNotice> taken;
    // The swap empties the queue while the lock is held, so a later post waits for the next take.
    taken.swap (pendingNotices());
    return taken;
}

} // namespace tq
