/*
 * Reads files from outside the program under a size limit and reports failures as a FileRead with
 * a kind, an errno and the limit. Checking and reading both go through openRegular, which admits
 * regular files only and applies the limit to the reported size. Reading then counts the real
 * bytes again, because the reported size may be wrong or out of date. The text functions sit on
 * top of the byte reader and hand back empty text on failure.
 */
#include "platform/OutsideFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::platform
{

namespace
{

// Gigabytes are used for whole multiples only, and the smaller units round down: 1 << 30 gives "1
// GB", one and a half times that gives "1536 MB", and 1536 gives "1 KB".
juce::String sizeText (std::int64_t bytes)
{
    constexpr std::int64_t gigabyte = std::int64_t (1) << 30;
    if (bytes >= gigabyte && bytes % gigabyte == 0)
        return juce::String (bytes / gigabyte) + " GB";
    if (bytes >= (std::int64_t (1) << 20))
        return juce::String (bytes >> 20) + " MB";
    if (bytes >= 1024)
        return juce::String (bytes >> 10) + " KB";
    return juce::String (bytes) + " bytes";
}

FileRead fault (FileReadFault kind, std::int64_t limit, int error = 0)
{
    FileRead read;
    read.fault = kind;
    read.error = error;
    read.limit = limit;
    return read;
}

// A path that leads through a plain file or a loop of links counts as missing, like one that does
// not exist.
FileReadFault faultOfErrno (int error)
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP ? FileReadFault::missing : FileReadFault::unreadable;
}

// Closes the file on each way out of the callers. It is handed on by reference, since a copy would
// close the same descriptor twice.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
};

// Opens a regular file of at most `limit` bytes (by its reported size) into `in`.
FileRead openRegular (const juce::File& file, std::int64_t limit, Descriptor& in, struct stat& st)
{
    if (file == juce::File())
        return fault (FileReadFault::missing, limit);
    const auto path = file.getFullPathName();

    // Looked at before the open too: opening some devices is itself an act.
    if (::stat (path.toRawUTF8(), &st) != 0)
        return fault (faultOfErrno (errno), limit, errno);
    if (! S_ISREG (st.st_mode))
        return fault (FileReadFault::notRegular, limit);

    // With O_NONBLOCK, a pipe that took the file's place cannot stall the open; O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    do
        in.fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (in.fd < 0 && errno == EINTR);
    if (in.fd < 0)
        return fault (faultOfErrno (errno), limit, errno);
    // What was opened may have been swapped for something else since the look.
    if (::fstat (in.fd, &st) != 0)
        return fault (FileReadFault::unreadable, limit, errno);
    if (! S_ISREG (st.st_mode))
        return fault (FileReadFault::notRegular, limit);
    // The limit is inclusive: with a limit of 10, a file of 10 bytes passes and one of 11 does
    // not.
    if (st.st_size > limit)
        return fault (FileReadFault::tooLarge, limit);
    FileRead read;
    read.limit = limit;
    return read;
}

} // namespace

juce::String FileRead::reason() const
{
    switch (fault)
    {
        case FileReadFault::none: return {};
        case FileReadFault::missing: return "not found";
        case FileReadFault::notRegular: return "not a regular file";
        case FileReadFault::tooLarge: return "larger than " + sizeText (limit);
        case FileReadFault::empty: return "empty file";
        case FileReadFault::unreadable:
            return error != 0 ? "unreadable (" + juce::String (std::strerror (error)) + ")" : juce::String ("unreadable");
    }
    return {};
}

juce::String couldNotRead (const juce::File& file, const juce::String& reason)
{
    return "Could not read " + file.getFileName() + ": " + reason;
}

bool isRegularFile (const juce::File& file)
{
    struct stat st {};
    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &st) == 0 && S_ISREG (st.st_mode);
}

