/*
 * Moves a file into the user's home trash folder. The mover first claims a free name by
 * exclusively creating its info record, then renames the file to the matching name under "files",
 * so the record exists before the file arrives. When the rename reports another file system, it
 * copies the file and deletes the source. When the move fails, it removes the record again and
 * hands the reason back in the error string.
 */
#include "platform/Trash.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tq::platform
{
namespace
{
// Percent-escapes everything but unreserved characters and "/".
juce::String escapedPath (const juce::String& path)
{
    juce::String out;
    const auto utf8 = path.toUTF8();
    for (const char* p = utf8.getAddress(); *p != 0; ++p)
    {
        // The unsigned cast keeps bytes above 0x7F valid for isalnum and two digits long in hex: a
        // space becomes %20, and the two UTF-8 bytes of an e with acute accent become %C3%A9.
        const auto c = static_cast<unsigned char> (*p);
        if (std::isalnum (static_cast<int> (c)) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char> (c);
        else
            out += juce::String::formatted ("%%%02X", c);
    }
    return out;
}

// Creates info/<name>.trashinfo exclusively; false when the name is taken or the write fails.
bool writeInfo (const juce::File& info, const juce::String& originalPath)
{
    const int fd = ::open (info.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const auto text = "[Trash Info]\nPath=" + escapedPath (originalPath) + "\nDeletionDate="
                      + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
    const auto utf8 = text.toUTF8();
    const auto size = std::strlen (utf8.getAddress());
    // A short write counts as a failure, and fsync puts the record on disk before the caller moves
    // the file.
    const bool ok = ::write (fd, utf8.getAddress(), size) == static_cast<ssize_t> (size) && ::fsync (fd) == 0;
    ::close (fd);
    if (! ok)
        info.deleteFile();
    return ok;
}
} // namespace

juce::File getHomeTrashFolder()
{
    // An unset or relative variable falls back to the folder under the user's home.
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto base = juce::File::isAbsolutePath (dataHome)
                          ? juce::File (dataHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("Trash");
}

bool moveFileToTrash (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "No such file";
        return false;
    }
    const auto trash = getHomeTrashFolder();
    const auto files = trash.getChildFile ("files"), info = trash.getChildFile ("info");
    if (! files.createDirectory() || ! info.createDirectory())
    {
        error = "Could not create " + trash.getFullPathName();
        return false;
    }

    // Claim a name by creating its info file first, as the layout asks.
    const auto stem = file.getFileNameWithoutExtension(), extension = file.getFileExtension();
    juce::File infoFile, target;
    for (int n = 1; n < 10000; ++n)
    {
        const auto name = n == 1 ? file.getFileName() : stem + " " + juce::String (n) + extension;
        target = files.getChildFile (name);
        infoFile = info.getChildFile (name + ".trashinfo");
        // A file can sit in "files" without an info record; rename would silently replace it, so
        // its name counts as taken.
        if (target.exists())
            continue;
        if (writeInfo (infoFile, file.getFullPathName()))
            break;
        if (errno != EEXIST)
        {
            error = "Could not write " + infoFile.getFullPathName();
            return false;
        }
        infoFile = juce::File();
    }
    if (infoFile == juce::File())
    {
        error = "No free name in the trash";
        return false;
    }

    if (std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;
    // Saved at once, since the calls below may overwrite errno.
    const int renameError = errno;
    // The source is deleted only after the copy has succeeded.
    if (renameError == EXDEV && file.copyFileTo (target) && file.deleteFile())
        return true;
    // If the source could not be deleted after copying, the copy goes, so the file does not end up
    // in both places.
    target.deleteFile();
    infoFile.deleteFile();
    error = juce::String (std::strerror (renameError));
    return false;
}

} // namespace tq::platform
