/*
 * Checks the plain-text log written around plug-in loading: how a line is formatted, that writing
 * only appends, and that a log which can't be opened is skipped silently. Formatting and appending
 * take the time and file as arguments, so they are tested with fixed values; the last test uses
 * the real clock and a redirected data folder.
 */
#include "processor/plugins/LoadBreadcrumbs.h"

#include "platform/AppFolders.h"
#include "PluginSlotTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace tq;

// Months count from 0 in juce::Time. The final true means local time, so the hours come out as
// given in any time zone.
juce::Time at (int hours, int minutes, int seconds)
{
    return juce::Time (2026, 11, 17, hours, minutes, seconds, 0, true);
}

TEST (LoadBreadcrumbs, LineIsTimeOfDayThenTextWithCrLfLineEnds)
{
    // Bare line feeds become CR LF, existing pairs are not doubled, and text that already ends in
    // one gains an empty line.
    struct Case { juce::String text, expected; };
    const Case cases[] = {
        { "startPreview: notes=3", "09:05:07startPreview: notes=3\r\n" },
        { "", "09:05:07\r\n" },
        { "two\nlines", "09:05:07two\r\nlines\r\n" },
        { "kept\r\nas is", "09:05:07kept\r\nas is\r\n" },
        { "ends\r\n", "09:05:07ends\r\n\r\n" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatLoadBreadcrumb (c.text, at (9, 5, 7)), c.expected) << c.text;
}

TEST (LoadBreadcrumbs, AppendsWithoutEverShorteningTheFile)
{
    test::TempFolder temp;
    const auto file = temp.folder.getChildFile ("plugin_load_breadcrumbs.log");

    appendLoadBreadcrumbTo (file, "first", at (23, 59, 1));
    appendLoadBreadcrumbTo (file, "second", at (0, 0, 2));
    EXPECT_EQ (file.loadFileAsString(), "23:59:01first\r\n00:00:02second\r\n");

    // Only the plug-in loading code rotates the log; this writer keeps a large file whole.
    juce::MemoryBlock big (2 * 1024 * 1024 + 10, true);
    ASSERT_TRUE (file.replaceWithData (big.getData(), big.getSize()));
    appendLoadBreadcrumbTo (file, "third", at (1, 2, 3));
    // 15 bytes is 8 for the time, 5 for "third" and 2 for the line end.
    EXPECT_EQ (file.getSize(), static_cast<juce::int64> (big.getSize()) + 15);
}

TEST (LoadBreadcrumbs, WritesIntoTheApplicationDataFolderAndSkipsWhatItCannotOpen)
{
    test::TempFolder temp;
    const auto appData = temp.folder.getChildFile ("data");
    // Points the data folder into the temporary one until the test ends, so the user's own log
    // isn't touched.
    const platform::ScopedFolderOverride over (platform::UserFolder::applicationData, appData);

    appendLoadBreadcrumb ("no folder yet");  // nothing written, nothing thrown
    EXPECT_FALSE (getLoadBreadcrumbsFile().exists());

    ASSERT_EQ (getLoadBreadcrumbsFile(), appData.getChildFile ("Tonquill").getChildFile ("plugin_load_breadcrumbs.log"));
    getLoadBreadcrumbsFile().getParentDirectory().createDirectory();
    appendLoadBreadcrumb ("hello");
    const auto text = getLoadBreadcrumbsFile().loadFileAsString();
    EXPECT_TRUE (text.endsWith ("hello\r\n")) << text;
    // The clock time varies, so only its 8 characters are counted. The total also shows that the
    // earlier failed write left nothing behind.
    EXPECT_EQ (text.length(), 8 + 5 + 2);

    getLoadBreadcrumbsFile().deleteFile();
    getLoadBreadcrumbsFile().createDirectory();  // a folder in its place
    appendLoadBreadcrumb ("skipped");
    EXPECT_TRUE (getLoadBreadcrumbsFile().isDirectory());
}

} // namespace
