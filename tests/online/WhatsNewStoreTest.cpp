// The what's-new store against a loopback server: one fetch per run, the cache, pictures,
// failures that keep the old lists, redirects, and a stop that ends a stalled request.

#include "app/AppSettings.h"
#include "online/WhatsNewStore.h"
#include "support/HostileImages.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{

using namespace tq;
using test::LoopbackServer;

// The \n pairs are JSON escapes, so the document itself is one line without a real line end; the
// cache test compares it as a whole.
const char* const notesDoc = "{\"versions\":[{\"version\":\"0.9.11.0\",\"released_on\":\"June\",\"body\":\"## New\\n- one\\n- two\"}]}";

// Makes a picture that really decodes, of a known size, so the tests can tell from its width or
// height that it was read.
juce::MemoryBlock pngBytes (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

struct StoreFixture : ::testing::Test
{
    // A folder of its own for each test, since the fixture is made anew each time. Stores started
    // within one test share it and so find each other's cache.
    test::TempFolder folder { "tq-news-" };

    // Both addresses point at the loopback server and the cache goes to the test's folder. Each
    // call returns a new config, so a test can blank an address or the folder, or change the
    // domains, without touching another store.
    WhatsNewConfig config (const LoopbackServer& server) const
    {
        WhatsNewConfig c;
        c.releaseNotesAddress = server.address ("/notes.json");
        c.newsAddress = server.address ("/news.json");
        c.domains = { { "127.0.0.1" }, {} };
        c.folder = folder.get();
        c.allowPlainHttp = true;
        return c;
    }

    // The news of one run whose pictures may come from the storage domain.
    std::vector<NewsItem> newsWithStoredPictures (const LoopbackServer& server) const
    {
        WhatsNewStore store;
        auto c = config (server);
        // The pictures in the tests are at cdn.storage.example.com, so a subdomain of the storage
        // domain has to be accepted too.
        c.domains.storage = "storage.example.com";
        store.start (c);
        store.joinWorkers();
        return store.getNews();
    }

    // Only n1 can name a picture; with an empty path it has none either, and the store makes no
    // picture request.
    static juce::String newsDoc (const juce::String& imagePath)
    {
        return "{\"entries\":[{\"id\":\"n1\",\"title\":\"First\",\"image_url\":\"" + imagePath
               + "\"},{\"id\":\"n2\",\"title\":\"Second\"}]}";
    }
};

TEST_F (StoreFixture, FetchesOncePerRunWritesTheCacheWithCrLfAndReadsItAtTheNextStart)
{
    // News pictures go over https only: the news here has none, so only the two documents travel.
    LoopbackServer server ([] (const juce::String& request) {
        const auto path = LoopbackServer::pathOf (request);
        if (path == "/notes.json")
            return LoopbackServer::reply ("200 OK", notesDoc);
        return LoopbackServer::reply ("200 OK", newsDoc (""));
    });
    {
        WhatsNewStore store;
        EXPECT_EQ (store.getReleaseNotes ("0.9.10.0").front().sections.size(), 3u);  // built-in
        EXPECT_FALSE (store.hasFetchedReleaseNotes());
        store.start (config (server));
        store.start (config (server));  // only the first start does anything
        store.joinWorkers();
        EXPECT_TRUE (store.hasFetchedReleaseNotes());
        // The fetched list is returned whatever version is passed: x matches none of its entries.
        EXPECT_EQ (store.getReleaseNotes ("x").front().version, "0.9.11.0");
        EXPECT_EQ (store.getNews().size(), 2u);
        // One request for the notes and one for the news; a second working start would have made
        // it four.
        EXPECT_EQ (server.requests().size(), 2);
    }
    const auto cache = folder.child ("release_notes_cache.json");
    ASSERT_TRUE (cache.existsAsFile());
    juce::MemoryBlock raw;
    cache.loadFileAsData (raw);
    const auto text = raw.toString();
    EXPECT_TRUE (text.contains ("## New\\n")) << "the JSON escapes stay as they were";
    EXPECT_EQ (text, juce::String (notesDoc));
    EXPECT_EQ (folder.get().findChildFiles (juce::File::findFiles, false, "*.tmp-*").size(), 0);

    // A multi-line answer gets CR LF line ends.
    LoopbackServer multiline ([] { return LoopbackServer::reply ("200 OK", juce::String (notesDoc).replace (",", ",\n")); });
    {
        WhatsNewStore store;
        auto c = config (multiline);
        // Without a news address only the notes are fetched, and they replace the cache file
        // written above.
        c.newsAddress = {};
        store.start (c);
        store.joinWorkers();
    }
    juce::MemoryBlock crlf;
    cache.loadFileAsData (crlf);
    EXPECT_TRUE (crlf.toString().contains (",\r\n"));
    EXPECT_FALSE (crlf.toString().replace ("\r\n", "").containsChar ('\n'));

    // The next run reads the cache before any answer: a server that never answers still
    // leaves the cached notes.
    LoopbackServer stalled ([] { return juce::String(); });
    WhatsNewStore next;
    next.start (config (stalled));
    // No joinWorkers before this check: start itself must have read the cache, as the requests are
    // still hanging.
    EXPECT_TRUE (next.hasFetchedReleaseNotes());
    EXPECT_EQ (next.getReleaseNotes ("x").front().version, "0.9.11.0");
    const auto before = juce::Time::getMillisecondCounterHiRes();
    next.stop();  // cancels the hanging requests
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 3000.0);
    // After stop the store no longer offers fetched notes, not even those it had read from the
    // cache.
    EXPECT_FALSE (next.hasFetchedReleaseNotes());
}

