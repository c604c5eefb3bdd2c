// The quick scan: probes the scan folders for the guide table's synths, with its cache file
// and the process-wide share of the last result.

#include "hosting/PluginBreadcrumbs.h"
#include "hosting/PluginFileRule.h"
#include "hosting/PluginScanner.h"

#include "platform/AppFolders.h"
#include "platform/OutsideFile.h"

namespace tq
{

namespace
{
const char* const quickCacheHeader = "TONQUILL_QUICK_V2";

// Text fields in the quick cache are all encoded. The signature contains line breaks and a name
// may contain a bar, and either would break the line format if written raw.
juce::String toBase64 (const juce::String& text)
{
    const auto utf8 = text.toRawUTF8();
    return juce::Base64::toBase64 (utf8, std::strlen (utf8));
}

juce::String fromBase64 (const juce::String& field)
{
    juce::MemoryOutputStream out;
    // Damaged input gives an empty string; for a path, that makes loadQuickScanCache skip the
    // line.
    if (! juce::Base64::convertFromBase64 (out, field))
        return {};
    return out.toUTF8();
}

// The key with its first character and each one after a space or hyphen in upper case.
juce::String titleForm (const juce::String& key)
{
    juce::String out;
    bool upper = true;
    for (auto c : key)
    {
        // For example, "my-synth two" becomes "My-Synth Two"; the other characters pass through
        // unchanged.
        out << juce::String::charToString (upper ? juce::CharacterFunctions::toUpperCase (c) : c);
        upper = c == ' ' || c == '-';
    }
    return out;
}

// Each folder listed once, its children looked up by lower-case name: ext4 is case-sensitive,
// the table's names are not.
class FolderIndex
{
public:
    juce::File find (const juce::File& folder, const juce::String& name)
    {
        // The probe may pass the empty result of an earlier find straight back in, so no folder
        // simply means no match.
        if (folder == juce::File())
            return {};
        auto& children = listings[folder.getFullPathName()];
        if (! children.has_value())
        {
            // Marks the folder as listed even if it turns out missing or empty, so it is not read
            // again for the next name. When two children differ only in case, the first one listed
            // is kept.
            children.emplace();
            if (folder.isDirectory())
                for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
                    children->emplace (entry.getFile().getFileName().toLowerCase(), entry.getFile());
        }
        const auto found = children->find (name.toLowerCase());
        return found == children->end() ? juce::File() : found->second;
    }

private:
    std::map<juce::String, std::optional<std::map<juce::String, juce::File>>> listings;
};

// The stop flag and the "running" mark of the process share, cleared on every way out.
struct ShareRunningMark
{
    // Set only once this scan has put up the running mark itself. Returning earlier, while another
    // instance is scanning, must not clear that instance's mark.
    bool active = false;
    ~ShareRunningMark()
    {
        if (! active)
            return;
        auto& share = getQuickScanShare();
        {
            const std::lock_guard<std::mutex> lock (share.mutex);
            share.running = false;
        }
        share.changed.notify_all();
    }
};
} // namespace

juce::Array<juce::File> getDefaultVst3Folders()
{
    juce::Array<juce::File> folders;
    for (const auto& f : PluginFileRule::standardFolders())
        if (f.isDirectory() || f == juce::File ("/usr/lib/vst3"))
            folders.add (f);
    return folders;
}

juce::Array<juce::File> collectScanFolders (const juce::StringArray& customScanPaths)
{
    auto folders = getDefaultVst3Folders();
    // Custom paths that are not absolute are dropped silently. The others are added even if the
    // folder does not exist, and the scans test for that.
    for (const auto& p : customScanPaths)
        if (juce::File::isAbsolutePath (p))
            folders.add (juce::File (p));
    return folders;
}

juce::String buildScanSignature (const juce::Array<juce::File>& folders)
{
    juce::String signature ("quick-v2");
    // For example, one folder gives "quick-v2", a line break and "/usr/lib/vst3@1700000000000". A
    // folder's time changes when something is added or removed directly in it, not deeper down,
    // and the order of the folders counts too.
    for (const auto& f : folders)
        signature << "\n" << f.getFullPathName().toLowerCase() << "@"
                  << juce::String (f.exists() ? f.getLastModificationTime().toMilliseconds() : 0);
    return signature;
}

juce::File getQuickScanCacheFile()
{
    const auto folder = platform::getApplicationDataFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("quick_scan.cache");
}

QuickScanShare& getQuickScanShare()
{
    static QuickScanShare share;
    return share;
}

void publishQuickScanShare (const juce::String& signature, const PluginScanner::EntryList& list)
{
    auto& share = getQuickScanShare();
    // Signature and entries change together under the lock, so a reader cannot pair one scan's
    // signature with another's list. The running mark is left to ShareRunningMark.
    const std::lock_guard<std::mutex> lock (share.mutex);
    share.signature = signature;
    share.entries = list;
    share.filled = true;
}

bool saveQuickScanCache (const juce::String& signature, const PluginScanner::EntryList& list)
{
    juce::String text;
    text << quickCacheHeader << "\r\n" << toBase64 (signature) << "\r\n";
    for (const auto& e : list)
        text << e.tier << "|" << toBase64 (e.name) << "|" << toBase64 (e.file.getFullPathName()) << "|"
             << toBase64 (e.note) << "|" << (e.format == 1 ? "AU" : "VST3") << "\r\n";
    const auto utf8 = text.toUTF8();
    return writeScanFile (getQuickScanCacheFile(), juce::MemoryBlock (utf8.getAddress(), utf8.sizeInBytes() - 1));
}

// With strict set, the cache must match the signature and counts as a real hit. Without it the
// signature is ignored, which lets runQuickScan show an outdated list while it probes.
bool loadQuickScanCache (const juce::String& signature, PluginScanner::EntryList& out, bool strict)
{
    const auto file = getQuickScanCacheFile();
    if (file == juce::File() || ! file.existsAsFile())
    {
        if (strict)
            logScanBreadcrumb ("no cache file yet");
        return false;
    }
    juce::StringArray lines;
    lines.addTokens (platform::loadOutsideFileText (file), "\n", "");
    // Lines are split at LF alone, so the CR written by saveQuickScanCache has to come off before
    // the header and signature are compared.
    for (auto& l : lines)
        l = l.trimCharactersAtEnd ("\r");
    if (lines.size() < 2 || lines[0] != quickCacheHeader)
    {
        logScanBreadcrumb ("cache file unreadable / old format");
        return false;
    }
    if (strict && lines[1] != toBase64 (signature))
    {
        logScanBreadcrumb ("cache signature differs (a scan folder changed since it was written)");
        return false;
    }

    PluginScanner::EntryList kept;
    int entryLines = 0;
    for (int i = 2; i < lines.size(); ++i)
    {
        if (lines[i].isEmpty())
            continue;
        // Counts each non-empty line, including those rejected below, so 10 lines with 8 kept are
        // logged as 2 dropped.
        ++entryLines;
        const auto fields = juce::StringArray::fromTokens (lines[i], "|", "");
        if (fields.size() < 5)
            continue;
        PluginScanner::PluginEntry e;
        e.tier = fields[0].initialSectionContainingOnly ("0123456789").getIntValue();
        e.name = fromBase64 (fields[1]);
        const auto path = fromBase64 (fields[2]);
        e.note = fromBase64 (fields[3]);
        e.format = fields[4] == "AU" ? 1 : 0;
        // An uninstalled plug-in is filtered out here, even when the signature still matches.
        if (! juce::File::isAbsolutePath (path) || ! juce::File (path).exists())
            continue;
        e.file = juce::File (path);
        kept.push_back (std::move (e));
    }
    if (kept.empty())
    {
        logScanBreadcrumb ("cache listed no plugin that still exists");
        return false;
    }
    if (strict && static_cast<int> (kept.size()) < entryLines)
        logScanBreadcrumb (juce::String (entryLines - static_cast<int> (kept.size())) + " cached entries dropped: their files no longer exist");
    // Written only on success, so after a false return the caller's list is untouched.
    out = std::move (kept);
    return true;
}

void PluginScanner::runQuickScan (bool force, const juce::StringArray& customScanPaths)
{
    // Gives up at once if another scan of this scanner is running. The force flag does not change
    // that; it only bypasses the shared result and the cache file.
    std::unique_lock<std::mutex> scanLock (scanMutex, std::try_to_lock);
    if (! scanLock.owns_lock() || stopRequested)
        return;

    // The probe adds to what the catalogue holds now. Bundles already listed are remembered by
    // file name, not shown name, so a renamed entry is not added a second time.
    auto working = copyAllEntries();
    std::set<juce::String> known;
    for (const auto& e : working)
        known.insert (e.file.getFileNameWithoutExtension().toLowerCase());

    startGuideFetch();
    const auto folders = collectScanFolders (customScanPaths);
    const auto signature = buildScanSignature (folders);

    // Declared outside the block below so that the running mark lasts for the whole scan and is
    // cleared on each return.
    ShareRunningMark mark;
    {
        auto& share = getQuickScanShare();
        std::unique_lock<std::mutex> lock (share.mutex);
        // Another instance reads its cache or probes; our own stop flag ends the wait.
        while (share.running)
        {
            if (stopRequested)
                return;
            // Setting the stop flag does not signal this condition, so the wait is cut into 50 ms
            // slices to notice it.
            share.changed.wait_for (lock, std::chrono::milliseconds (50));
        }
        // Tested after the wait, so an instance that was held up can take the result the other one
        // has just published.
        if (! force && share.filled && share.signature == signature)
        {
            auto copy = share.entries;
            // Released before the catalogue work, so other instances are not kept waiting for it.
            lock.unlock();
            logScanBreadcrumb ("another instance's quick results: " + juce::String (static_cast<int> (copy.size())) + " entries, no scan");
            addEntries (copy);
            return;
        }
        // Set under the same lock that saw it false; otherwise two instances could both start
        // probing.
        share.running = true;
        mark.active = true;
    }

    if (! force)
    {
        EntryList cached;
        if (loadQuickScanCache (signature, cached, true))
        {
            logScanBreadcrumb ("cache hit (signature matches): " + juce::String (static_cast<int> (cached.size())) + " entries, no scan");
            publishQuickScanShare (signature, cached);
            addEntries (cached);
            return;
        }
    }
    logScanBreadcrumb (force ? "forced quick scan" : "cache miss - quick scan runs");
    if (! force)
    {
        EntryList previous;
        if (loadQuickScanCache (signature, previous, false))
        {
            logScanBreadcrumb ("showing last session's list meanwhile: " + juce::String (static_cast<int> (previous.size())) + " entries");
            // These entries are only a stopgap. The working list was copied before this point, so
            // they do not enter the result, and the final replaceCatalogue drops those the probe
            // has not found.
            addEntries (previous);
        }
    }

    // Probe: each scan folder's sub-folders listed once.
    FolderIndex index;
    std::vector<std::pair<juce::File, juce::Array<juce::File>>> listed;
    for (const auto& folder : folders)
    {
        if (stopRequested)
            return;
        // Sub-folders are listed once here because the loop below goes through them again for each
        // guide.
        if (folder.isDirectory())
            listed.emplace_back (folder, folder.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::yes));
    }

