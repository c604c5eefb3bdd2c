#pragma once

// Reading a whole file the user named, or one found in a folder the program reads: a named pipe,
// a device or a link to one is refused rather than waited on or read without end. The file is
// opened without blocking, checked on the opened descriptor to be a regular file (links
// followed), and read to at most a limit whatever size it reports.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace tq::platform
{

enum class FileReadFault
{
    none,
    missing,     // nothing at the path (or a link that leads nowhere)
    notRegular,  // a folder, a named pipe, a device or a socket
    tooLarge,    // more bytes than the reader's limit
    empty,       // no bytes, for a reader that refuses an empty file
    unreadable   // it could not be opened or read
};

struct FileRead
{
    FileReadFault fault = FileReadFault::none;
    int error = 0;               // the system's error of a failed open or read
    std::int64_t limit = 0;      // the limit that was passed (for the reason)

    bool ok() const noexcept { return fault == FileReadFault::none; }
    // Why the file was not read, for a message: "not a regular file", "larger than 1 MB", ...
    juce::String reason() const;
};

// A reader's refusal naming the file: "Could not read song.mid: not a regular file".
juce::String couldNotRead (const juce::File& file, const juce::String& reason);

// The limit of readers that keep none of their own.
inline constexpr std::int64_t kOutsideFileLimit = std::int64_t (256) << 20;

// Whether the path names a regular file, links followed; nothing is opened.
bool isRegularFile (const juce::File& file);

// The limit of readers that stream a file of any size (audio, film).
inline constexpr std::int64_t kOutsideFileNoLimit = std::numeric_limits<std::int64_t>::max();

// What reading the file would meet, without reading it: the checks of readOutsideFile on the
// opened file and a first byte read, so a message can give the reason a reader found nothing.
// With `refuseEmpty` a file without bytes is a fault too.
FileRead checkOutsideFile (const juce::File& file, std::int64_t limit, bool refuseEmpty = false);

// The whole file into `bytes` (emptied first; empty again on a fault).
FileRead readOutsideFile (const juce::File& file, std::int64_t limit, juce::MemoryBlock& bytes, bool refuseEmpty = false);

// Bytes (a file's, a fetched answer's) as text, decoded as the framework's file reader does
// (UTF-8, or UTF-16 after its byte-order mark, else Windows-1252). A UTF-8 byte-order mark with nothing after it is empty
// text (the framework's decoder reads one byte past such bytes).
juce::String textFromBytes (const void* data, std::size_t size);

// The whole file as text, decoded as the framework's file reader does (UTF-8, or UTF-16 after
// its byte-order mark); `text` is empty on a fault.
FileRead readOutsideFileText (const juce::File& file, std::int64_t limit, juce::String& text);

// The text alone: empty when the file could not be read.
juce::String loadOutsideFileText (const juce::File& file, std::int64_t limit = kOutsideFileLimit);

} // namespace tq::platform