TEST_F (StoreFixture, FailuresKeepTheOldListsAndTheCache)
{
    // Each response goes to both addresses, so a row may aim at the notes or at the news; in every
    // row both fetches have to fail.
    const struct { const char* what; juce::String response; } failures[] = {
        { "server error", LoopbackServer::reply ("500 Internal Server Error", notesDoc) },
        { "not the document", LoopbackServer::reply ("200 OK", "{\"versions\":[]}") },
        { "garbage", LoopbackServer::reply ("200 OK", "<html>") },
        { "news too long", LoopbackServer::reply ("200 OK", "{\"entries\":[],\"pad\":\"" + juce::String::repeatedString ("x", 70000) + "\"}") },
        { "redirect to plain http", LoopbackServer::reply ("302 Found", "", "Location: http://127.0.0.2:1/notes.json\r\n") },
    };
    for (const auto& f : failures)
    {
        // Written afresh in each round, so a round that damaged the cache cannot disturb the next.
        folder.child ("release_notes_cache.json").replaceWithText (notesDoc);
        LoopbackServer server ([&f] { return f.response; });
        WhatsNewStore store;
        store.start (config (server));
        store.joinWorkers();
        // The version comes from the cache that start read. The folder holds no news, so that list
        // stays empty.
        EXPECT_EQ (store.getReleaseNotes ("x").front().version, "0.9.11.0") << f.what;
        EXPECT_TRUE (store.getNews().empty()) << f.what;
        EXPECT_EQ (folder.child ("release_notes_cache.json").loadFileAsString(), notesDoc) << f.what;
    }
}

TEST_F (StoreFixture, RedirectsAreFollowedAtMostFiveTimes)
{
    // hops is the number of redirects in the chain. With 5 the requests go /notes.json, /hop1,
    // /hop2, /hop3, /hop4, /hop5, and the fifth redirect leads to the document; with 6 one more is
    // needed and the fetch has to give up.
    for (const int hops : { 5, 6 })
    {
        std::atomic<int> served { 0 };
        LoopbackServer server ([&] (const juce::String& request) {
            const auto path = LoopbackServer::pathOf (request);
            if (path.startsWith ("/hop"))
            {
                const int n = path.fromFirstOccurrenceOf ("/hop", false, false).getIntValue();
                ++served;
                return n < hops ? LoopbackServer::reply ("302 Found", "", "Location: /hop" + juce::String (n + 1) + "\r\n")
                                : LoopbackServer::reply ("200 OK", notesDoc);
            }
            return LoopbackServer::reply ("302 Found", "", "Location: /hop1\r\n");
        });
        WhatsNewStore store;
        auto c = config (server);
        c.newsAddress = {};
        // No folder means no cache, so the flag below can only come from an answer that arrived.
        c.folder = juce::File();
        store.start (c);
        store.joinWorkers();
        EXPECT_EQ (store.hasFetchedReleaseNotes(), hops == 5) << hops;
    }
}

