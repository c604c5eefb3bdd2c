#include "extract/ClipDocument.h"

#include "model/CanonicalNotes.h"
#include "model/xml/NoteXml.h"
#include "model/xml/XmlText.h"
#include "platform/SafeFileWrite.h"

#include <cerrno>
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

// What the target is now, links followed; nothing when it does not exist.
struct ExistingTarget
{
    bool exists = false;
    bool regular = false;
    bool isSource = false;
    unsigned mode = 0;
};

ExistingTarget inspectTarget(const juce::File& target, const juce::File& source)
{
    ExistingTarget found;
    struct stat st {};
    if (::stat(target.getFullPathName().toRawUTF8(), &st) != 0)
        return found;
    found.exists = true;
    found.regular = S_ISREG(st.st_mode);
    found.mode = static_cast<unsigned>(st.st_mode & 0777);
    struct stat from {};
    found.isSource = source != juce::File() && ::stat(source.getFullPathName().toRawUTF8(), &from) == 0
                     && from.st_dev == st.st_dev && from.st_ino == st.st_ino;
    return found;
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

bool writeOutputFile(const juce::File& target, const juce::String& document, bool cacheMode, bool overwriteAllowed,
                     OutputReport& report, const juce::File& source)
{
    report = {};
    const char* bytes = document.toRawUTF8();
    const std::size_t size = utf8Size(document);

    // An existing target that may never be replaced, overwriting or not: the sketch itself, and
    // devices, pipes and folders, which a move would turn into a plain file. Nothing is read
    // from it or written.
    const ExistingTarget existing = inspectTarget(target, source);
    if (existing.isSource || (existing.exists && !existing.regular))
    {
        report.existed = true;
        report.error = target.getFullPathName()
                       + (existing.isSource ? " is the sketch being read - choose another output" : " is not a regular file");
        return false;
    }

    report.existed = existing.exists;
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

    // The temporary file is always new and ours alone: no existing file or link is followed. A
    // new output is created as any new file is (0666 less the umask); one that replaces a file
    // takes that file's permission bits.
    platform::TempSibling temporary;
    bool created = false;
    const unsigned createMode = existing.exists ? 0600u : 0666u;
    for (int attempt = 0; attempt < kMaxTemporaryNameTries && !created; ++attempt)
    {
        created = temporary.create(folder, "." + target.getFileName() + ".tmp-" + juce::String(randomNameNumber()),
                                   createMode);
        if (!created && errno != EEXIST)
            break;
    }
    if (created && existing.exists && !temporary.setMode(existing.mode))
        created = false;
    if (!created || !temporary.write(bytes, size) || !temporary.finish())
    {
        report.error = "cannot write " + temporary.file().getFullPathName();
        return false;
    }

    const bool replace = (cacheMode && report.existed) || overwriteAllowed;
    juce::String moveError;
    bool moved = temporary.moveOnto(target, replace, moveError);
    if (!moved && moveError == "exists" && cacheMode)
    {
        // Another run published this clip in the meantime.
        report.existed = true;
        if (holdsBytes(target, bytes, size))
        {
            temporary.discard();
            report.cached = true;
            return true;
        }
        if (isRegularFile(target))
        {
            report.repaired = true;
            moved = temporary.moveOnto(target, true, moveError);
        }
    }
    if (moved)
        return true;

    temporary.discard();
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
