#include "platform/SafeFileWrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::platform
{

TempSibling::~TempSibling()
{
    discard();
}

bool TempSibling::create(const juce::File& folder, const juce::String& name, unsigned mode)
{
    discard();
    path = folder.getChildFile(name);
    fd = ::open(path.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                static_cast<mode_t>(mode));
    owned = fd >= 0;
    return owned;
}

bool TempSibling::write(const void* data, std::size_t size)
{
    if (fd < 0)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool TempSibling::setMode(unsigned mode)
{
    return fd >= 0 && ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
}

bool TempSibling::copyFrom(const juce::File& source)
{
    const int in = ::open(source.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[65536];
    while (ok)
    {
        const ssize_t n = ::read(in, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        else if (n == 0)
            break;
        else
            ok = write(buffer, static_cast<std::size_t>(n));
    }
    ::close(in);
    return ok;
}

bool TempSibling::finish()
{
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    fd = -1;
    return synced && closed;
}

bool TempSibling::moveOnto(const juce::File& target, bool replaceAllowed, juce::String& error)
{
    if (fd >= 0 || !owned)
    {
        error = "not finished";
        return false;
    }
    if (!replaceFileAtomically(path, target, replaceAllowed, error))
        return false;
    owned = false;
    return true;
}

void TempSibling::discard()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (owned)
        ::unlink(path.getFullPathName().toRawUTF8());
    owned = false;
}

bool replaceFileAtomically(const juce::File& temporary, const juce::File& target, bool replaceAllowed,
                           juce::String& error)
{
    const char* from = temporary.getFullPathName().toRawUTF8();
    const char* to = target.getFullPathName().toRawUTF8();
    int rc = 0;
    if (replaceAllowed)
        rc = ::rename(from, to);
    else
    {
        rc = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS))
        {
            // A file system without the no-replace move: a hard link never replaces either.
            rc = ::link(from, to);
            if (rc == 0)
                ::unlink(from);
        }
    }
    if (rc == 0)
        return true;

    const int failure = errno;
    error = failure == EEXIST ? juce::String("exists") : "move failed (errno " + juce::String(failure) + ")";
    return false;
}

juce::File resolveLinkTarget(const juce::File& target)
{
    juce::File current = target;
    // A chain longer than the system's own limit is a loop; the last name found is used.
    for (int hop = 0; hop < 40; ++hop)
    {
        const auto path = current.getFullPathName();
        struct stat st {};
        if (::lstat(path.toRawUTF8(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        char buffer[4096];
        const ssize_t n = ::readlink(path.toRawUTF8(), buffer, sizeof(buffer) - 1);
        if (n <= 0)
            break;
        const juce::String link = juce::String::fromUTF8(buffer, static_cast<int>(n));
        current = current.getParentDirectory().getChildFile(link);
    }
    return current;
}

namespace
{
// Fills a new temporary sibling of `target` and moves it over the target. A target that is a
// symbolic link is written where the link points; a replaced file keeps its permission bits.
template <typename Fill>
bool writeThroughSibling(const juce::File& requested, Fill&& fill)
{
    const juce::File target = resolveLinkTarget(requested);
    const juce::File folder = target.getParentDirectory();
    if (!folder.isDirectory())
        folder.createDirectory();
    if (!folder.isDirectory() || target.isDirectory())
        return false;

    unsigned mode = 0644;
    bool keepMode = false;
    struct stat existing {};
    if (::stat(target.getFullPathName().toRawUTF8(), &existing) == 0 && S_ISREG(existing.st_mode))
    {
        mode = static_cast<unsigned>(existing.st_mode & 07777);
        keepMode = true;
    }

    const juce::String name = target.getFileName() + ".tmp-" + juce::Uuid().toString();
    TempSibling temporary;
    // Created owner-only; the replaced file's bits are set exactly (the umask does not apply).
    if (!temporary.create(folder, name, keepMode ? 0600 : mode))
        return false;
    if (keepMode && !temporary.setMode(mode))
        return false;
    juce::String error;
    return fill(temporary) && temporary.finish() && temporary.moveOnto(target, true, error);
}
}  // namespace

bool writeViaTempFile(const juce::File& source, const juce::File& target)
{
    return writeThroughSibling(target, [&](TempSibling& t) { return t.copyFrom(source); });
}

bool writeBytesViaTempFile(const void* data, std::size_t size, const juce::File& target)
{
    return writeThroughSibling(target, [&](TempSibling& t) { return size == 0 || t.write(data, size); });
}

}  // namespace tq::platform
