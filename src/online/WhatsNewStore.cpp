/*
 * Downloads release notes and news on worker threads and keeps the last good lists in memory. A
 * download runs through fetchDocument and a parser, and a list is replaced under itemsLock only
 * when parsing gave a result, so a failed fetch leaves the earlier list standing. Release notes
 * are also written to a cache file that the next start reads, and news pictures get files of their
 * own. The config is set in start() before the first worker exists and is read without a lock
 * afterwards. The stopping flag and the gate reach the requests and the write retries, so that
 * stop() can join the threads.
 */
#include "online/WhatsNewStore.h"

#include "online/OnlineShutdown.h"
#include "app/AppSettings.h"
#include "app/OutsideImage.h"
#include "platform/AppFolders.h"
#include "platform/OutsideFile.h"
#include "platform/SafeFileWrite.h"

#include <juce_graphics/juce_graphics.h>

namespace tq
{

namespace
{

// Limits the release notes cache file when it is read, and a single news picture both on disk and
// as a download: 2 * 1024 * 1024 = 2097152 bytes.
constexpr juce::int64 maxCacheBytes = 2 * 1024 * 1024;
constexpr int maxReleaseNotesChars = 1200000;
constexpr int maxNewsChars = 64000;

// Makes up to five attempts with 100 ms between them, so a target that stays unwritable costs
// about 400 ms of waiting. The flag is tested only before a wait, which means the first attempt is
// made even while stopping.
bool writeWithRetries (const juce::File& target, const void* data, size_t size, const std::atomic<bool>& stopping)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (attempt > 0)
        {
            if (stopping)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
        if (target.getParentDirectory().createDirectory() && platform::writeBytesViaTempFile (data, size, target))
            return true;
    }
    return false;
}

} // namespace

WhatsNewConfig whatsNewConfigFromSettings (const AppSettings& settings)
{
    WhatsNewConfig c;
    c.releaseNotesAddress = settings.releaseNotesAddress;
    c.newsAddress = settings.newsAddress;
    c.domains = { parseDomainList (settings.makerDomains), settings.storageDomain.trim().toLowerCase() };
    c.folder = platform::getApplicationDataFolder();
    return c;
}

WhatsNewStore::~WhatsNewStore()
{
    stop();
}

void WhatsNewStore::start (const WhatsNewConfig& c)
{
    // The exchange tests and sets the flag in one step, so of two simultaneous calls only one gets
    // past this line.
    if (fetchStarted.exchange (true))
        return;
    // Must come before the cache path is built and before any worker is spawned, since both read
    // config.
    config = c;
    const auto cache = getReleaseNotesCacheFile();
    if (config.releaseNotesAddress.isNotEmpty() && platform::isRegularFile (cache) && cache.getSize() <= maxCacheBytes)
        replaceReleaseNotes (platform::loadOutsideFileText (cache, maxCacheBytes));
    if (config.newsAddress.isNotEmpty())
        spawn (&WhatsNewStore::fetchNews);
    if (config.releaseNotesAddress.isNotEmpty())
        spawn (&WhatsNewStore::fetchReleaseNotes);
}

void WhatsNewStore::spawn (void (WhatsNewStore::*work)())
{
    // stop() sets the flag before joinWorkers() takes this lock. A spawn therefore either adds its
    // thread in time to be joined, or sees the flag and adds none.
    const std::lock_guard<std::mutex> l (threadsLock);
    if (stopping)
        return;
    try
    {
        workers.emplace_back ([this, work] { (this->*work)(); });
    }
    catch (const std::system_error&)
    {
        // that fetch does not run
    }
}

void WhatsNewStore::stop()
{
    // The order matters: the flag and the gate end the work, then the threads are joined, and only
    // then are the lists cleared, or a late worker could fill them again. Holding itemsLock during
    // the join would deadlock with a worker waiting to publish.
    stopping = true;
    gate.close();
    joinWorkers();
    const std::lock_guard<std::mutex> l (itemsLock);
    news.clear();
    releaseNotes.clear();
}

