/*
 * Finds out why a folder refuses new files by asking the file system first and then really
 * creating, writing and syncing a one-byte probe. The resulting errno is turned into words, and a
 * writer's own reason serves as fallback when the probe meets no error.
 */
#include "platform/FolderWriteCheck.h"

#include "platform/SafeFileWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tq::platform
{

int folderWriteError(const juce::File& wanted)
{
    auto folder = wanted;
    // Stops at the root, which is its own parent, so the walk ends even when nothing on the path
    // exists.
    while (!folder.exists() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();
    const auto path = folder.getFullPathName();
    struct statvfs fs {};
    if (::statvfs(path.toRawUTF8(), &fs) != 0)
        return errno;
    if ((fs.f_flag & ST_RDONLY) != 0)
        return EROFS;
    if (fs.f_bavail == 0)
        return ENOSPC;

    // The process id keeps two running processes from colliding on the name under O_EXCL.
    const auto probe = folder.getChildFile(".tonquill-write-check-" + juce::String(static_cast<int>(::getpid())));
    const int fd = ::open(probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    const char byte = 0;
    int error = 0;
    // The fsync brings out errors that a buffered write would not report yet.
    if (::write(fd, &byte, 1) != 1 || ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    ::unlink(probe.getFullPathName().toRawUTF8());
    return error;
}

juce::String writeErrorText(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return "the disk is full";
    if (error == EROFS)
        return "the disk is read-only";
    return systemErrorText(error);
}

juce::String whyFolderTakesNoFile(const juce::File& folder, const juce::String& writerReason)
{
    if (const auto reason = writeErrorText(folderWriteError(folder)); reason.isNotEmpty())
        return reason;
    return writerReason.isNotEmpty() ? writerReason : juce::String("it could not be written");
}

juce::String pathForNotice(const juce::File& file)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    // With "/" as home, nearly all paths would count as inside it and be shortened.
    if (home.getFullPathName().length() > 1 && file.isAChildOf(home))
        return "~/" + file.getRelativePathFrom(home);
    return file.getFullPathName();
}

}  // namespace tq::platform
