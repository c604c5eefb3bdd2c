// The load pipeline's files: breadcrumb log, description cache, load deadman.

#include "HostingTestSupport.h"

#include "hosting/PluginLoadFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

using namespace tq;

TEST (PluginBreadcrumbs, LinesCarryTimeAndTextWithCrLf)
{
    test::ScopedHostingFolders folders;
    // The input mixes "\n" and "\r\n". Both must come out as one "\r\n"; replacing "\n" blindly
    // would turn the second break into "\r\r\n", which the last check would catch.
    appendPluginLoadBreadcrumb ("  [1] first\nsecond\r\nthird");
    logHostBreadcrumb ("window shown");
    const auto text = folders.readLog();
    // Splitting at "\n" alone leaves the "\r" on the lines, so the expected texts below end with
    // it.
    const auto lines = juce::StringArray::fromTokens (text, "\n", "");
    ASSERT_GE (lines.size(), 4);
    // "HH:MM:SS.mmm" then two spaces, then the text with its own two spaces.
    EXPECT_EQ (lines[0].substring (2, 3), ":");
    EXPECT_EQ (lines[0].substring (8, 9), ".");
    // The time takes 12 characters, so the text after it starts at index 12: two separating spaces
    // plus the two that the message brings along.
    EXPECT_EQ (lines[0].substring (12), "    [1] first\r");
    // Only the first line of a message gets a time; the following ones start with their own text.
    EXPECT_EQ (lines[1], "second\r");
    EXPECT_EQ (lines[2], "third\r");
    // Host lines have a shorter time without milliseconds: 8 characters, after which the two
    // spaces follow directly.
    EXPECT_EQ (lines[3].substring (8), "  [host] window shown\r");
    EXPECT_FALSE (text.contains ("\r\r"));
}

// The pair holds the log's size in bytes before the first append and whether that append must
// start the log afresh.
class BreadcrumbRotation : public ::testing::TestWithParam<std::pair<std::int64_t, bool>>
{
};

TEST_P (BreadcrumbRotation, LargeLogRestartsAtTheFirstLine)
{
    test::ScopedHostingFolders folders;
    const auto log = getPluginBreadcrumbFile();
    // The log is written directly here, so its folder must exist before the stream opens the file.
    log.getParentDirectory().createDirectory();
    {
        // The inner block closes the stream, so the full size is on disk before the next append
        // looks at the file.
        juce::FileOutputStream out (log);
        juce::MemoryBlock filler ((size_t) GetParam().first, true);
        filler.fillWith ('x');
        out.write (filler.getData(), filler.getSize());
    }
    appendPluginLoadBreadcrumb ("new line");
    // A second append shows that the restarted log simply grows again and gets no second marker.
    appendPluginLoadBreadcrumb ("another");
    const auto text = log.loadFileAsString();
    EXPECT_EQ (text.startsWith ("(rotated - older breadcrumbs discarded)\r\n"), GetParam().second);
    EXPECT_TRUE (text.contains ("  new line\r\n"));
    // Equal first and last positions mean that the word occurs at most once. In the row without
    // rotation both are -1.
    EXPECT_EQ (text.indexOf ("rotated"), text.lastIndexOf ("rotated"));
}

// The limit is 2 * 1024 * 1024 = 2097152 bytes. A log of exactly that size is kept; one byte more
// restarts it.
INSTANTIATE_TEST_SUITE_P (Sizes, BreadcrumbRotation,
                          ::testing::Values (std::pair<std::int64_t, bool> { 2097153, true },
                                             std::pair<std::int64_t, bool> { 2097152, false }));

class DescriptionCache : public ::testing::Test
{
protected:
    DescriptionCache()
    {
        // The dot inside the name matters: only the last extension may be cut off to find
        // My.Synth.so. Cutting at the first dot would look for My.so.
        bundle = folders.root.getChildFile ("My.Synth.vst3");
        library = bundle.getChildFile ("Contents/x86_64-linux/My.Synth.so");
        library.create();
        // Five bytes, the size that the cache tests below expect for the whole bundle.
        library.replaceWithText ("12345");
        description.name = "My Synth";
        description.pluginFormatName = "VST3";
        description.fileOrIdentifier = bundle.getFullPathName();
        description.numOutputChannels = 2;
    }

    test::ScopedHostingFolders folders;
    juce::File bundle, library;
    juce::PluginDescription description;
};

TEST_F (DescriptionCache, FileIsNamedAfterTheSignedPathHash)
{
    // The hash multiplies by 101 and adds the next character: 97 * 101 + 98 = 9895, then 9895 *
    // 101 + 99 = 999494.
    EXPECT_EQ (pluginPathHash ("abc"), "999494");
    EXPECT_EQ (getCachedDescriptionFile ("abc").getFileName(), "999494.xml");
    EXPECT_EQ (getCachedDescriptionFile ("abc").getParentDirectory(), folders.appFolder().getChildFile ("plugin_cache"));
    // This path is long enough to overflow 64 bits. The result is signed, so the file name may
    // begin with a minus sign.
    const juce::String longPath ("/a/very/long/path/that/overflows/the/hash/Many.vst3");
    EXPECT_EQ (pluginPathHash (longPath), juce::String (longPath.hashCode64()));
    EXPECT_TRUE (pluginPathHash (longPath).startsWith ("-") || pluginPathHash (longPath).containsOnly ("0123456789"));
    EXPECT_EQ (getScanSentinelFile ("abc").getFileName(), "scan_999494.inflight");
}