TEST_F (StoreFixture, PicturesAreReadFromTheCacheAndPruned)
{
    // Pictures come over https only, so the test puts them in the cache: a cached picture is
    // decoded, an unreadable one leaves the item without a picture, and files of items that are
    // gone are deleted.
    LoopbackServer server ([] (const juce::String& request) {
        const auto path = LoopbackServer::pathOf (request);
        if (path == "/news.json")
            return LoopbackServer::reply ("200 OK", "{\"entries\":[{\"id\":\"n1\",\"title\":\"A\",\"image_url\":\"https://cdn.storage.example.com/a.png\"},"
                                                    "{\"id\":\"n2\",\"title\":\"B\",\"image_url\":\"https://cdn.storage.example.com/b.png\"},"
                                                    "{\"id\":\"n3\",\"title\":\"C\"}]}");
        return LoopbackServer::reply ("404 Not Found", "");
    });
    // These items carry the same id and address as the document, and the file names come from
    // newsImageFileName, so the store looks for its pictures under exactly these names.
    NewsItem a, b;
    a.id = "n1";
    a.imageUrl = "https://cdn.storage.example.com/a.png";
    b.id = "n2";
    b.imageUrl = "https://cdn.storage.example.com/b.png";
    const auto png = pngBytes (40, 20);
    folder.child (newsImageFileName (a)).replaceWithData (png.getData(), png.getSize());
    folder.child (newsImageFileName (b)).replaceWithText ("not a picture");
    // Has a name like a cached picture but belongs to no item of the answer, so it has to go. The
    // same kind of file in the subfolder stays, as pruning looks only at the folder itself.
    const auto stale = folder.child ("news_img_12345.bin");
    stale.replaceWithText ("old");
    folder.child ("sub").createDirectory();
    const auto nested = folder.child ("sub").getChildFile ("news_img_1.bin");
    nested.replaceWithText ("kept");

    const auto items = newsWithStoredPictures (server);
    ASSERT_EQ (items.size(), 3u);
    ASSERT_NE (items[0].image, nullptr);
    EXPECT_EQ (items[0].image->getWidth(), 40);
    EXPECT_EQ (items[1].image, nullptr);
    EXPECT_TRUE (folder.child (newsImageFileName (b)).existsAsFile());  // kept until an item drops it
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (nested.exists());
    EXPECT_EQ (server.requests().size(), 2);  // the two documents, no picture requests
}

// Damaged pictures in the cache leave their items without a picture; the sound one still shows.
TEST_F (StoreFixture, DamagedCachedPicturesGiveNoPicture)
{
    juce::Image photo (juce::Image::RGB, 24, 16, true);
    juce::MemoryOutputStream jpegOut;
    ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (photo, jpegOut));
    const auto damaged = test::damagedPictures (test::bytesOf (pngBytes (40, 20)), test::bytesOf (jpegOut.getMemoryBlock()));
    // The sound picture comes first in the document, so news[0] is the good item and news[i]
    // belongs to damaged[i - 1].
    juce::String entries = "{\"id\":\"ok\",\"title\":\"OK\",\"image_url\":\"https://cdn.storage.example.com/ok.png\"}";
    std::vector<NewsItem> items;
    // For damaged picture 0 the item is d0, with an address ending in d0 and the picture's
    // extension. The entry in the document and the name of the cached file both come from this one
    // item, so they cannot drift apart.
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        NewsItem item;
        item.id = "d" + juce::String (static_cast<int> (i));
        item.imageUrl = "https://cdn.storage.example.com/" + item.id + damaged[i].extension;
        entries << ",{\"id\":\"" << item.id << "\",\"title\":\"D\",\"image_url\":\"" << item.imageUrl << "\"}";
        test::writeBytes (folder.child (newsImageFileName (item)), damaged[i].bytes);
    }
    NewsItem ok;
    ok.id = "ok";
    ok.imageUrl = "https://cdn.storage.example.com/ok.png";
    const auto png = pngBytes (40, 20);
    folder.child (newsImageFileName (ok)).replaceWithData (png.getData(), png.getSize());
    const auto doc = "{\"entries\":[" + entries + "]}";
    LoopbackServer server ([doc] (const juce::String& request) {
        if (LoopbackServer::pathOf (request) == "/news.json")
            return LoopbackServer::reply ("200 OK", doc);
        return LoopbackServer::reply ("404 Not Found", "");
    });

    const auto news = newsWithStoredPictures (server);
    // A damaged picture costs the item only its picture: every entry is still in the list.
    ASSERT_EQ (news.size(), damaged.size() + 1);
    ASSERT_NE (news[0].image, nullptr);
    EXPECT_EQ (news[0].image->getWidth(), 40);
    for (size_t i = 1; i < news.size(); ++i)
        EXPECT_EQ (news[i].image, nullptr) << damaged[i - 1].name;
}

