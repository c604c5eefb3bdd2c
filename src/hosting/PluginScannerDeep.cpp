// The deep scan: walks the scan folders for every plug-in bundle, sorts each into a column from
// the guides, the user's choices, its moduleinfo.json and fx_cache.txt, and keeps the result in
// scan_results.cache.

#include "hosting/PluginScanner.h"

#include "platform/AppFolders.h"
#include "platform/OutsideFile.h"

namespace tq
{

namespace
{
const char* const effectNote = "Effect plugin";
const char* const cachePrefix = "b64:";

const char* const effectWords[] = { "fx", "effect", "analyzer", "delay", "reverb", "eq", "dynamics", "distortion",
                                    "modulation", "pitch shift", "restoration", "mastering", "filter", "spatial" };
const char* const instrumentWords[] = { "instrument", "synth", "sampler", "drum", "piano", "generator" };

// The word must fill a whole quoted string: "fx" in quotes matches, but the same letters inside a
// longer quoted string do not. The lists are lower case, so the caller lower-cases the text first.
template <size_t N>
bool holdsQuotedWord (const juce::String& text, const char* const (&words)[N])
{
    for (const auto* w : words)
        if (text.contains ("\"" + juce::String (w) + "\""))
            return true;
    return false;
}

juce::File findModuleInfo (const juce::File& bundle)
{
    const auto inResources = bundle.getChildFile ("Contents").getChildFile ("Resources").getChildFile ("moduleinfo.json");
    // The second location is returned without a test, so the caller has to check that the file
    // exists.
    return inResources.existsAsFile() ? inResources : bundle.getChildFile ("moduleinfo.json");
}

// A field holding the separator or a line break, or one that looks encoded, is written as
// "b64:" + Base64 so that it reads back intact; everything else as it is.
juce::String encodeField (const juce::String& field)
{
    // For example, A|B is stored as b64:QXxC, while a plain name such as My Synth is written
    // unchanged.
    if (! field.containsAnyOf ("|\r\n") && ! field.startsWith (cachePrefix))
        return field;
    const auto utf8 = field.toRawUTF8();
    return cachePrefix + juce::Base64::toBase64 (utf8, std::strlen (utf8));
}

juce::String decodeField (const juce::String& field)
{
    if (! field.startsWith (cachePrefix))
        return field;
    juce::MemoryOutputStream out;
    // The 4 skips the prefix. Damaged Base64 gives an empty string, which as a path fails the
    // absolute-path test in loadScanResultsCache and drops that line.
    return juce::Base64::convertFromBase64 (out, field.substring (4)) ? out.toUTF8() : juce::String();
}
} // namespace

juce::File getScanResultsCacheFile()
{
    const auto folder = platform::getApplicationDataFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("scan_results.cache");
}

juce::File getFxCategoryFile()
{
    const auto folder = platform::getApplicationDataFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("fx_cache.txt");
}

bool saveScanResultsCache (const PluginScanner::EntryList& list)
{
    juce::String text;
    // One line per entry: tier, name, path, note and format, as in 1|My Synth|/usr/lib/vst3/My
    // Synth.vst3||VST3 for an entry without a note.
    for (const auto& e : list)
        text << e.tier << "|" << encodeField (e.name) << "|" << encodeField (e.file.getFullPathName()) << "|"
             << encodeField (e.note) << "|" << (e.format == 1 ? "AU" : "VST3") << "\r\n";
    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the terminating null, which must not end up in the file.
    return writeScanFile (getScanResultsCacheFile(), juce::MemoryBlock (utf8.getAddress(), utf8.sizeInBytes() - 1));
}

void PluginScanner::readPluginCategory (PluginEntry& entry, const SynthGuideMap& remote) const
{
    const auto overrides = copyOverrides();
    const bool guided = applyGuideInfo (entry, remote);
    // The override call stands on the left so that it is made even for a guided entry. With the
    // operands swapped, a guide match would short-circuit it and the user's column would be lost.
    if (applyColumnOverride (entry, overrides) || guided)
        return;

    if (const auto info = findModuleInfo (entry.file); info.existsAsFile())
    {
        const auto text = platform::loadOutsideFileText (info).toLowerCase();
        // One instrument word vetoes the effect verdict. A file listing both "fx" and "synth" is
        // left undecided here and goes on to fx_cache.txt.
        if (holdsQuotedWord (text, effectWords) && ! holdsQuotedWord (text, instrumentWords))
        {
            entry.tier = 2;
            entry.note = effectNote;
            return;
        }
    }

    if (const auto fxFile = getFxCategoryFile(); fxFile != juce::File() && fxFile.existsAsFile())
    {
        // The closing bar makes the whole path match, so an entry for echo.vst3 does not pick up a
        // line for echo.vst3x. Lines are compared as they stand, so their paths must already be
        // lower case.
        const auto prefix = entry.file.getFullPathName().toLowerCase() + "|";
        juce::StringArray lines;
        lines.addLines (platform::loadOutsideFileText (fxFile));
        for (const auto& line : lines)
        {
            if (! line.startsWith (prefix))
                continue;
            const auto word = line.fromFirstOccurrenceOf ("|", false, false).trim();
            if (word == "fx")
            {
                entry.tier = 2;
                entry.note = effectNote;
                return;
            }
            // Ends the search without choosing a column: such an entry lands in tier 3 below, like
            // one with no information. A line with some other word is passed over and later lines
            // still count.
            if (word == "instrument")
                break;
        }
    }
    entry.tier = 3;
    entry.note = {};
}

void PluginScanner::findPluginBundles (const juce::File& folder, std::set<juce::String>& seen, int depth,
                                       EntryList& out, const SynthGuideMap& remote) const
{
    // Depths 0 to 4 are listed. A bundle in folder/a/b/c/d is found because d has depth 4, while
    // one in folder/a/b/c/d/e is not.
    if (depth > 4 || stopRequested)
        return;
    for (const auto& item : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        if (stopRequested)
            return;
        const auto file = item.getFile();
        const auto extension = file.getFileExtension();
        const bool vst3 = extension.equalsIgnoreCase (".vst3");
        // The extension alone decides. A match is not walked into, so whatever a bundle contains
        // is not listed as further plug-ins.
        if (vst3 || extension.equalsIgnoreCase (".component"))
        {
            const auto base = file.getFileNameWithoutExtension();
            if (base.equalsIgnoreCase (platform::applicationFolderName))
                continue;
            // The first bundle of a name and format wins, so the order of the scan folders decides
            // between copies. The suffix keeps "my synth_vst3" apart from "my synth_au";
            // mergeEntries later picks one of them.
            if (! seen.insert (base.toLowerCase() + (vst3 ? "_vst3" : "_au")).second)
                continue;
            PluginEntry e;
            e.name = base;
            e.file = file;
            e.format = vst3 ? 0 : 1;
            readPluginCategory (e, remote);
            out.push_back (std::move (e));
        }
        else if (item.isDirectory())
        {
            findPluginBundles (file, seen, depth + 1, out, remote);
        }
    }
}

void PluginScanner::runDeepScan (const juce::StringArray& customScanPaths)
{
    // Waits for a running scan, unlike the quick scan, which gives up. The stop flag is read
    // afterwards because the wait may have been long.
    std::unique_lock<std::mutex> scanLock (scanMutex);
    if (stopRequested)
        return;

    startGuideFetch();
    // Copied after startGuideFetch, whose first call loads the saved guide list, so the walk can
    // already use it.
    const auto remote = copyRemoteGuides();
    std::set<juce::String> seen;
    EntryList found;
    for (const auto& folder : collectScanFolders (customScanPaths))
    {
        if (stopRequested)
            return;
        if (folder.isDirectory())
            findPluginBundles (folder, seen, 0, found, remote);
    }
    if (stopRequested)
        return; // a walk cut short leaves the catalogue and the cache file alone
    if (found.size() > 1)
        sortEntries (found);
    mergeEntries (found);
    // The list is moved into the catalogue, so the cache is written from this copy. An empty
    // result also counts: it clears the catalogue and is saved.
    const auto copy = found;
    replaceCatalogue (std::move (found), true);
    if (! stopRequested)
        saveScanResultsCache (copy);
}

bool PluginScanner::loadScanResultsCache()
{
    // Only tries the lock, so the message thread is not held up by a scan in progress.
    std::unique_lock<std::mutex> scanLock (scanMutex, std::try_to_lock);
    if (! scanLock.owns_lock() || stopRequested)
        return false;
    startGuideFetch();

    const auto file = getScanResultsCacheFile();
    if (file == juce::File() || ! file.existsAsFile())
        return false;
    juce::StringArray lines;
    // Both characters split on their own, so each CR LF pair leaves an empty token that the loop
    // skips.
    lines.addTokens (platform::loadOutsideFileText (file), "\r\n", "");

    EntryList list;
    for (const auto& line : lines)
    {
        if (line.isEmpty())
            continue;
        const auto fields = juce::StringArray::fromTokens (line, "|", "");
        // Tier, name and path are required. Reading a missing fourth field yields an empty note,
        // and a missing fifth means VST3.
        if (fields.size() < 3)
            continue;
        PluginEntry e;
        // Only leading digits count, so a field without any becomes tier 0.
        e.tier = fields[0].initialSectionContainingOnly ("0123456789").getIntValue();
        e.name = decodeField (fields[1]);
        const auto path = decodeField (fields[2]);
        if (! juce::File::isAbsolutePath (path))
            continue;
        e.file = juce::File (path);
        e.note = decodeField (fields[3]);
        e.format = fields.size() > 4 && fields[4] == "AU" ? 1 : 0;
        list.push_back (std::move (e));
    }
    // Stored tiers may be out of date, so the current guides and choices are applied before the
    // merge compares them.
    applyColumnOverrides (list);
    if (list.empty())
        return false;
    sortEntries (list);
    mergeEntries (list);
    if (stopRequested)
        return false;
    // Counts as a full scan, so hasFullScan is true after a successful load.
    replaceCatalogue (std::move (list), true);
    return true;
}

} // namespace tq