void WhatsNewStore::joinWorkers()
{
    // The threads are moved out under the lock and joined without it. A later call, such as the
    // destructor's after an explicit stop(), finds nothing left to join.
    std::vector<std::thread> running;
    {
        const std::lock_guard<std::mutex> l (threadsLock);
        running.swap (workers);
    }
    for (auto& t : running)
        if (t.joinable())
            t.join();
}

bool WhatsNewStore::replaceReleaseNotes (const juce::String& text)
{
    // Parsing happens before the lock is taken, so readers wait only for the move. Text that
    // yields no versions leaves the current list alone.
    auto parsed = parseReleaseNotesDocument (text);
    if (parsed.empty())
        return false;
    const std::lock_guard<std::mutex> l (itemsLock);
    releaseNotes = std::move (parsed);
    return true;
}

std::optional<juce::String> WhatsNewStore::fetchDocument (const juce::String& address, int maxChars)
{
    HttpRequest request;
    request.address = address;
    request.connectTimeoutMs = 4000;
    // A UTF-8 character takes at most four bytes, so 64000 characters of news allow 256000 bytes.
    // The exact character limit is tested below, because plain ASCII of that size would be 256000
    // characters.
    request.maxBodyBytes = maxChars * 4;
    request.allowPlainHttp = config.allowPlainHttp;
    const auto response = httpRequest (request, gate);
    if (! response || response->status != 200 || stopping)
        return std::nullopt;
    auto text = response->text();
    if (text.length() > maxChars)
        return std::nullopt;
    return text;
}

void WhatsNewStore::fetchReleaseNotes()
{
    const auto fetched = fetchDocument (config.releaseNotesAddress, maxReleaseNotesChars);
    // Text that does not parse stops here, so it never overwrites a usable cache file.
    if (! fetched || ! replaceReleaseNotes (*fetched))
        return;
    const auto& text = *fetched;
    if (const auto cache = getReleaseNotesCacheFile(); cache != juce::File())
    {
        // Folding to "\n" first keeps an existing "\r\n" from becoming "\r\r\n".
        const auto crlf = text.replace ("\r\n", "\n").replace ("\n", "\r\n").toStdString();
        writeWithRetries (cache, crlf.data(), crlf.size(), stopping);
    }
}

void WhatsNewStore::fetchNews()
{
    const auto text = fetchDocument (config.newsAddress, maxNewsChars);
    if (! text)
        return;
    auto items = parseNewsDocument (*text, config.domains);
    if (! items)
        return;
    // Pictures are loaded into the local list before it is published, so no lock is held during
    // the downloads and readers never see an item whose picture is still being added.
    for (auto& item : *items)
        fetchNewsImage (item);

    if (config.folder != juce::File() && config.folder.isDirectory())
    {
        // Removes pictures that no current item refers to. This is reached only after a successful
        // parse, so a failed fetch deletes nothing.
        juce::StringArray keep;
        for (const auto& item : *items)
            if (item.imageUrl.isNotEmpty())
                keep.add (newsImageFileName (item));
        for (const auto& f : config.folder.findChildFiles (juce::File::findFiles, false, "news_img_*.bin"))
            if (! keep.contains (f.getFileName()))
                f.deleteFile();
    }
    const std::lock_guard<std::mutex> l (itemsLock);
    news = std::move (*items);
}

void WhatsNewStore::fetchNewsImage (NewsItem& item)
{
    if (item.imageUrl.isEmpty())
        return;
    juce::MemoryBlock bytes;
    const auto file = getNewsImageCacheFile (item);
    // A usable cached picture is taken without any request.
    if (file != juce::File() && platform::isRegularFile (file) && file.getSize() > 0 && file.getSize() <= maxCacheBytes)
        platform::readOutsideFile (file, maxCacheBytes, bytes);
    else if (! stopping)
    {
        HttpRequest request;
        request.address = item.imageUrl;
        // Tests serve pictures from a plain loopback server behind an https address.
        if (config.allowPlainHttp && request.address.startsWith ("https://127.0.0.1:"))
            request.address = "http://" + request.address.substring (8);
        request.connectTimeoutMs = 6000;
        request.maxBodyBytes = static_cast<int> (maxCacheBytes);
        request.allowPlainHttp = config.allowPlainHttp;
        if (auto response = httpRequest (request, gate); response && response->status == 200 && response->body.getSize() > 0)
        {
            bytes = std::move (response->body);
            if (file != juce::File())
                writeWithRetries (file, bytes.getData(), bytes.getSize(), stopping);
        }
    }
    if (bytes.getSize() == 0)
        return;
    auto image = loadOutsideImage (bytes.getData(), bytes.getSize());
    // Copies of the item share this one constant picture. An item whose picture fails to load
    // keeps its text and is still published.
    if (image.isValid() && image.getWidth() > 0 && image.getHeight() > 0)
        item.image = std::make_shared<const juce::Image> (std::move (image));
}

