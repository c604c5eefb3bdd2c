#include "platform/SafeFileWrite.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::platform
{

TempSibling::~TempSibling()
{
    discard();
}

bool TempSibling::failed()
{
    failure = errno;
    return false;
}

bool TempSibling::create(const juce::File& folder, const juce::String& name, unsigned mode)
{
    discard();
    path = folder.getChildFile(name);
    const auto* name8 = path.getFullPathName().toRawUTF8();
    // A sweep may take a file in the moment between its creation and its lock: it is then
    // gone from the folder, and a new one is made.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        fd = ::open(name8, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd < 0)
            return failed();
        struct stat st {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
        {
            owned = true;
            return true;
        }
        ::close(fd);
        fd = -1;
    }
    return false;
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
            return failed();
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool TempSibling::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (fd < 0)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t n = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return failed();
        }
        if (n == 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool TempSibling::setMode(unsigned mode)
{
    return fd >= 0 && (::fchmod(fd, static_cast<mode_t>(mode)) == 0 || failed());
}

bool TempSibling::copyFrom(const juce::File& source)
{
    const int in = ::open(source.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failed();
    struct stat st {};
    bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[65536];
    while (ok)
    {
        const ssize_t n = ::read(in, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = failed();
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
    finished = fd >= 0 && (::fsync(fd) == 0 || failed());
    return finished;
}

bool TempSibling::moveOnto(const juce::File& target, bool replaceAllowed, juce::String& error)
{
    if (!finished || !owned)
    {
        error = "not finished";
        return false;
    }
    if (!replaceFileAtomically(path, target, replaceAllowed, error))
        return failed();
    // The file is the target now: closing it gives up the lock.
    owned = false;
    finished = false;
    ::close(fd);
    fd = -1;
    return true;
}

void TempSibling::discard()
{
    // Removed before it is closed, so no sweep sees it unlocked.
    if (owned)
        ::unlink(path.getFullPathName().toRawUTF8());
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    owned = false;
    finished = false;
}

namespace
{
constexpr std::size_t kTempMarkLength = 5 + 32;  // ".tmp-" and 32 hex digits

// The target name of a temporary sibling's name; empty when the name is not one.
std::string tempSiblingTarget(const char* name)
{
    const std::size_t length = std::strlen(name);
    if (length <= kTempMarkLength || std::strncmp(name + length - kTempMarkLength, ".tmp-", 5) != 0)
        return {};
    for (std::size_t i = length - 32; i < length; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])))
            return {};
    return std::string(name, length - kTempMarkLength);
}
}  // namespace

int removeAbandonedTempFiles(const juce::File& folder, const std::function<bool(const juce::String&)>& acceptTarget)
{
    const std::string path = folder.getFullPathName().toStdString();
    DIR* dir = path.empty() ? nullptr : ::opendir(path.c_str());
    if (dir == nullptr)
        return 0;
    const int dirFd = ::dirfd(dir);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir))
    {
        const auto target = tempSiblingTarget(entry->d_name);
        if (target.empty() || (acceptTarget && !acceptTarget(juce::String::fromUTF8(target.c_str()))))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {}, named {};
        // A writer holds its file locked until it is moved or removed; only the same regular
        // file, still under this name and unlocked, goes.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
            && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev
            && named.st_ino == held.st_ino && ::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

int removeAbandonedTempSiblings(const juce::File& target)
{
    const auto name = target.getFileName();
    return removeAbandonedTempFiles(target.getParentDirectory(), [&name](const juce::String& t) { return t == name; });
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
    error = failure == EEXIST ? juce::String("exists") : "move failed (" + systemErrorText(failure) + ")";
    errno = failure;
    return false;
}

namespace
{
// A chain of links longer than the system's own limit is a loop; the last name found is used.
constexpr int kMaxLinkHops = 40;

// Where the link at `path` points (taken relative to its folder), its own status in `link`;
// nothing when the path is no link that can be read.
std::optional<juce::File> linkDestination(const juce::File& path, struct stat& link)
{
    const auto name = path.getFullPathName();
    if (::lstat(name.toRawUTF8(), &link) != 0 || !S_ISLNK(link.st_mode))
        return std::nullopt;
    char buffer[4096];
    const ssize_t n = ::readlink(name.toRawUTF8(), buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return std::nullopt;
    return path.getParentDirectory().getChildFile(juce::String::fromUTF8(buffer, static_cast<int>(n)));
}
}  // namespace

juce::File resolveLinkTarget(const juce::File& target)
{
    juce::File current = target;
    struct stat link {};
    for (int hop = 0; hop < kMaxLinkHops; ++hop)
    {
        const auto next = linkDestination(current, link);
        if (!next)
            break;
        current = *next;
    }
    return current;
}

bool mayFollowLink(uid_t user, uid_t linkOwner, uid_t folderOwner, unsigned folderMode)
{
    const unsigned shared = S_ISVTX | S_IWOTH;
    return (folderMode & shared) != shared || linkOwner == user || linkOwner == folderOwner;
}

LinkFollow followLinksForWrite(const juce::File& path)
{
    LinkFollow result { path, {}, {} };
    struct stat link {}, folder {};
    for (int hop = 0; hop < kMaxLinkHops; ++hop)
    {
        const auto next = linkDestination(result.target, link);
        if (!next)
            break;
        if (::stat(result.target.getParentDirectory().getFullPathName().toRawUTF8(), &folder) != 0
            || !mayFollowLink(::geteuid(), link.st_uid, folder.st_uid, static_cast<unsigned>(folder.st_mode)))
        {
            result.refusedLink = result.target;
            result.refusedTarget = *next;
            break;
        }
        result.target = *next;
    }
    return result;
}

juce::String linkRefusal(const juce::File& path)
{
    const auto follow = followLinksForWrite(path);
    if (follow.refusedLink == juce::File())
        return {};
    return follow.refusedLink.getFullPathName() + " is a link to " + follow.refusedTarget.getFullPathName()
           + " that another user made in a shared folder; Tonquill does not write through it.";
}

juce::String writeRefusal(const juce::File& path)
{
    if (auto refusal = linkRefusal(path); refusal.isNotEmpty())
        return refusal;
    const auto target = followLinksForWrite(path).target;
    struct stat st {}, folder {};
    if (::lstat(target.getFullPathName().toRawUTF8(), &st) != 0)
        return {};
    // (a folder is left to the writer, which says "Is a directory")
    if (S_ISDIR(st.st_mode))
        return {};
    if (!S_ISREG(st.st_mode))
        return target.getFullPathName() + " is not a regular file; Tonquill does not write over it.";
    // The kernel's rule for files in sticky folders open to all (as for links): only a file of
    // the user's own or of the folder's owner is replaced there.
    if (::stat(target.getParentDirectory().getFullPathName().toRawUTF8(), &folder) == 0
        && !mayFollowLink(::geteuid(), st.st_uid, folder.st_uid, static_cast<unsigned>(folder.st_mode)))
        return target.getFullPathName() + " belongs to another user in a shared folder; Tonquill does not replace it.";
    return {};
}

namespace
{
// Closes the descriptor on a thread of its own: the last close of a replaced file frees its
// blocks and cached pages, which takes a while for a large one.
void closeElsewhere(int fd)
{
    if (fd < 0)
        return;
    try
    {
        std::thread([fd] { ::close(fd); }).detach();
    }
    catch (const std::system_error&)
    {
        ::close(fd);
    }
}

// Why a folder that should hold a file is not there: the nearest part of its path that exists
// is no folder, or the first missing one cannot be made.
int missingFolderError(const juce::File& folder)
{
    juce::File missing = folder;
    for (juce::File at = folder;; missing = at, at = at.getParentDirectory())
    {
        struct stat st {};
        if (::stat(at.getFullPathName().toRawUTF8(), &st) == 0)
        {
            if (!S_ISDIR(st.st_mode))
                return ENOTDIR;
            if (at == missing)
                return 0;
            if (::mkdir(missing.getFullPathName().toRawUTF8(), 0700) != 0)
                return errno;
            ::rmdir(missing.getFullPathName().toRawUTF8());
            return 0;
        }
        if (errno != ENOENT)
            return errno;
        if (at.getParentDirectory() == at)
            return ENOENT;
    }
}

// Fills a new temporary sibling of `target` and moves it over the target. A target that is a
// symbolic link is written where the link points, when it may be followed; a replaced file keeps
// its permission bits. A failure leaves the system's reason in `reason` when one is given.
template <typename Fill>
bool writeThroughSibling(const juce::File& requested, Fill&& fill, juce::String* reason = nullptr)
{
    const auto fail = [reason](int error) {
        if (reason != nullptr)
            *reason = systemErrorText(error);
        return false;
    };
    if (const auto refusal = writeRefusal(requested); refusal.isNotEmpty())
    {
        if (reason != nullptr)
            *reason = refusal;
        return false;
    }
    const auto follow = followLinksForWrite(requested);
    const juce::File& target = follow.target;
    const juce::File folder = target.getParentDirectory();
    if (!folder.isDirectory())
        folder.createDirectory();
    if (!folder.isDirectory())
        return fail(missingFolderError(folder));
    if (target.isDirectory())
        return fail(EISDIR);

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
        return fail(temporary.lastError());
    if (keepMode && !temporary.setMode(mode))
        return fail(temporary.lastError());
    juce::String error;
    if (!(fill(temporary) && temporary.finish()))
        return fail(temporary.lastError());
    // A large replaced file is held open across the move, so that letting go of it is not done here.
    constexpr off_t kLargeFile = off_t(1) << 22;
    const int replaced = keepMode && existing.st_size >= kLargeFile ? ::open(target.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    const bool moved = temporary.moveOnto(target, true, error);
    closeElsewhere(replaced);
    if (!moved)
        return fail(temporary.lastError());
    removeAbandonedTempSiblings(target);
    return true;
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

bool writeThroughTempFile(const juce::File& target, const std::function<bool(TempSibling&)>& fill)
{
    return fill != nullptr && writeThroughSibling(target, fill);
}

bool writeViaTempFile(const juce::File& source, const juce::File& target, juce::String& reason)
{
    reason.clear();
    return writeThroughSibling(target, [&](TempSibling& t) { return t.copyFrom(source); }, &reason);
}

bool writeThroughTempFile(const juce::File& target, const std::function<bool(TempSibling&)>& fill, juce::String& reason)
{
    reason.clear();
    return fill != nullptr && writeThroughSibling(target, fill, &reason);
}

juce::String systemErrorText(int error)
{
    if (error == 0)
        return {};
    char buffer[256] = {};
    // The GNU strerror_r, which may return a text of its own instead of filling the buffer.
    return juce::String::fromUTF8(::strerror_r(error, buffer, sizeof(buffer)));
}

}  // namespace tq::platform
