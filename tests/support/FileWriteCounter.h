#pragma once

// Counts the times a file is written in place or replaced by a rename into its folder, from the
// kernel's file events (inotify), so a test sees every write, however close together.

#include <juce_core/juce_core.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tq::test
{

class FileWriteCounter
{
public:
    explicit FileWriteCounter (const juce::File& file) : name (file.getFileName())
    {
        fd = inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0)
            watch = inotify_add_watch (fd, file.getParentDirectory().getFullPathName().toRawUTF8(), IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~FileWriteCounter()
    {
        if (fd >= 0)
            ::close (fd);
    }
    FileWriteCounter (const FileWriteCounter&) = delete;
    FileWriteCounter& operator= (const FileWriteCounter&) = delete;

    bool isWatching() const noexcept { return fd >= 0 && watch >= 0; }

    // Writes since the last call (the events wait in the kernel until read).
    int takeWrites()
    {
        int n = 0;
        alignas (inotify_event) char buffer[8192];
        for (;;)
        {
            const auto got = ::read (fd, buffer, sizeof (buffer));
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;)
            {
                const auto* e = reinterpret_cast<const inotify_event*> (buffer + at);
                if (e->len > 0 && name == juce::String::fromUTF8 (e->name))
                    ++n;
                at += static_cast<ssize_t> (sizeof (inotify_event) + e->len);
            }
        }
        return n;
    }

private:
    juce::String name;
    int fd = -1, watch = -1;
};

} // namespace tq::test
