/*
 * Keeps the in-memory catalogue of plug-in entries and runs the worker threads that fill it.
 * Incoming lists are re-tiered from the guides and the user's choices, sorted, cut to one entry
 * per name and then swapped in whole by replaceCatalogue. The list, guides, overrides and callback
 * are shared behind listMutex, and readers get copies. Messages posted to the message thread reach
 * the scanner through asyncState, whose pointer is cleared once the workers are joined, so
 * stopAndJoin must finish before the members go.
 */
#include "hosting/PluginScanner.h"
#include "platform/SafeFileWrite.h"

#include "hosting/PluginFileRule.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>

namespace tq
{

namespace
{
const char* const overrideNote = "Column set by you (right-click to change)";

// Names are compared in this form, so " My Synth" and "my synth" both give "my synth". Override
// maps have to be keyed with it as well, or the lookup in applyColumnOverride misses.
juce::String keyOf (const juce::String& name)
{
    return name.toLowerCase().trim();
}
} // namespace

bool applyColumnOverride (PluginScanner::PluginEntry& entry, const std::map<juce::String, bool>& overrides)
{
    const auto found = overrides.find (keyOf (entry.name));
    if (found == overrides.end())
        return false;
    entry.tier = found->second ? 1 : 0;
    // A guide's text outranks the standard note, so a guided entry keeps its setup text even when
    // the user has moved it to the other column.
    if (entry.note.isEmpty())
        entry.note = overrideNote;
    return true;
}

PluginScanner::PluginScanner (std::map<juce::String, bool> overrides, const SynthGuideMap& guides)
    : asyncState (std::make_shared<AsyncCallbackState>()),
      guideTable (guides)
{
    asyncState->scanner = this;
    setColumnOverrides (std::move (overrides));
}

PluginScanner::~PluginScanner()
{
    stopAndJoin();
}

void PluginScanner::stopAndJoin()
{
    // The flag is set before the mutex is taken. The guide thread's setCancel checks it under the
    // same mutex, so a download being opened right now is either found here or cancels itself.
    stopRequested = true;
    {
        const std::lock_guard<std::mutex> lock (asyncState->mutex);
        if (asyncState->cancelDownload)
            asyncState->cancelDownload();
    }
    // The mutex is free during the joins because the guide thread needs it to finish. The quick
    // and deep threads come first, since either may still be assigning guideThread through
    // startGuideFetch.
    for (auto* t : { &quickThread, &deepThread, &guideThread })
        if (t->joinable())
            t->join();
    const std::lock_guard<std::mutex> lock (asyncState->mutex);
    asyncState->scanner = nullptr;
}

bool PluginScanner::hasResults() const
{
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    return ! entries.empty();
}

bool PluginScanner::hasFullScan() const
{
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    return fullScanDone;
}

PluginScanner::EntryList PluginScanner::copyEntries (int tier) const
{
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    EntryList out;
    std::copy_if (entries.begin(), entries.end(), std::back_inserter (out), [tier] (const PluginEntry& e) { return e.tier == tier; });
    return out;
}

PluginScanner::EntryList PluginScanner::copyAllEntries() const
{
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    return entries;
}

juce::String PluginScanner::getEntryPath (size_t index) const
{
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    // With 5 entries, index 4 is the last valid one and index 5 gives an empty string.
    return index < entries.size() ? entries[index].file.getFullPathName() : juce::String();
}

void PluginScanner::setOnListChanged (std::function<void()> callback)
{
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    onListChanged = std::move (callback);
}

void PluginScanner::setColumnOverrides (std::map<juce::String, bool> overrides)
{
    std::map<juce::String, bool> keyed;
    // The keys are rebuilt before the lock is taken. If two names fold to the same key, the later
    // one in map order wins.
    for (const auto& [name, value] : overrides)
        keyed[keyOf (name)] = value;
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    columnOverrides = std::move (keyed);
}

std::map<juce::String, bool> PluginScanner::copyOverrides() const
{
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    return columnOverrides;
}

SynthGuideMap PluginScanner::copyRemoteGuides() const
{
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    return remoteGuides;
}

void PluginScanner::sortEntries (EntryList& list)
{
    std::sort (list.begin(), list.end(), [] (const PluginEntry& a, const PluginEntry& b) { return a.name.compareIgnoreCase (b.name) < 0; });
}

// Keeps one entry per key, in the slot where that key first appeared, so a sorted list stays
// sorted. Entries with blank names share one key and collapse into one.
void PluginScanner::mergeEntries (EntryList& list)
{
    EntryList kept;
    std::map<juce::String, size_t> positions;
    for (auto& e : list)
    {
        const auto [at, isNew] = positions.emplace (keyOf (e.name), kept.size());
        if (isNew)
        {
            kept.push_back (std::move (e));
            continue;
        }
        auto& first = kept[at->second];
        // Format is weighed before tier. An AU at tier 0 followed by a VST3 at tier 3 leaves the
        // VST3, and a second VST3 at tier 1 then replaces that one. An AU does not displace a
        // VST3, and on a full tie the earlier entry stays.
        const bool vst3OverAu = first.format == 1 && e.format == 0;
        const bool betterTier = first.format == e.format && e.tier < first.tier;
        if (vst3OverAu || betterTier)
            first = std::move (e);
    }
    list = std::move (kept);
}

void PluginScanner::addEntries (const EntryList& list)
{
    auto copy = copyAllEntries();
    copy.insert (copy.end(), list.begin(), list.end());
    // Tiers are settled before the merge because mergeEntries compares them to choose between
    // duplicates.
    applyColumnOverrides (copy);
    if (copy.size() > 1)
        sortEntries (copy);
    mergeEntries (copy);
    replaceCatalogue (std::move (copy), false);
}

void PluginScanner::applyColumnOverrides (EntryList& list) const
{
    const auto remote = copyRemoteGuides();
    const auto overrides = copyOverrides();
    for (auto& e : list)
    {
        // The guide goes first so that the user's choice has the last word on the tier. An entry
        // known to neither keeps the tier and note it came with.
        applyGuideInfo (e, remote);
        applyColumnOverride (e, overrides);
    }
}

void PluginScanner::applyColumnOverridesToCatalogue()
{
    // applyColumnOverrides takes listMutex again through its two copy calls, which is why that
    // mutex has to be recursive.
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    applyColumnOverrides (entries);
}

// Returns true when either guide map knows the name, even if the resulting tier is 3.
// readPluginCategory relies on this to stop looking further.
bool PluginScanner::applyGuideInfo (PluginEntry& entry, const SynthGuideMap& remote) const
{
    const auto key = keyOf (entry.name);
    if (key.isEmpty())
        return false;
    const auto* builtIn = findSynthGuide (guideTable, key);
    if (const auto* r = findSynthGuide (remote, key))
    {
        // A downloaded tier of 3 gives way to the built-in one. Downloaded tier 3 with blank text
        // over built-in tier 1 yields tier 1 and the built-in text; without a built-in guide it
        // yields tier 3 and an empty note.
        entry.tier = (r->tier == 3 && builtIn != nullptr) ? builtIn->tier : r->tier;
        entry.note = r->text.trim().isNotEmpty() ? r->text : (builtIn != nullptr ? builtIn->text : juce::String());
        return true;
    }
    if (builtIn != nullptr)
    {
        entry.tier = builtIn->tier;
        entry.note = builtIn->text;
        return true;
    }
    return false;
}

void PluginScanner::installRemoteGuides (const SynthGuideMap& delivered)
{
    std::function<void()> callback;
    {
        const std::lock_guard<std::recursive_mutex> lock (listMutex);
        remoteGuides = delivered;
        applyColumnOverrides (entries);
        // Copied under the lock and called after its release, so a slow callback does not hold up
        // workers that need the list.
        callback = onListChanged;
    }
    if (callback)
        callback();
}

void PluginScanner::replaceCatalogue (EntryList list, bool fullScan)
{
    // The paths are gathered first because the list is moved from below.
    juce::StringArray files;
    for (const auto& e : list)
        files.add (e.file.getFullPathName());
    {
        const std::lock_guard<std::recursive_mutex> lock (listMutex);
        entries = std::move (list);
        // Once set, the flag stays set: a later quick scan passes false and does not undo an
        // earlier full scan.
        fullScanDone = fullScanDone || fullScan;
    }
    PluginFileRule::setScannedPluginFiles (files);
}

void PluginScanner::startWorker (std::thread& slot, std::function<void()> body, std::function<void()> onDone)
{
    // Assigning to a joinable std::thread would end the process, so the previous run is waited
    // for. The caller blocks until it finishes.
    if (slot.joinable())
        slot.join();
    slot = std::thread ([state = asyncState, body = std::move (body), onDone = std::move (onDone)]
    {
        body();
        if (! onDone)
            return;
        juce::MessageManager::callAsync ([state, onDone]
        {
            {
                const std::lock_guard<std::mutex> lock (state->mutex);
                // The check holds the mutex but onDone runs after its release, so onDone may
                // itself call stopAndJoin, which locks the same mutex.
                if (state->scanner == nullptr || state->scanner->isStopRequested())
                    return;
            }
            onDone();
        });
    });
}

void PluginScanner::startQuickScan (bool force, const juce::StringArray& customScanPaths, std::function<void()> onDone)
{
    startWorker (quickThread, [this, force, customScanPaths] { runQuickScan (force, customScanPaths); }, std::move (onDone));
}

void PluginScanner::startDeepScan (const juce::StringArray& customScanPaths, std::function<void()> onDone)
{
    startWorker (deepThread, [this, customScanPaths] { runDeepScan (customScanPaths); }, std::move (onDone));
}

bool writeScanFile (const juce::File& target, const juce::MemoryBlock& data)
{
    // An empty target is what the cache-file getters return when there is no data folder; it
    // counts as a failed write.
    return target != juce::File() && platform::writeBytesViaTempFile (data.getData(), data.getSize(), target);
}

} // namespace tq