std::vector<ReleaseNoteVersion> WhatsNewStore::getReleaseNotes (const juce::String& appVersion) const
{
    {
        const std::lock_guard<std::mutex> l (itemsLock);
        if (! releaseNotes.empty())
            return releaseNotes;
    }
    // Without a fetched or cached list, the built-in notes stand in as a single entry under the
    // given version, so the result is never empty.
    return { ReleaseNoteVersion { appVersion, {}, builtInReleaseNotes() } };
}

void WhatsNewStore::setLists (std::vector<ReleaseNoteVersion> notes, std::vector<NewsItem> items)
{
    const std::lock_guard<std::mutex> l (itemsLock);
    releaseNotes = std::move (notes);
    news = std::move (items);
}

std::vector<NewsItem> WhatsNewStore::getNews() const
{
    const std::lock_guard<std::mutex> l (itemsLock);
    return news;
}

// Also true for notes that came from the cache file; false again after stop().
bool WhatsNewStore::hasFetchedReleaseNotes() const
{
    const std::lock_guard<std::mutex> l (itemsLock);
    return ! releaseNotes.empty();
}

int WhatsNewStore::countUnseenNews (const juce::StringArray& seenIds) const
{
    const std::lock_guard<std::mutex> l (itemsLock);
    int unseen = 0;
    for (const auto& item : news)
        if (! seenIds.contains (item.id))  // exact, case-sensitive
            ++unseen;
    return unseen;
}

void WhatsNewStore::markAllNewsSeen (AppSettings& settings) const
{
    // Works on a copy, so itemsLock is not held while the settings are saved.
    const auto items = getNews();
    if (items.empty())
        return;
    auto seen = settings.seenNewsIds;
    for (const auto& item : items)
        if (! seen.contains (item.id))
            seen.add (item.id);
    // New ids are appended, so the oldest are at the front: with 205 ids the first 5 go.
    if (seen.size() > 200)
        seen.removeRange (0, seen.size() - 200);
    settings.seenNewsIds = seen;
    settings.saveSettings();
}

juce::File WhatsNewStore::getReleaseNotesCacheFile() const
{
    return config.folder == juce::File() ? juce::File() : config.folder.getChildFile ("release_notes_cache.json");
}

juce::File WhatsNewStore::getNewsImageCacheFile (const NewsItem& item) const
{
    return config.folder == juce::File() ? juce::File() : config.folder.getChildFile (newsImageFileName (item));
}

WhatsNewStore& getWhatsNewStore()
{
    static WhatsNewStore store;
    stopOnlineWorkersAtShutdown();
    return store;
}

void startReleaseNotesFetch()
{
    auto& store = getWhatsNewStore();
    // start() refuses a second run by itself; the test here saves building the config again.
    if (! store.isStarted())
        store.start (whatsNewConfigFromSettings (AppSettings::getInstance()));
}

int countUnseenNews()
{
    return getWhatsNewStore().countUnseenNews (AppSettings::getInstance().seenNewsIds);
}

void markAllNewsSeen()
{
    getWhatsNewStore().markAllNewsSeen (AppSettings::getInstance());
}

void storeWhatsNewLastSeen (const juce::String& version)
{
    auto& settings = AppSettings::getInstance();
    settings.lastSeenWhatsNewVersion = version;
    settings.saveSettings();
}

} // namespace tq
