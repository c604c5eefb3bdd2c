/*
 * Keeps one locked file for the running instance and rewrites it whole when the work or the quit
 * state changes. open() creates and locks it, setWork() and markQuit() change the members and call
 * write(), and then either remove() deletes the file or release() closes it and leaves it behind.
 * findLeft() is the reading side: it tries the lock of each record in a folder and parses those it
 * could take. The lock ends with the descriptor, so a killed process frees its record without any
 * code running.
 */
#include "platform/SessionRecord.h"

#include "platform/OutsideFile.h"

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::platform
{

namespace
{
constexpr const char* kSuffix = ".session";
constexpr juce::int64 kMaxRecordBytes = 1 << 16;
} // namespace

SessionRecord::~SessionRecord()
{
    release();
}

bool SessionRecord::open (const juce::File& folder, Role r)
{
    release();
    if (folder == juce::File() || ! folder.createDirectory().wasOk())
        return false;
    // The random part keeps names apart when a process id is used again; O_EXCL below then insists
    // on a new file.
    path = folder.getChildFile (juce::String ((juce::int64) ::getpid()) + "-" + juce::Uuid().toString() + kSuffix);
    fd = ::open (path.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A findLeft() elsewhere can hold the lock for a moment just after the creation; the new file
    // is then removed and open() fails.
    if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (fd);
        fd = -1;
        ::unlink (path.getFullPathName().toRawUTF8());
        return false;
    }
    role = r;
    // Forgets what an earlier record of this object held, so that the first write carries the role
    // alone.
    work = juce::File();
    sketch = juce::File();
    quit = false;
    write();
    return true;
}

void SessionRecord::setWork (const juce::File& file, const juce::File& sketchFile)
{
    // An unchanged pair costs no disk sync and leaves the modification time alone, by which
    // findLeft() sorts.
    if (fd < 0 || (file == work && sketchFile == sketch))
        return;
    work = file;
    sketch = sketchFile;
    write();
}

void SessionRecord::markQuit()
{
    if (fd < 0)
        return;
    quit = true;
    write();
}

void SessionRecord::remove()
{
    if (fd < 0)
        return;
    // Unlinked while still locked, so no start takes it for a left one in between.
    ::unlink (path.getFullPathName().toRawUTF8());
    ::close (fd);
    fd = -1;
}

void SessionRecord::release()
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

void SessionRecord::write()
{
    juce::String text;
    text << "role=" << (role == Role::primary ? "primary" : "second") << "\n";
    // An empty sketch value says that the work has no sketch file; without work the line is left
    // out, and the reader's optional stays unset.
    if (work != juce::File())
        text << "work=" << work.getFullPathName() << "\n"
             << "sketch=" << (sketch != juce::File() ? sketch.getFullPathName() : juce::String()) << "\n";
    if (quit)
        text << "quit=1\n";
    const std::string bytes = text.toStdString();
    // One write from the start, then the rest cut: a reader never sees two records mixed.
    if (::pwrite (fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t> (bytes.size())
        && ::ftruncate (fd, static_cast<off_t> (bytes.size())) == 0)
        ::fdatasync (fd);
}

std::vector<SessionRecord::Left> SessionRecord::findLeft (const juce::File& folder)
{
    std::vector<Left> left;
    if (! folder.isDirectory())
        return left;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + kSuffix))
    {
        // O_NONBLOCK keeps a pipe with a matching name from blocking the open, and O_NOFOLLOW
        // refuses a link.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // flock belongs to the open file, not to the process, so a record this very process holds
        // also counts as held. The close below drops the lock again: being listed reserves
        // nothing.
        const bool unheld = ::flock (fd, LOCK_EX | LOCK_NB) == 0 && ::fstat (fd, &st) == 0 && S_ISREG (st.st_mode);
        ::close (fd);
        if (! unheld)
            continue;
        Left record;
        record.record = file;
        if (juce::String text; readOutsideFileText (file, kMaxRecordBytes, text).ok())
        {
            juce::StringArray lines;
            lines.addLines (text);
            for (const auto& line : lines)
            {
                // Split at the first "=" only, so a path may contain more of them: "work=/a=b"
                // gives the key "work" and the value "/a=b".
                const auto key = line.upToFirstOccurrenceOf ("=", false, false);
                const auto value = line.fromFirstOccurrenceOf ("=", false, false);
                if (key == "role")
                    record.role = value == "second" ? Role::second : Role::primary;
                else if (key == "work" && juce::File::isAbsolutePath (value))
                    record.work = juce::File (value);
                else if (key == "sketch")
                    record.sketch = juce::File::isAbsolutePath (value) ? juce::File (value) : juce::File();
                else if (key == "quit")
                    record.quit = value == "1";
            }
        }
        left.push_back (record);
    }
    std::stable_sort (left.begin(), left.end(), [] (const Left& a, const Left& b) {
        return a.record.getLastModificationTime() > b.record.getLastModificationTime();
    });
    return left;
}

} // namespace tq::platform
