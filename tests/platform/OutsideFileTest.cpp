// Whole-file reads of what a user names: regular files (links to them too) are read whole, a
// named pipe, a device or a folder is refused at once, and no read passes its limit, whatever
// size the file reports.

#include "SafeWriteFolder.h"
#include "platform/OutsideFile.h"
#include "support/HostileInput.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace tq::platform
{
namespace
{

using OutsideFiles = SafeWriteFolder;

TEST_F (OutsideFiles, RegularFilesAndLinksToThemAreReadAndAnythingElseIsRefused)
{
    const auto text = folder.getChildFile ("text.txt");
    ASSERT_TRUE (text.replaceWithText ("twelve bytes", false, false, "\n"));
    const auto empty = folder.getChildFile ("empty.txt");
    ASSERT_TRUE (empty.create().wasOk());
    const auto link = folder.getChildFile ("link.txt");
    ASSERT_EQ (::symlink (text.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto dangling = folder.getChildFile ("dangling.txt");
    ASSERT_EQ (::symlink (folder.getChildFile ("gone").getFullPathName().toRawUTF8(), dangling.getFullPathName().toRawUTF8()), 0);
    const auto zero = test::makeLinkToZeroDevice (folder, "zero.txt");
    const auto pipe = test::makeNamedPipe (folder, "fifo.txt");
    ASSERT_NE (zero, juce::File());
    ASSERT_NE (pipe, juce::File());

    struct Case
    {
        juce::File file;
        FileReadFault fault;
        std::string bytes;
    };
    const Case cases[] = {
        { text, FileReadFault::none, "twelve bytes" },
        { empty, FileReadFault::none, "" },
        { link, FileReadFault::none, "twelve bytes" },
        { zero, FileReadFault::notRegular, "" },
        { pipe, FileReadFault::notRegular, "" },
        { juce::File ("/dev/null"), FileReadFault::notRegular, "" },
        { folder, FileReadFault::notRegular, "" },
        { folder.getChildFile ("missing.txt"), FileReadFault::missing, "" },
        { dangling, FileReadFault::missing, "" },
        { juce::File(), FileReadFault::missing, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        // In a child: a reader that waited on the pipe or read the device without end would
        // hang or crash it, not this test.
        juce::MemoryBlock bytes;
        EXPECT_EQ (test::runInChild ([&] { return readOutsideFile (c.file, 1 << 20, bytes).fault == c.fault; }, 20), "finished");
        EXPECT_EQ (readOutsideFile (c.file, 1 << 20, bytes).fault, c.fault);
        EXPECT_EQ (bytes.toString().toStdString(), c.bytes);
        juce::String asText;
        EXPECT_EQ (readOutsideFileText (c.file, 1 << 20, asText).fault, c.fault);
        EXPECT_EQ (asText.toStdString(), c.bytes);
    }
    juce::MemoryBlock scratch;
    EXPECT_EQ (readOutsideFile (pipe, 100, scratch).reason(), "not a regular file");
    EXPECT_EQ (readOutsideFile (folder.getChildFile ("missing.txt"), 100, scratch).reason(), "not found");
    EXPECT_TRUE (isRegularFile (link));
    EXPECT_FALSE (isRegularFile (zero));
    EXPECT_FALSE (isRegularFile (pipe));
}

// The check before a reader gives up gives the reason the read meets, reading no more than a
// byte: a file that does not open, one whose first read fails, one past the limit.
TEST_F (OutsideFiles, TheCheckGivesTheReasonAReadWouldMeet)
{
    const auto text = folder.getChildFile ("text.txt");
    ASSERT_TRUE (text.replaceWithText ("twelve bytes", false, false, "\n"));
    const auto pipe = test::makeNamedPipe (folder, "fifo.txt");
    const auto big = test::makeSparseFile (folder, "big.bin", juce::int64 (300) << 20);
    ASSERT_NE (pipe, juce::File());
    ASSERT_NE (big, juce::File());
    const auto noRead = test::makeLinkToUnreadableFile (folder, "noread.txt");

    struct Case
    {
        juce::File file;
        juce::String reason;  // empty: readable
    };
    const Case cases[] = {
        { text, "" },
        { pipe, "not a regular file" },
        { big, "larger than 64 MB" },
        { juce::File ("/proc/self/mem"), "unreadable (Input/output error)" },  // opens; its first read fails
        { folder.getChildFile ("missing.txt"), "not found" },
        { noRead, "unreadable (Permission denied)" },
    };
    for (const auto& c : cases)
    {
        if (c.file == juce::File())
            continue;  // no unreadable file on this system
        SCOPED_TRACE (c.file.getFullPathName());
        EXPECT_EQ (test::runInChild ([&] { return checkOutsideFile (c.file, std::int64_t (64) << 20).reason() == c.reason; }, 20),
                   "finished");
        EXPECT_EQ (checkOutsideFile (c.file, std::int64_t (64) << 20).reason(), c.reason);
    }
}

// A reader that has nothing to take from an empty file refuses it as such; one that may read
// an empty file reads it. A limit of whole gigabytes is said in gigabytes.
TEST_F (OutsideFiles, AnEmptyFileIsAFaultOnlyWhereTheReaderSaysSo)
{
    const auto empty = test::makeSparseFile (folder, "empty.bin", 0);
    const auto huge = test::makeSparseFile (folder, "huge.bin", (juce::int64 (1) << 30) + 1);
    ASSERT_NE (empty, juce::File());
    ASSERT_NE (huge, juce::File());
    EXPECT_TRUE (checkOutsideFile (empty, 100).ok());
    EXPECT_EQ (checkOutsideFile (empty, 100, true).reason(), "empty file");
    juce::MemoryBlock bytes;
    EXPECT_TRUE (readOutsideFile (empty, 100, bytes).ok());
    EXPECT_EQ (readOutsideFile (empty, 100, bytes, true).fault, FileReadFault::empty);
    EXPECT_EQ (checkOutsideFile (huge, std::int64_t (1) << 30, true).reason(), "larger than 1 GB");
    EXPECT_EQ (checkOutsideFile (huge, std::int64_t (3) << 28, true).reason(), "larger than 768 MB");
    EXPECT_EQ (couldNotRead (empty, "empty file"), "Could not read empty.bin: empty file");
}

TEST_F (OutsideFiles, NoReadPassesItsLimitWhateverSizeTheFileReports)
{
    const auto file = folder.getChildFile ("thousand.bin");
    const std::string thousand (1000, 'x');
    ASSERT_TRUE (file.replaceWithData (thousand.data(), thousand.size()));
    juce::MemoryBlock bytes;
    EXPECT_TRUE (readOutsideFile (file, 1000, bytes).ok());
    EXPECT_EQ (bytes.getSize(), 1000u);
    const auto over = readOutsideFile (file, 999, bytes);
    EXPECT_EQ (over.fault, FileReadFault::tooLarge);
    EXPECT_EQ (over.reason(), "larger than 999 bytes");
    EXPECT_EQ (bytes.getSize(), 0u);

    // A file of the kernel's reports a size of 0 and holds more: it is read to its end, and not
    // past the limit.
    const juce::File status ("/proc/self/status");
    ASSERT_EQ (status.getSize(), 0);
    ASSERT_TRUE (readOutsideFile (status, 1 << 20, bytes).ok());
    EXPECT_GT (bytes.getSize(), 100u);
    EXPECT_TRUE (bytes.toString().startsWith ("Name:"));
    EXPECT_EQ (readOutsideFile (status, 16, bytes).fault, FileReadFault::tooLarge);
    EXPECT_EQ (bytes.getSize(), 0u);
}

TEST_F (OutsideFiles, TextIsDecodedAsTheFrameworkReadsAFile)
{
    const auto file = folder.getChildFile ("utf16.txt");
    const unsigned char utf16[] = { 0xff, 0xfe, 'h', 0, 'i', 0 };
    ASSERT_TRUE (file.replaceWithData (utf16, sizeof (utf16)));
    juce::String text;
    ASSERT_TRUE (readOutsideFileText (file, 100, text).ok());
    EXPECT_EQ (text, file.loadFileAsString());
    EXPECT_EQ (text, "hi");
    EXPECT_EQ (loadOutsideFileText (test::makeNamedPipe (folder, "fifo")), "");
}

// Short files around the byte-order marks: the decoder reads none of them past their end.
TEST_F (OutsideFiles, ByteOrderMarksWithLittleOrNothingAfterThemDecode)
{
    const struct
    {
        const char* what;
        std::string bytes;
        juce::String text;
    } cases[] = {
        { "a UTF-8 mark alone", "\xef\xbb\xbf", "" },
        { "a UTF-8 mark and one letter", "\xef\xbb\xbf" "a", "a" },
        { "a UTF-16 mark alone", "\xff\xfe", "" },
        { "a lone byte", "a", "a" },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile ("short.txt");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        juce::String text;
        EXPECT_TRUE (readOutsideFileText (file, 100, text).ok()) << c.what;
        EXPECT_EQ (text, c.text) << c.what;
        EXPECT_EQ (textFromBytes (c.bytes.data(), c.bytes.size()), c.text) << c.what;
    }
}

} // namespace
} // namespace tq::platform
