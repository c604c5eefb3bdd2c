/*
 * Opens the path on a descriptor of its own, tries for an exclusive flock until the timeout, and
 * gives the lock up by closing that descriptor. A failed open, another lock error and a timeout
 * all end quietly with held() false, so the caller has to ask before relying on the lock.
 */
#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tq::platform
{

ScopedFileLock::ScopedFileLock (const juce::File& fileOrFolder, int timeoutMs)
{
    if (fileOrFolder == juce::File())
        return;
    const auto path = fileOrFolder.getFullPathName();
    // A folder cannot be opened for writing, and flock needs no write access.
    const int flags = fileOrFolder.isDirectory() ? O_RDONLY | O_DIRECTORY | O_CLOEXEC
                                                 : O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    do
        fd = ::open (path.toRawUTF8(), flags, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return;

    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (juce::jmax (0, timeoutMs));
    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            locked = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        // Checked after the attempt, so a timeout of 0 still tries once.
        if (juce::Time::getMillisecondCounter() >= end)
            return;
        juce::Thread::sleep (5);
    }
}

ScopedFileLock::~ScopedFileLock()
{
    if (fd >= 0)
        ::close (fd);  // closing the only descriptor releases the lock
}

} // namespace tq::platform