    for (const auto& [key, guide] : guideTable)
    {
        if (stopRequested)
            return;
        // Guides of tier 2 are not probed for; such plug-ins reach the catalogue by other routes,
        // such as the deep scan.
        if (guide.tier == 2)
            continue;
        const auto title = titleForm (key);
        juce::File hit;
        juce::String probedName;
        bool direct = false;
        const auto probe = [&] (const juce::File& folder, const juce::String& name)
        {
            // Does nothing after the first hit, so the order of the calls below is the order of
            // preference.
            if (hit != juce::File())
                return;
            if (const auto f = index.find (folder, name + ".vst3"); f != juce::File())
            {
                hit = f;
                probedName = name;
            }
        };
        for (const auto& [folder, subFolders] : listed)
        {
            if (stopRequested)
                return;
            // The title form goes first because the name that matched may become the shown name,
            // giving "My Synth" in preference to "my synth".
            probe (folder, title);
            probe (folder, key);
            // Also looks in a folder named after the synth, as in My Synth/My Synth.vst3. This
            // still counts as direct, whereas a hit in some other sub-folder does not.
            probe (index.find (folder, title), title);
            direct = hit != juce::File();
            for (const auto& sub : subFolders)
            {
                if (hit != juce::File() || stopRequested)
                    break;
                // A sub-folder with this extension is itself a bundle, not a place that holds
                // others.
                if (sub.getFileExtension().equalsIgnoreCase (".vst3"))
                    continue;
                probe (sub, title);
                probe (sub, key);
            }
            if (hit != juce::File())
                break;
        }
        // The insert both tests and records the file name, so a bundle reached through two guide
        // names is added once.
        if (hit == juce::File() || ! known.insert (hit.getFileNameWithoutExtension().toLowerCase()).second)
            continue;
        PluginEntry e;
        // The guide's display name is used only for a direct hit; elsewhere the entry is called by
        // the name that was probed. The format keeps its default of 0, since only .vst3 names are
        // looked for.
        e.name = (direct && guide.displayName.isNotEmpty()) ? guide.displayName : probedName;
        e.file = hit;
        e.tier = guide.tier;
        e.note = guide.text;
        working.push_back (std::move (e));
    }
    // A probe cut short is neither published nor saved, so a partial list cannot pass for a
    // complete one at the next start.
    if (stopRequested)
    {
        logScanBreadcrumb ("quick scan ABORTED before it could save");
        return;
    }

    sortEntries (working);
    mergeEntries (working);
    // Published while the running mark is still up, so instances woken by its removal find the new
    // result in place.
    publishQuickScanShare (signature, working);
    const bool saved = saveQuickScanCache (signature, working);
    logScanBreadcrumb ("quick scan done: " + juce::String (static_cast<int> (working.size())) + " entries, cache "
                       + (saved ? "saved" : "NOT SAVED (write failed) - the list will be rebuilt next time")
                       + " -> " + getQuickScanCacheFile().getFullPathName());
    // Comes last because it moves the list away. The list began as a copy of the catalogue, so
    // replacing is enough, and a failed cache write does not keep the result from being shown.
    replaceCatalogue (std::move (working), false);
}

} // namespace tq
