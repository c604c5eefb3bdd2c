#pragma once

// Small file systems of a test's own, for the failures only a disk gives (full, read-only):
// a forked child enters a mount namespace of its own (as root, or as the root of a new user
// namespace where the system allows one) and mounts a tmpfs there; nothing outside the child
// sees it, and it goes with the child.

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace tq::test
{

namespace detail
{
inline bool writeProcFile (const char* path, const std::string& text)
{
    const int fd = ::open (path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write (fd, text.data(), text.size()) == static_cast<ssize_t> (text.size());
    ::close (fd);
    return ok;
}
} // namespace detail

// In a single-threaded child only (after fork): gives it mounts of its own. False when the
// system allows neither way.
inline bool enterPrivateMounts()
{
    const auto uid = ::getuid();
    const auto gid = ::getgid();
    if (::unshare (CLONE_NEWNS) != 0)
    {
        if (::unshare (CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        detail::writeProcFile ("/proc/self/setgroups", "deny");
        if (! detail::writeProcFile ("/proc/self/uid_map", "0 " + std::to_string (uid) + " 1")
            || ! detail::writeProcFile ("/proc/self/gid_map", "0 " + std::to_string (gid) + " 1"))
            return false;
    }
    // Mounts made here do not travel back to the parent's namespace.
    return ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A tmpfs of `bytes` (whole pages) on the existing folder `at`.
inline bool mountSmallDisk (const juce::File& at, int bytes)
{
    const auto options = "size=" + std::to_string (bytes);
    return ::mount ("tmpfs", at.getFullPathName().toRawUTF8(), "tmpfs", 0, options.c_str()) == 0;
}

inline bool remountReadOnly (const juce::File& at)
{
    return ::mount (nullptr, at.getFullPathName().toRawUTF8(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

} // namespace tq::test
