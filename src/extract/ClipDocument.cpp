#include "extract/ClipDocument.h"

#include "model/CanonicalNotes.h"
#include "model/NoteXml.h"
#include "model/XmlText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::extract
{
namespace
{

constexpr int kMaxTemporaryNameTries = 64;

std::uint32_t randomNameNumber()
{
    static std::random_device device;
    static std::mt19937 engine(device());
    std::uniform_int_distribution<std::uint32_t> pick(0, 2147483647u);
    return pick(engine);
}

bool writeAll(int fd, const char* data, std::size_t size) noexcept
{
    while (size > 0)
    {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Whether the regular file at path holds exactly these bytes.
bool holdsBytes(const juce::File& file, const char* data, std::size_t size)
{
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == size;
    char buffer[65536];
    std::size_t offset = 0;
    while (same && offset < size)
    {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof(buffer), size - offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || std::memcmp(buffer, data + offset, static_cast<std::size_t>(n)) != 0)
            same = false;
        else
            offset += static_cast<std::size_t>(n);
    }
    if (same)
    {
        char extra = 0;
        same = ::read(fd, &extra, 1) == 0;
    }
    ::close(fd);
    return same;
}

bool isRegularFile(const juce::File& file)
{
    struct stat st {};
    return ::lstat(file.getFullPathName().toRawUTF8(), &st) == 0 && S_ISREG(st.st_mode);
}

juce::String existsMessage(const juce::File& target)
{
    return target.getFullPathName() + " exists - pass overwrite to replace it";
}

}  // namespace

juce::String buildClipDocument(const NoteList& notes, const ClipHeader& header)
{
    NotesDocumentInfo info;
    info.appVersion = header.appVersion;
    info.pattern = header.patternName;
    info.key = header.key;
    info.bpm = header.bpm;
    info.meterNumerator = header.meterNumerator;
    info.meterDenominator = header.meterDenominator;
    return buildNotesDocument(notes, info);
}

std::unique_ptr<juce::XmlElement> writeNoteElement(const NoteData& note)
{
    return writeNotesXml(note);
}

juce::File clipCacheFile(const juce::File& cacheRoot, const juce::String& clipSha256)
{
    return cacheRoot.getChildFile("cache").getChildFile("clips").getChildFile(clipSha256 + ".tqnotes");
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

bool writeOutputFile(const juce::File& target, const juce::String& document, bool cacheMode, bool overwriteAllowed,
                     OutputReport& report)
{
    report = {};
    const char* bytes = document.toRawUTF8();
    const std::size_t size = utf8Size(document);

    report.existed = target.existsAsFile();
    if (report.existed)
    {
        if (cacheMode)
        {
            if (holdsBytes(target, bytes, size))
            {
                report.cached = true;
                return true;
            }
            report.repaired = true;
        }
        else if (!overwriteAllowed)
        {
            report.error = existsMessage(target);
            return false;
        }
    }

    // Runs that share a cache may create the same folders at the same moment; a level that
    // another run made first fails here but exists, so creation is tried again.
    const juce::File folder = target.getParentDirectory();
    for (int attempt = 0; attempt < 8 && !folder.isDirectory(); ++attempt)
        folder.createDirectory();
    if (!folder.isDirectory())
    {
        report.error = "cannot create " + folder.getFullPathName();
        return false;
    }

    // The temporary file is always new and ours alone: no existing file or link is followed.
    juce::File temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kMaxTemporaryNameTries && fd < 0; ++attempt)
    {
        temporary = folder.getChildFile("." + target.getFileName() + ".tmp-" + juce::String(randomNameNumber()));
        fd = ::open(temporary.getFullPathName().toRawUTF8(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        report.error = "cannot write " + temporary.getFullPathName();
        return false;
    }
    const bool written = writeAll(fd, bytes, size) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed)
    {
        ::unlink(temporary.getFullPathName().toRawUTF8());
        report.error = "cannot write " + temporary.getFullPathName();
        return false;
    }

    const bool replace = (cacheMode && report.existed) || overwriteAllowed;
    juce::String moveError;
    bool moved = replaceFileAtomically(temporary, target, replace, moveError);
    if (!moved && moveError == "exists" && cacheMode)
    {
        // Another run published this clip in the meantime.
        report.existed = true;
        if (holdsBytes(target, bytes, size))
        {
            ::unlink(temporary.getFullPathName().toRawUTF8());
            report.cached = true;
            return true;
        }
        if (isRegularFile(target))
        {
            report.repaired = true;
            moved = replaceFileAtomically(temporary, target, true, moveError);
        }
    }
    if (moved)
        return true;

    ::unlink(temporary.getFullPathName().toRawUTF8());
    if (moveError == "exists")
    {
        report.existed = true;
        report.error = existsMessage(target);
    }
    else
        report.error = "cannot publish the clip at " + target.getFullPathName() + ": " + moveError;
    return false;
}

}  // namespace tq::extract
