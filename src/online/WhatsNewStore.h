#pragma once

// The process-wide store of release notes and news. The first start reads the cached release
// notes and starts one worker per configured address; workers replace whole lists under the
// items lock and the message thread only copies them. Stopping cancels open requests and
// joins the workers, so unloading never waits out a time-out.

#include "online/HttpFetch.h"
#include "online/ReleaseNotes.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace tq
{

class AppSettings;

struct WhatsNewConfig
{
    juce::String releaseNotesAddress, newsAddress;  // empty: that worker does not start
    OnlineDomains domains;
    juce::File folder;            // cache and pictures; none: nothing is read or written
    bool allowPlainHttp = false;  // tests against a loopback server only
};

// From the settings (message thread): the addresses, domains and the application folder.
WhatsNewConfig whatsNewConfigFromSettings (const AppSettings& settings);

class WhatsNewStore
{
public:
    WhatsNewStore() = default;
    ~WhatsNewStore();
    WhatsNewStore (const WhatsNewStore&) = delete;
    WhatsNewStore& operator= (const WhatsNewStore&) = delete;

    // Only the first call does anything: reads the cache, then starts the workers.
    void start (const WhatsNewConfig& config);
    bool isStarted() const noexcept { return fetchStarted.load(); }
    // Cancels open requests, joins the workers and empties both lists; nothing starts after it.
    void stop();
    // Waits for the workers without stopping them (tests).
    void joinWorkers();

    std::vector<ReleaseNoteVersion> getReleaseNotes (const juce::String& appVersion) const;
    std::vector<NewsItem> getNews() const;
    bool hasFetchedReleaseNotes() const;
    int countUnseenNews (const juce::StringArray& seenIds) const;
    // Adds the current items' ids to "seenNewsIds" (newest 200 kept) and saves; nothing while
    // there are no items.
    void markAllNewsSeen (AppSettings& settings) const;

    juce::File getReleaseNotesCacheFile() const;
    juce::File getNewsImageCacheFile (const NewsItem& item) const;

    // Replaces both lists as the workers would (tests and benchmarks).
    void setLists (std::vector<ReleaseNoteVersion> notes, std::vector<NewsItem> items);

    // Worker steps, also run directly by tests.
    void fetchReleaseNotes();
    void fetchNews();

private:
    void spawn (void (WhatsNewStore::*work)());
    // The body of a 200 answer of at most maxChars characters.
    std::optional<juce::String> fetchDocument (const juce::String& address, int maxChars);
    void fetchNewsImage (NewsItem& item);
    bool replaceReleaseNotes (const juce::String& text);

    WhatsNewConfig config;
    mutable std::mutex itemsLock;
    std::vector<NewsItem> news;
    std::vector<ReleaseNoteVersion> releaseNotes;
    std::atomic<bool> fetchStarted { false }, stopping { false };
    std::mutex threadsLock;
    std::vector<std::thread> workers;
    StreamGate gate;
};

// The store of this process (created on first use, stopped at exit).
WhatsNewStore& getWhatsNewStore();

// The editor's hooks on the process-wide store and the settings.
void startReleaseNotesFetch();
int countUnseenNews();
void markAllNewsSeen();
void storeWhatsNewLastSeen (const juce::String& version);

} // namespace tq
