// The guide list download: the saved file, an injected fetcher's failures and successes, JUCE's
// web stream against a loopback server, and a stop that ends a hanging download.

#include "HostingTestSupport.h"

#include "hosting/PluginScanner.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace
{

using namespace tq;

// An object with an "entries" array; the saved file in the first test is a bare array instead, and
// the scanner reads both shapes.
const char* const validList = R"({"entries":[{"name":"Hive","tier":"verified","notes":"remote hive"}]})";

struct GuideFetchFixture : ::testing::Test
{
    test::ScopedHostingFolders folders;

    // The address is static and so shared by all scanners, which is why TearDown clears it again.
    // The .invalid domain is reserved and never resolves, so a fetch that slipped past the
    // injected fetcher could not reach a real server.
    void SetUp() override { PluginScanner::setGuideListAddress ("https://guides.invalid/list.json"); }
    void TearDown() override { PluginScanner::setGuideListAddress ({}); }

    // Its name matches the guide entry "Hive"; the scanner files that guide under the lower-case
    // key "hive".
    static PluginScanner::PluginEntry hive()
    {
        PluginScanner::PluginEntry e;
        e.name = "Hive";
        e.file = juce::File ("/plugins/Hive.vst3");
        return e;
    }
};

// Suites named *Concurrency* also run under ThreadSanitizer; the web-stream suite stays out of
// it because libcurl is not instrumented.
using GuideFetchConcurrency = GuideFetchFixture;

TEST_F (GuideFetchConcurrency, FailedOrInvalidDownloadsChangeNothing)
{
    // A null body is a fetcher that failed; the other three are fetches that succeeded but brought
    // nothing usable, so they also exercise the check of the content.
    const struct { const char* what; std::optional<juce::String> body; } cases[] = {
        { "error status / no connection", std::nullopt },
        { "empty body", juce::String() },
        { "invalid body", juce::String (R"({"items":[]})") },
        { "not json", juce::String ("<html>") },
    };
    for (const auto& c : cases)
    {
        getRemoteGuidesFile().getParentDirectory().createDirectory();
        // Written anew for each case, so a body that wrongly replaced it cannot hide behind the
        // case before.
        getRemoteGuidesFile().replaceWithText (R"([{"name":"Hive","tier":"compatible","notes":"saved"}])");
        // Declared outside the scanner's scope, because the callback refers to it for as long as
        // the scanner lives.
        int listChanges = 0;
        {
            PluginScanner scanner;
            scanner.addEntries ({ hive() });
            scanner.setOnListChanged ([&listChanges] { ++listChanges; });
            // The fetcher fills this in on the scanner's thread. The test reads it after
            // stopAndJoin, so the two never touch it at once.
            auto request = std::make_shared<PluginScanner::GuideRequest>();
            scanner.setGuideFetcher ([&c, request] (const PluginScanner::GuideRequest& r, const auto&) { *request = r; return c.body; });
            scanner.startGuideFetch();
            scanner.startGuideFetch(); // once per scanner
            scanner.stopAndJoin();
            // The thread has ended by now, so pumping delivers any message it left behind; without
            // this, a wrong list change could go unnoticed.
            test::pump (50);
            EXPECT_EQ (request->connectTimeoutMs, 3000) << c.what;
            EXPECT_EQ (request->maxBodyBytes, 512 * 1024) << c.what;
            EXPECT_EQ (scanner.copyRemoteGuides().at ("hive").text, "saved") << c.what;
        }
        EXPECT_EQ (listChanges, 0) << c.what;
        EXPECT_EQ (getRemoteGuidesFile().loadFileAsString(), R"([{"name":"Hive","tier":"compatible","notes":"saved"}])") << c.what;
    }
}

TEST_F (GuideFetchConcurrency, ValidDownloadIsSavedAndDeliveredOnTheMessageThread)
{
    PluginScanner scanner;
    scanner.addEntries ({ hive() });
    std::atomic<int> fetches { 0 };
    bool onMessageThread = false;
    scanner.setOnListChanged ([&] { onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); });
    // The extra newline shows what saving does to line ends: the body ends in \n and the file
    // below in \r\n.
    scanner.setGuideFetcher ([&fetches] (const auto&, const auto&) { ++fetches; return std::optional<juce::String> (juce::String (validList) + "\n"); });
    scanner.startGuideFetch();
    // The entry was added before the fetch, so the wait relies on copyEntries (0) returning it
    // only once the downloaded "verified" tier applies. The test thread runs the message loop
    // itself, so the plain bool is written on this thread when delivery is right.
    ASSERT_TRUE (test::pumpUntil ([&] { return scanner.copyEntries (0).size() == 1; }));
    EXPECT_TRUE (onMessageThread);
    EXPECT_EQ (scanner.copyEntries (0).front().note, "remote hive");
    EXPECT_EQ (getRemoteGuidesFile().loadFileAsString(), juce::String (validList) + "\r\n");
    scanner.startGuideFetch();
    // Joined before counting, so a second fetch started by the line above would have been counted.
    scanner.stopAndJoin();
    EXPECT_EQ (fetches.load(), 1);
}

TEST_F (GuideFetchConcurrency, DeliveryAfterTheScannerIsGoneDoesNothing)
{
    {
        PluginScanner scanner;
        scanner.setGuideFetcher ([] (const auto&, const auto&) { return std::optional<juce::String> (validList); });
        scanner.startGuideFetch();
        // Sleeping instead of pumping gives the worker time to finish while nothing is delivered;
        // the scanner then goes out of scope with its message pending.
        std::this_thread::sleep_for (std::chrono::milliseconds (100)); // the message is queued, not yet delivered
    }
    test::pump (100); // must not touch the destroyed scanner
    SUCCEED();
}

