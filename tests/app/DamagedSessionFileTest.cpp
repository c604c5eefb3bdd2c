// The standalone's session file checked before it is read: one that cannot be read is copied
// aside once, byte for byte, and the user is told where the copy is.

#include "app/DamagedSessionFile.h"
#include "app/StartupNotices.h"
#include "TestSupport.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST (DamagedSessionFile, AHalfWrittenFileIsCopiedAsideAndToldOnce)
{
    test::TempFolder dir ("tq-session-file-");
    const auto file = dir.child ("Tonquill.settings");
    const juce::String halfWritten = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"filterState\" val=\"VC2";
    ASSERT_TRUE (file.replaceWithText (halfWritten, false, false, "\n"));
    dir.child ("Tonquill.settings.bad").replaceWithText ("earlier copy");
    takeStartupNotices();

    const auto kept = keepDamagedSessionFileAside (file);
    EXPECT_EQ (kept, dir.child ("Tonquill.settings.bad2"));
    EXPECT_EQ (kept.loadFileAsString(), halfWritten);
    EXPECT_EQ (dir.child ("Tonquill.settings.bad").loadFileAsString(), "earlier copy");
    EXPECT_EQ (file.loadFileAsString(), halfWritten);  // the framework reads (and later replaces) it
    const auto notices = takeStartupNotices();
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0].title, "The last session could not be restored");
    EXPECT_TRUE (notices[0].text.contains (kept.getFullPathName())) << notices[0].text;
}

TEST (DamagedSessionFile, AReadableMissingOrEmptyFileIsLeftAlone)
{
    test::TempFolder dir ("tq-session-file-");
    const auto file = dir.child ("Tonquill.settings");
    takeStartupNotices();
    EXPECT_EQ (keepDamagedSessionFileAside (file), juce::File());
    file.create();
    EXPECT_EQ (keepDamagedSessionFileAside (file), juce::File());
    // What the framework's properties file writes.
    juce::XmlElement properties ("PROPERTIES");
    auto* value = properties.createNewChildElement ("VALUE");
    value->setAttribute ("name", "filterState");
    value->setAttribute ("val", "abc");
    ASSERT_TRUE (properties.writeTo (file));
    EXPECT_EQ (keepDamagedSessionFileAside (file), juce::File());
    EXPECT_TRUE (takeStartupNotices().empty());
    EXPECT_EQ (dir.get().getNumberOfChildFiles (juce::File::findFiles), 1);
}

// A session file that is a link to /dev/zero or a named pipe is moved aside by its name, unread,
// so that the framework's properties file neither reads without end nor waits on the pipe.
TEST (DamagedSessionFile, ALinkToADeviceOrANamedPipeIsMovedAsideUnread)
{
    for (const bool pipe : { false, true })
    {
        SCOPED_TRACE (pipe ? "pipe" : "device");
        test::TempFolder dir ("tq-session-file-");
        const auto file = pipe ? test::makeNamedPipe (dir.get(), "Tonquill.settings")
                               : test::makeLinkToZeroDevice (dir.get(), "Tonquill.settings");
        ASSERT_NE (file, juce::File());
        takeStartupNotices();
        const auto kept = keepDamagedSessionFileAside (file);
        EXPECT_EQ (kept, dir.child ("Tonquill.settings.bad"));
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (kept.isSymbolicLink(), ! pipe);
        const auto notices = takeStartupNotices();
        ASSERT_EQ (notices.size(), 1u);
        EXPECT_EQ (notices[0].text, "Its file is not a regular file; it was moved aside as " + kept.getFullPathName());
    }
}

} // namespace
} // namespace tq
