#pragma once

// An exclusive advisory lock (flock) on a file or a folder, held for a scope, between processes
// and between threads (each lock opens the path on its own).

#include <juce_core/juce_core.h>

namespace tq::platform
{

class ScopedFileLock
{
public:
    // Locks the folder, or the file (created 0600 when missing); waits up to timeoutMs for it.
    ScopedFileLock (const juce::File& fileOrFolder, int timeoutMs);
    ~ScopedFileLock();
    ScopedFileLock (const ScopedFileLock&) = delete;
    ScopedFileLock& operator= (const ScopedFileLock&) = delete;

    bool held() const noexcept { return locked; }

private:
    int fd = -1;
    bool locked = false;
};

} // namespace tq::platform