TEST_F (DescriptionCache, RoundTripAndSizeCheck)
{
    const auto path = bundle.getFullPathName();
    // The path names the bundle folder, but the size is that of the library inside it.
    EXPECT_EQ (getPluginFileSize (path), 5);
    EXPECT_FALSE (readCachedPluginDescription (path).has_value());

    writeCachedPluginDescription (path, description);
    const auto file = getCachedDescriptionFile (path);
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // Size and path are stored as extra attributes on the description's own XML element; the size
    // is what shows later that an entry is stale.
    EXPECT_EQ (xml->getStringAttribute ("_cachedFileSize"), "5");
    EXPECT_EQ (xml->getStringAttribute ("_cachedFilePath"), path);
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));

    const auto cached = readCachedPluginDescription (path);
    ASSERT_TRUE (cached.has_value());
    EXPECT_EQ (cached->name, "My Synth");

    // The library now has 6 bytes against the stored 5. Reading then gives no description and also
    // deletes the stale file, so a read can change the disk.
    library.replaceWithText ("123456");  // the plug-in grew by one byte
    EXPECT_FALSE (readCachedPluginDescription (path).has_value());
    EXPECT_FALSE (file.exists());
}

TEST_F (DescriptionCache, DamagedCacheFileIsIgnoredAndKept)
{
    const auto path = bundle.getFullPathName();
    const auto file = getCachedDescriptionFile (path);
    file.getParentDirectory().createDirectory();
    // Unlike a stale entry, a file that cannot be parsed stays where it is.
    file.replaceWithText ("\x01 not xml");
    EXPECT_FALSE (readCachedPluginDescription (path).has_value());
    EXPECT_TRUE (file.exists());

    // This is valid XML with the matching size 5, so the refusal comes from the element not being
    // a plug-in description.
    file.replaceWithText ("<NOTAPLUGIN _cachedFileSize=\"5\"/>");
    EXPECT_FALSE (readCachedPluginDescription (path).has_value());
    EXPECT_TRUE (file.exists());
}

TEST (LoadDeadman, FiveLinesWithTheProcessIdAndNoFinalLineEnd)
{
    test::ScopedHostingFolders folders;
    const auto token = makeLoadToken();
    EXPECT_EQ (token.length(), 32);
    EXPECT_TRUE (token.containsOnly ("0123456789abcdef"));
    EXPECT_NE (token, makeLoadToken());

    const auto text = makeLoadDeadmanText ("Synth", "/p/Synth.vst3", token);
    EXPECT_FALSE (text.endsWith ("\n"));
    const auto lines = juce::StringArray::fromTokens (text, "\r\n", "");
    // Five pieces mean four line ends and none after the process id.
    ASSERT_EQ (juce::StringArray::fromTokens (text, "\n", "").size(), 5);
    juce::StringArray split;
    // addLines takes "\r\n" as one line end, so the pieces compare without a trailing "\r".
    split.addLines (text);
    EXPECT_EQ (split[0], "Synth");
    EXPECT_EQ (split[1], "/p/Synth.vst3");
    EXPECT_TRUE (split[2].contains ("T"));
    EXPECT_EQ (split[3], token);
    EXPECT_EQ (split[4], juce::String (::getpid()));
    (void) lines;
}

TEST (LoadDeadman, OnlyAnotherRunningProcessCountsAsLoading)
{
    // Only the fifth line, the process id, varies; the other four are fillers.
    const auto linesFor = [] (const juce::String& pid) {
        return juce::StringArray { "S", "/p", "t", "token", pid };
    };
    EXPECT_FALSE (isDeadmanOfAnotherLiveProcess (linesFor (juce::String (::getpid()))));
    // The parent process serves as a process that is surely another one and still running.
    EXPECT_TRUE (isDeadmanOfAnotherLiveProcess (linesFor (juce::String (::getppid()))));
    EXPECT_FALSE (isDeadmanOfAnotherLiveProcess (linesFor ("")));
    EXPECT_FALSE (isDeadmanOfAnotherLiveProcess (linesFor ("12x")));
    // With four lines there is no process id, which counts as not loading, just like an empty or
    // non-numeric one.
    EXPECT_FALSE (isDeadmanOfAnotherLiveProcess ({ "S", "/p", "t", "token" }));

    // The child ends at once through _exit, which skips the exit handlers copied from the test
    // program. Waiting for it matters: until it is reaped, an ended process still holds its id and
    // could look alive.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit (0);
    ::waitpid (child, nullptr, 0);
    EXPECT_FALSE (isDeadmanOfAnotherLiveProcess (linesFor (juce::String (child))));
}

TEST (LoadDeadman, InFlightTokens)
{
    EXPECT_FALSE (isLoadTokenInFlight (""));
    EXPECT_FALSE (isLoadTokenInFlight ("abc"));
    {
        // The block releases the mutex before the query below; one thread must not lock a
        // std::mutex twice.
        const std::lock_guard<std::mutex> lock (getInFlightLoadMutex());
        getInFlightLoadTokens().insert ("abc");
    }
    EXPECT_TRUE (isLoadTokenInFlight ("abc"));
    const std::lock_guard<std::mutex> lock (getInFlightLoadMutex());
    // The token set is shared by the whole process, so the test takes its entry out again.
    getInFlightLoadTokens().erase ("abc");
}

} // namespace