// Runs the same opening checks as a full read, but fetches a single byte. Success therefore says
// that reading can start, not that the whole file can be read.
FileRead checkOutsideFile (const juce::File& file, std::int64_t limit, bool refuseEmpty)
{
    // A negative limit acts as 0, which lets through nothing but files reported as empty.
    limit = std::max<std::int64_t> (limit, 0);
    Descriptor in;
    struct stat st {};
    if (auto opened = openRegular (file, limit, in, st); ! opened.ok())
        return opened;
    char first = 0;
    ssize_t n = 0;
    // Really reading shows errors that opening does not, and finds content in files that report
    // size 0, as those under /proc do.
    do
        n = ::pread (in.fd, &first, 1, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return fault (FileReadFault::unreadable, limit, errno);
    if (n == 0 && refuseEmpty)
        return fault (FileReadFault::empty, limit);
    FileRead read;
    read.limit = limit;
    return read;
}

// Clears the block first and again on a fault, so the caller never gets part of a file.
FileRead readOutsideFile (const juce::File& file, std::int64_t limit, juce::MemoryBlock& bytes, bool refuseEmpty)
{
    bytes.reset();
    limit = std::max<std::int64_t> (limit, 0);
    Descriptor in;
    struct stat st {};
    if (auto opened = openRegular (file, limit, in, st); ! opened.ok())
        return opened;

    // The reported size is where reading starts, not where it stops: a file may grow meanwhile.
    const auto cap = static_cast<std::size_t> (limit) + 1;
    std::size_t got = 0;
    // The extra byte leaves room to see the end of the file. With a limit of 10 and a reported
    // size of 4 the buffer has 5 bytes: one read brings 4, the next returns 0, and the buffer need
    // not grow.
    std::size_t size = std::min (cap, static_cast<std::size_t> (st.st_size) + 1);
    bytes.setSize (size, false);
    for (;;)
    {
        if (got == size)
        {
            // A full buffer at the cap holds limit + 1 bytes, which proves the file too large
            // without reading the rest.
            if (size >= cap)
            {
                bytes.reset();
                return fault (FileReadFault::tooLarge, limit);
            }
            // Doubling keeps the number of reallocations low, and the floor of 4096 helps files
            // that report size 0.
            size = std::min (cap, std::max<std::size_t> (size * 2, 4096));
            bytes.setSize (size, false);
        }
        const auto n = ::read (in.fd, static_cast<char*> (bytes.getData()) + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            // Saved first, because freeing the block may change errno.
            const int error = errno;
            bytes.reset();
            return fault (FileReadFault::unreadable, limit, error);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t> (n);
    }
    if (got > static_cast<std::size_t> (limit))
    {
        bytes.reset();
        return fault (FileReadFault::tooLarge, limit);
    }
    // Cuts off the unused tail, so the block's size is the number of bytes read.
    bytes.setSize (got, false);
    if (got == 0 && refuseEmpty)
        return fault (FileReadFault::empty, limit);
    FileRead read;
    read.limit = limit;
    return read;
}

juce::String textFromBytes (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0 || size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return {};
    const auto* bytes = static_cast<const unsigned char*> (data);
    // These three bytes are a UTF-8 byte order mark with nothing after it, so there is no text.
    if (size == 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        return {};
    return juce::String::createStringFromData (data, static_cast<int> (size));
}

FileRead readOutsideFileText (const juce::File& file, std::int64_t limit, juce::String& text)
{
    text = {};
    juce::MemoryBlock bytes;
    // The string conversion takes its size as an int, so the limit is lowered to what an int can
    // hold; a larger file is then a tooLarge fault instead of silently empty text.
    const auto read = readOutsideFile (file, std::min<std::int64_t> (limit, std::numeric_limits<int>::max()), bytes);
    if (read.ok())
        text = textFromBytes (bytes.getData(), bytes.getSize());
    return read;
}

// Drops the fault, so an empty result can mean an empty file or a failed read; readOutsideFileText
// tells them apart.
juce::String loadOutsideFileText (const juce::File& file, std::int64_t limit)
{
    juce::String text;
    readOutsideFileText (file, limit, text);
    return text;
}

} // namespace tq::platform