TEST_F (GuideFetchConcurrency, EmptyAddressFetchesNothingButReadsTheSavedFile)
{
    // Overrides the address that SetUp has just set.
    PluginScanner::setGuideListAddress ({});
    getRemoteGuidesFile().getParentDirectory().createDirectory();
    getRemoteGuidesFile().replaceWithText (validList);
    PluginScanner scanner;
    bool fetched = false;
    scanner.setGuideFetcher ([&fetched] (const auto&, const auto&) { fetched = true; return std::optional<juce::String>(); });
    scanner.startGuideFetch();
    scanner.stopAndJoin();
    EXPECT_FALSE (fetched);
    // "verified" reads back as tier 0. If the saved file had not been read, at() would throw and
    // fail the test.
    EXPECT_EQ (scanner.copyRemoteGuides().at ("hive").tier, 0);
}

TEST_F (GuideFetchConcurrency, StopEndsAHangingDownload)
{
    PluginScanner scanner;
    std::mutex m;
    std::condition_variable cv;
    bool cancelled = false, started = false;
    scanner.setGuideFetcher ([&] (const auto&, const std::function<void (std::function<void()>)>& setCancel) {
        // The cancel action takes the same mutex the fetcher holds, so it gets through only while
        // the fetcher is inside cv.wait, which releases it.
        setCancel ([&] { const std::lock_guard<std::mutex> l (m); cancelled = true; cv.notify_all(); });
        std::unique_lock<std::mutex> l (m);
        started = true;
        cv.notify_all();
        cv.wait (l, [&] { return cancelled; });
        // A valid body is returned even though the download was cancelled, so the missing file at
        // the end shows that a stopped scanner drops what still arrives.
        return std::optional<juce::String> (validList);
    });
    scanner.startGuideFetch();
    {
        std::unique_lock<std::mutex> l (m);
        // Makes sure the stop meets a download that is already waiting, not one that has yet to
        // begin.
        cv.wait (l, [&] { return started; });
    }
    scanner.stopAndJoin(); // hangs for ever unless the download is cancelled
    EXPECT_TRUE (cancelled);
    EXPECT_FALSE (getRemoteGuidesFile().exists());
}

using test::LoopbackServer;

using GuideFetchWebStream = GuideFetchFixture;

TEST_F (GuideFetchWebStream, RefusesPlainHttpErrorsRedirectsAndOversizedBodies)
{
    // Each repeated item is 31 characters, so the body is 1 + 31 * 20000 + 13 = 620014 bytes,
    // above the limit of 512 * 1024 = 524288. It is well-formed JSON, so its size is the one
    // ground for refusing it.
    const auto big = "[" + juce::String::repeatedString (R"({"name":"x","tier":"verified"},)", 20000) + R"({"name":"y"}])";
    // Plain HTTP is allowed in all cases but the second, so the other refusals come from the
    // status or the size and not from the scheme.
    const struct { const char* what; juce::String response; bool plainAllowed; bool gotBody; } cases[] = {
        { "ok", LoopbackServer::reply ("200 OK", validList), true, true },
        { "plain http refused", LoopbackServer::reply ("200 OK", validList), false, false },
        { "server error", LoopbackServer::reply ("500 Internal Server Error", validList), true, false },
        { "redirect not followed", LoopbackServer::reply ("302 Found", "", "Location: /elsewhere\r\n"), true, false },
        { "oversized", LoopbackServer::reply ("200 OK", big), true, false },
    };
    for (const auto& c : cases)
    {
        LoopbackServer server ([&c] { return c.response; });
        PluginScanner::GuideRequest request;
        request.address = server.address();
        request.allowPlainHttp = c.plainAllowed;
        // Calls the fetcher directly on the test thread, without a scanner; the empty function
        // discards the cancel action, since nothing here needs to stop the stream.
        const auto body = PluginScanner::webStreamFetcher() (request, [] (std::function<void()>) {});
        EXPECT_EQ (body.has_value(), c.gotBody) << c.what;
        if (c.gotBody)
        {
            EXPECT_EQ (*body, validList);
        }
    }
}

TEST_F (GuideFetchWebStream, DownloadThroughTheScannerIsSavedAndDelivered)
{
    LoopbackServer server ([] { return LoopbackServer::reply ("200 OK", validList); });
    PluginScanner::setGuideListAddress (server.address());
    PluginScanner scanner;
    // The loopback server speaks plain HTTP, which the fetcher refuses unless it is allowed, as
    // the second case above shows.
    scanner.setAllowPlainHttpForTests (true);
    scanner.startGuideFetch();
    EXPECT_TRUE (test::pumpUntil ([&] { return scanner.copyRemoteGuides().count ("hive") == 1; }, 10000));
    // Checked before stopAndJoin, so the file must already be written when the guides become
    // visible.
    EXPECT_EQ (getRemoteGuidesFile().loadFileAsString(), validList);
    scanner.stopAndJoin();
}

TEST_F (GuideFetchWebStream, StopEndsAHangingWebStream)
{
    LoopbackServer server ([] { return juce::String(); });
    PluginScanner::setGuideListAddress (server.address());
    PluginScanner scanner;
    scanner.setAllowPlainHttpForTests (true);
    scanner.startGuideFetch();
    // Gives the stream time to connect and start waiting, so the stop has to end a request in
    // progress.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    scanner.stopAndJoin(); // the server never answers: only the cancel ends the stream
    EXPECT_TRUE (scanner.copyRemoteGuides().empty());
}

} // namespace
