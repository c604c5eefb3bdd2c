#include "platform/SharedMemory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::platform
{
namespace
{

int openWithRetry (const char* path, int flags, mode_t mode)
{
    for (;;)
    {
        const int result = ::shm_open (path, flags | O_CLOEXEC, mode);
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

int lockWithRetry (int descriptor, int operation)
{
    for (;;)
    {
        const int result = ::flock (descriptor, operation);
        if (result == 0 || errno != EINTR)
            return result;
    }
}

} // namespace

SharedMemory::~SharedMemory()
{
    close();
}

juce::String SharedMemory::systemName (const juce::String& name)
{
    juce::String clean;
    for (auto c : name)
        clean << ((c < 128 && juce::CharacterFunctions::isLetterOrDigit (c)) || c == '_' || c == '-' ? c : juce::juce_wchar ('_'));

    return "/" + clean + "." + juce::String (static_cast<juce::uint64> (::geteuid()));
}

void SharedMemory::remove (const juce::String& name)
{
    ::shm_unlink (systemName (name).toRawUTF8());
}

bool SharedMemory::open (const juce::String& name, size_t bytes)
{
    close();

    if (bytes == 0)
        return false;

    const auto objectPath = systemName (name);
    const auto* cPath = objectPath.toRawUTF8();

    // A closing last holder may remove the name between our open and our lock; then the
    // descriptor names a dead object and we start again.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        bool created = true;
        int descriptor = openWithRetry (cPath, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, S_IRUSR | S_IWUSR);

        if (descriptor < 0 && errno == EEXIST)
        {
            created = false;
            descriptor = openWithRetry (cPath, O_RDWR | O_NOFOLLOW, 0);
            if (descriptor < 0 && errno == ENOENT)
                continue;
        }

        if (descriptor < 0)
            return false;

        if (lockWithRetry (descriptor, LOCK_SH) != 0)
        {
            ::close (descriptor);
            return false;
        }

        struct stat info {};
        if (::fstat (descriptor, &info) != 0)
        {
            ::close (descriptor);
            return false;
        }

        if (info.st_nlink == 0)
        {
            ::close (descriptor);
            continue;
        }

        if (created)
        {
            // fchmod because the umask may have taken bits away; never adds any beyond 0600.
            if (::fchmod (descriptor, S_IRUSR | S_IWUSR) != 0 || ::ftruncate (descriptor, static_cast<off_t> (bytes)) != 0)
            {
                ::shm_unlink (cPath);
                ::close (descriptor);
                return false;
            }
        }
        else
        {
            const bool ours = info.st_uid == ::geteuid()
                              && S_ISREG (info.st_mode)
                              && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
            if (! ours)
            {
                ::close (descriptor);
                return false;
            }

            if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
            {
                // Nobody else holds it: its holders ended without closing it. Like an object
                // whose last holder closed, it starts over, zeroed and at the expected size.
                const bool reset = ::ftruncate (descriptor, 0) == 0 && ::ftruncate (descriptor, static_cast<off_t> (bytes)) == 0;
                if (lockWithRetry (descriptor, LOCK_SH) != 0 || ! reset)
                {
                    ::close (descriptor);
                    return false;
                }
                created = true;
                info.st_size = static_cast<off_t> (bytes);
            }
            else
            {
                // A failed conversion may have dropped the shared lock: take it again, and
                // start over when the object went away meanwhile.
                if (lockWithRetry (descriptor, LOCK_SH) != 0 || ::fstat (descriptor, &info) != 0)
                {
                    ::close (descriptor);
                    return false;
                }
                if (info.st_nlink == 0)
                {
                    ::close (descriptor);
                    continue;
                }

                // Size 0: its creator has not sized it yet; it is sized here the same way.
                if (info.st_size == 0 && ::ftruncate (descriptor, static_cast<off_t> (bytes)) == 0)
                    info.st_size = static_cast<off_t> (bytes);
            }

            if (info.st_size != static_cast<off_t> (bytes))
            {
                ::close (descriptor);
                return false;
            }
        }

        void* mapped = ::mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
        if (mapped == MAP_FAILED)
        {
            if (created)
                ::shm_unlink (cPath);
            ::close (descriptor);
            return false;
        }

        fd = descriptor;
        address = mapped;
        path = objectPath;
        size = bytes;
        existed = ! created;
        return true;
    }

    return false;
}

void SharedMemory::close()
{
    if (address != nullptr)
        ::munmap (address, size);

    if (fd >= 0)
    {
        // Whoever can take the lock exclusively holds the object alone: it is the last one.
        if (lockWithRetry (fd, LOCK_EX | LOCK_NB) == 0)
        {
            struct stat own {};
            if (::fstat (fd, &own) == 0 && own.st_nlink > 0)
            {
                // Unlink only while the name still refers to this very object.
                const int named = openWithRetry (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW, 0);
                if (named >= 0)
                {
                    struct stat other {};
                    if (::fstat (named, &other) == 0 && other.st_dev == own.st_dev && other.st_ino == own.st_ino)
                        ::shm_unlink (path.toRawUTF8());
                    ::close (named);
                }
            }
        }
        ::close (fd);
    }

    fd = -1;
    address = nullptr;
    size = 0;
    path.clear();
}

} // namespace tq::platform
