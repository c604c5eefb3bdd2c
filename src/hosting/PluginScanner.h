#pragma once

// The catalogue of plug-in bundles found on disk, each with the synth browser's column (tier)
// and a short note. Fed by the quick scan (guide-table names probed in the scan folders), the
// deep scan (every bundle in the scan folders) and the downloaded guide list. No scan opens a
// plug-in library: they list folders and read text files only.
//
// Threads: the message thread creates the scanner, reads the catalogue and loads the
// scan-results cache; the quick scan, deep scan and guide download run on the scanner's own
// threads. Workers get the settings' scan paths as a copy taken on the message thread.

#include "hosting/SynthGuides.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace tq
{

class PluginScanner
{
public:
    struct PluginEntry
    {
        juce::String name;  // shown name; its trimmed lower-case form is the key
        juce::File file;    // the ".vst3" or ".component" bundle
        int tier = 3;       // browser column 0..3
        juce::String note;  // setup text, "Effect plugin", the override note, or empty
        int format = 0;     // 1 AU, 0 VST3

        bool operator== (const PluginEntry& o) const
        {
            return name == o.name && file == o.file && tier == o.tier && note == o.note && format == o.format;
        }
    };
    using EntryList = std::vector<PluginEntry>;

    // What a worker posts for the scanner holds this by shared ownership; `scanner` is cleared
    // when the scanner goes, so a late message does nothing.
    struct AsyncCallbackState
    {
        std::mutex mutex;
        PluginScanner* scanner = nullptr;
        std::function<void()> cancelDownload; // set while a guide download is open
    };

    // One GET of the guide list: the body, or an empty optional on any failure. The fetcher hands
    // setCancel a function that aborts the request from another thread (and an empty one when
    // done); it must return promptly once that function has been called.
    struct GuideRequest
    {
        juce::String address;
        int connectTimeoutMs = 3000;
        int maxBodyBytes = 512 * 1024;
        bool allowPlainHttp = false; // tests against a loopback server only
    };
    using GuideFetcher = std::function<std::optional<juce::String> (const GuideRequest&,
                                                                    const std::function<void (std::function<void()>)>& setCancel)>;

    // The built-in guide table and a copy of the user's column choices (trimmed lower-case name
    // -> true for tier 1, false for tier 0).
    explicit PluginScanner (std::map<juce::String, bool> columnOverrides = {},
                            const SynthGuideMap& guides = builtInSynthGuides());
    ~PluginScanner();

    // Sets the stop flag, cancels an open download, joins the workers and detaches late messages.
    void stopAndJoin();

    bool hasResults() const;
    bool hasFullScan() const;
    EntryList copyEntries (int tier) const;
    EntryList copyAllEntries() const;
    // The file path of entry `index` of the whole list, copied under the list's lock; empty when
    // the index is outside the list.
    juce::String getEntryPath (size_t index) const;
    void setOnListChanged (std::function<void()> callback);
    void setColumnOverrides (std::map<juce::String, bool> overrides);
    // Applies the guides and the column overrides to the catalogue in place (after a column move).
    void applyColumnOverridesToCatalogue();

    void addEntries (const EntryList& list);
    static void mergeEntries (EntryList& list);
    static void sortEntries (EntryList& list);
    void applyColumnOverrides (EntryList& list) const;
    bool applyGuideInfo (PluginEntry& entry, const SynthGuideMap& remote) const;
    void installRemoteGuides (const SynthGuideMap& delivered);
    SynthGuideMap copyRemoteGuides() const;

    // Quick scan body (any thread; returns at once when another scan holds the scanner).
    void runQuickScan (bool force, const juce::StringArray& customScanPaths);
    // Deep scan body: walks every scan folder, replaces the catalogue, writes scan_results.cache.
    void runDeepScan (const juce::StringArray& customScanPaths);
    // Reads scan_results.cache into the catalogue (message thread); false when it did not.
    bool loadScanResultsCache();

    // Run the scans on the scanner's worker threads; onDone is called on the message thread
    // afterwards (also when the scan returned at once), unless the scanner is gone by then.
    void startQuickScan (bool force, const juce::StringArray& customScanPaths, std::function<void()> onDone);
    void startDeepScan (const juce::StringArray& customScanPaths, std::function<void()> onDone);

    // One level of the deep scan's walk (depth 0 is the scan folder; four levels below it).
    void findPluginBundles (const juce::File& folder, std::set<juce::String>& seen, int depth,
                            EntryList& out, const SynthGuideMap& remote) const;
    // A new deep-scan entry's tier and note: guides, overrides, moduleinfo.json, fx_cache.txt.
    void readPluginCategory (PluginEntry& entry, const SynthGuideMap& remote) const;

    // Guide download: reads the saved list, then fetches once per scanner.
    void startGuideFetch();
    static void setGuideListAddress (const juce::String& address); // tests; default from the build
    void setGuideFetcher (GuideFetcher fetcher);                    // before the first fetch
    // The default fetcher: JUCE's web stream, HTTPS only, no redirects, body capped.
    static GuideFetcher webStreamFetcher();
    void setAllowPlainHttpForTests (bool allow) { allowPlainHttp = allow; }

    const SynthGuideMap& getGuideTable() const noexcept { return guideTable; }
    bool isStopRequested() const noexcept { return stopRequested.load(); }

private:
    void fetchRemoteSynthGuides();
    void startWorker (std::thread& slot, std::function<void()> body, std::function<void()> onDone);
    std::map<juce::String, bool> copyOverrides() const;
    // Replaces the catalogue and hands its files to PluginFileRule.
    void replaceCatalogue (EntryList list, bool fullScan);

    std::atomic<bool> stopRequested { false };
    std::thread quickThread, deepThread, guideThread;
    std::mutex scanMutex;
    mutable std::recursive_mutex listMutex;
    std::shared_ptr<AsyncCallbackState> asyncState;
    EntryList entries;
    std::function<void()> onListChanged;
    bool fullScanDone = false;
    const SynthGuideMap guideTable;
    std::map<juce::String, bool> columnOverrides;
    SynthGuideMap remoteGuides;
    std::atomic<bool> guideFetchStarted { false };
    GuideFetcher guideFetcher;
    bool allowPlainHttp = false;
};

// The override step for one entry: found -> tier 1 (true) or 0 (false), an empty note gets
// "Column set by you (right-click to change)".
bool applyColumnOverride (PluginScanner::PluginEntry& entry, const std::map<juce::String, bool>& overrides);

// ---- scan folders, caches and files ------------------------------------------------------

// ~/.vst3 (when present), /usr/lib/vst3 (always), /usr/local/lib/vst3 (when present).
juce::Array<juce::File> getDefaultVst3Folders();
// The defaults followed by the custom paths, duplicates kept.
juce::Array<juce::File> collectScanFolders (const juce::StringArray& customScanPaths);
// "quick-v2", then per folder "\n" + lower-case path + "@" + modification time in ms (0 when unknown).
juce::String buildScanSignature (const juce::Array<juce::File>& folders);

juce::File getQuickScanCacheFile();
juce::File getScanResultsCacheFile();
juce::File getFxCategoryFile();

bool saveQuickScanCache (const juce::String& signature, const PluginScanner::EntryList& list);
bool loadQuickScanCache (const juce::String& signature, PluginScanner::EntryList& out, bool strict);
bool saveScanResultsCache (const PluginScanner::EntryList& list);

// Writes data through a sibling temporary file that then replaces the target; every write is
// checked and the temporary removed on failure.
bool writeScanFile (const juce::File& target, const juce::MemoryBlock& data);

// The process-wide last quick-scan result shared by every scanner.
struct QuickScanShare
{
    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;
    bool filled = false;
    juce::String signature;
    PluginScanner::EntryList entries;
};
QuickScanShare& getQuickScanShare();
void publishQuickScanShare (const juce::String& signature, const PluginScanner::EntryList& list);

} // namespace tq