TEST_F (StoreFixture, PicturesAreFetchedOnceThenCached)
{
    const auto png = pngBytes (30, 60);
    // Atomic, since the responder counts while the test thread is waiting in joinWorkers.
    std::atomic<int> pictureRequests { 0 };
    // Declared before it is filled because the responder needs the port of the server it belongs
    // to. It captures the pointer by reference and reads it when a request comes in, which is
    // after the assignment, as no store starts earlier.
    std::unique_ptr<LoopbackServer> server;
    server = std::make_unique<LoopbackServer> (LoopbackServer::Responder ([&] (const juce::String& request) {
        const auto path = LoopbackServer::pathOf (request);
        if (path == "/news.json")
            return LoopbackServer::bytesOf (LoopbackServer::reply (
                "200 OK", "{\"entries\":[{\"id\":\"p\",\"title\":\"P\",\"image_url\":\"https://127.0.0.1:" + juce::String (server->port())
                              + "/p.png\"}]}"));
        if (path == "/p.png")
        {
            ++pictureRequests;
            return LoopbackServer::binaryReply (png);
        }
        return LoopbackServer::bytesOf (LoopbackServer::reply ("404 Not Found", ""));
    }));
    for (int run = 0; run < 2; ++run)
    {
        WhatsNewStore store;
        store.start (config (*server));
        store.joinWorkers();
        const auto items = store.getNews();
        ASSERT_EQ (items.size(), 1u);
        ASSERT_NE (items[0].image, nullptr) << run;
        EXPECT_EQ (items[0].image->getHeight(), 60);
        const auto file = store.getNewsImageCacheFile (items[0]);
        EXPECT_EQ (file.getSize(), static_cast<juce::int64> (png.getSize()));
    }
    EXPECT_EQ (pictureRequests.load(), 1);  // the second run read the cached file
}

TEST_F (StoreFixture, SeenNewsAndUnseenCounts)
{
    LoopbackServer server ([] (const juce::String& request) {
        if (LoopbackServer::pathOf (request) == "/news.json")
            return LoopbackServer::reply ("200 OK", "{\"entries\":[{\"id\":\"x\",\"title\":\"X\"},{\"id\":\"y\",\"title\":\"Y\"},{\"id\":\"z\",\"title\":\"Z\"}]}");
        return LoopbackServer::reply ("404 Not Found", "");
    });
    auto& settings = AppSettings::getInstance();
    const auto saved = settings.seenNewsIds;

    // Never started, so it has no items; the unseen count is then 0 whatever the seen list holds.
    WhatsNewStore empty;
    settings.seenNewsIds = { "a" };
    EXPECT_EQ (empty.countUnseenNews (settings.seenNewsIds), 0);
    empty.markAllNewsSeen (settings);  // no items: nothing stored
    EXPECT_EQ (settings.seenNewsIds, juce::StringArray ({ "a" }));

    WhatsNewStore store;
    store.start (config (server));
    store.joinWorkers();
    juce::StringArray seen;
    for (int i = 0; i < 198; ++i)
        seen.add ("old" + juce::String (i));
    seen.add ("X");  // case matters
    seen.add ("y");
    settings.seenNewsIds = seen;
    // x and z are unseen: the stored X does not cover x, while y does match.
    EXPECT_EQ (store.countUnseenNews (settings.seenNewsIds), 2);
    store.markAllNewsSeen (settings);
    // Marking adds x and z, which makes 202, and the list is cut to 200 from the front: old0 and
    // old1 go. The known y is not added twice, or old2 would have gone too.
    ASSERT_EQ (settings.seenNewsIds.size(), 200);
    EXPECT_EQ (settings.seenNewsIds[0], "old2");
    EXPECT_EQ (settings.seenNewsIds[198], "x");
    EXPECT_EQ (settings.seenNewsIds[199], "z");
    EXPECT_EQ (store.countUnseenNews (settings.seenNewsIds), 0);
    settings.seenNewsIds = saved;
    settings.saveSettings();
}

TEST (WhatsNewAddresses, EmptyAddressesStartNoWorker)
{
    test::TempFolder folder;
    // A valid cache lies ready, so the result shows that it is left alone when no address is set,
    // and not merely that there was nothing to read.
    folder.child ("release_notes_cache.json").replaceWithText (notesDoc);
    WhatsNewStore store;
    WhatsNewConfig c;
    c.folder = folder.get();
    store.start (c);
    store.joinWorkers();
    EXPECT_FALSE (store.hasFetchedReleaseNotes());  // "Offline": no address, no cache use
    EXPECT_TRUE (store.getNews().empty());
    EXPECT_EQ (store.getReleaseNotes ("0.9.10.0").front().version, "0.9.10.0");
}

} // namespace
