// The process-wide stamp library: folder scans, saving under fresh names, search and tags, and
// the pattern menu's edits, which touch only files of the user's own stamp folder.

#include "pianoroll/stamps/StampLibrary.h"
#include "pianoroll/core/SafeFileNames.h"

#include "platform/AppFolders.h"
#include "platform/SafeFileWrite.h"
#include "platform/OutsideFile.h"

#include <filesystem>
#include <set>

namespace tq
{

// Keeps one in-memory list of stamps in step with the files on disk. loadFolders fills the list,
// saveStamp appends to it, and the edits look an entry up by its file, check that it may be
// changed, and then write or delete that file. Memory keeps a change just when the disk operation
// succeeded. The tag index is derived from the list, so it is rebuilt after stamps or their tags
// change. Results of findMatching and indexOfFile are positions in the list and go stale after a
// reload or a deletion.
StampLibrary& StampLibrary::getInstance()
{
    static StampLibrary library;
    return library;
}

juce::File StampLibrary::getStampsFolder()
{
    // Without a known application data folder there is no stamp folder (never one at the root).
    const auto base = platform::getApplicationDataFolder();
    return base == juce::File() ? juce::File() : base.getChildFile ("Stamps");
}

juce::File StampLibrary::getFactoryFolder()
{
    const auto user = getStampsFolder();
    return user == juce::File() ? juce::File() : user.getChildFile ("Factory");
}

void StampLibrary::loadFolders()
{
    stamps.clear();
    tagIndex.clear();
    const auto user = getStampsFolder();
    if (user != juce::File())
    {
        user.createDirectory();
        // User stamps go in before factory ones, which sets the list order. The factory folder
        // lies inside the user folder, so it needs its own pass with its own flag.
        loadAll (user, false);
        const auto factory = getFactoryFolder();
        if (factory.isDirectory())
            loadAll (factory, true);
    }
    rebuildTagIndex();
}

void StampLibrary::loadAll (const juce::File& folder, bool isFactory)
{
    if (! folder.isDirectory())
        return;
    // The scan is not recursive; otherwise the pass over the user folder would also pick up the
    // factory stamps and list them as the user's.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.tqkstamp", juce::File::findFiles))
    {
        auto stamp = readStampFile (entry.getFile(), isFactory);
        if (! stamp.notes.empty())
            stamps.push_back (std::move (stamp));
        else
            juce::Logger::writeToLog ("Patterns: skipped " + entry.getFile().getFullPathName()
                                      + ", it holds no readable pattern");
    }
}

Stamp StampLibrary::readStampFile (const juce::File& file, bool isFactory)
{
    Stamp stamp;
    if (file.existsAsFile())
        stamp = stampFromJson (platform::loadOutsideFileText (file), file.getFileNameWithoutExtension());
    // Set after parsing, because stampFromJson returns a whole new stamp that would overwrite both
    // fields. A missing file gives a stamp without notes, which loadAll skips.
    stamp.file = file;
    stamp.isFactory = isFactory;
    return stamp;
}

bool StampLibrary::writeStampFile (const Stamp& stamp)
{
    if (stamp.file == juce::File())
        return false;
    const auto text = stampToJson (stamp).toStdString();
    return platform::writeBytesViaTempFile (text.data(), text.size(), stamp.file);
}

juce::String StampLibrary::fileBaseName (const juce::String& name) { return safeFileBaseName (name, "stamp"); }

bool StampLibrary::saveStamp (Stamp& stamp)
{
    // Cleared first, so after a failed save the stamp does not point at a file it was not written
    // to.
    stamp.file = juce::File();
    const auto folder = getStampsFolder();
    if (folder == juce::File())
        return false;
    folder.createDirectory();
    stamp.createdDate = formatStampDate (juce::Time::getCurrentTime());
    stamp.updateSummary();
    const auto base = fileBaseName (stamp.name);
    // The text does not contain the file name, so it is built once and reused for each candidate
    // name.
    const auto bytes = stampToJson (stamp).toStdString();
    // The first free name of base, base_2, base_3 ...; the move never replaces a file, so a
    // name taken meanwhile moves on to the next one.
    for (int counter = 1; counter < 100000; ++counter)
    {
        // With base "riff" the candidates are riff.tqkstamp, riff_2.tqkstamp, riff_3.tqkstamp and
        // so on.
        const auto target = folder.getChildFile (base + (counter == 1 ? juce::String() : "_" + juce::String (counter)) + ".tqkstamp");
        if (target.existsAsFile())
            continue;
        // The full text goes into a temporary file in the same folder before the move, so a
        // half-written stamp never appears under the final name.
        platform::TempSibling temp;
        if (! temp.create (folder, target.getFileName() + ".tmp-" + juce::Uuid().toString(), 0644)
            || ! temp.write (bytes.data(), bytes.size()) || ! temp.finish())
            return false;
        juce::String error;
        if (temp.moveOnto (target, false, error))
        {
            stamp.file = target;
            // The list receives a copy, so file must be set before this; later changes to the
            // caller's stamp do not reach the library.
            stamps.push_back (stamp);
            rebuildTagIndex();
            return true;
        }
        if (error != "exists")
            return false;
    }
    return false;
}

// Both filters must pass, and an empty one lets everything through. The search text matches part
// of a name or tag, while the tag filter needs the whole tag: "bas" finds a stamp tagged "bass" as
// search text but not as filter. Case is ignored in both.
std::vector<int> StampLibrary::findMatching (const juce::String& searchText, const juce::String& tagFilter) const
{
    const auto needle = searchText.toLowerCase();
    std::vector<int> out;
    for (size_t i = 0; i < stamps.size(); ++i)
    {
        const auto& s = stamps[i];
        if (needle.isNotEmpty())
        {
            bool found = s.name.toLowerCase().contains (needle);
            for (const auto& t : s.tags)
                found = found || t.toLowerCase().contains (needle);
            if (! found)
                continue;
        }
        if (tagFilter.isNotEmpty())
        {
            bool has = false;
            for (const auto& t : s.tags)
                has = has || t.equalsIgnoreCase (tagFilter);
            if (! has)
                continue;
        }
        out.push_back (static_cast<int> (i));
    }
    return out;
}

void StampLibrary::rebuildTagIndex()
{
    // The set removes duplicates and sorts; lower case comes first so that "Bass" and "bass"
    // become one entry.
    std::set<juce::String> all;
    for (const auto& s : stamps)
        for (const auto& t : s.tags)
            all.insert (t.toLowerCase());
    tagIndex.clear();
    for (const auto& t : all)
        tagIndex.add (t);
}

int StampLibrary::indexOfFile (const juce::File& file) const
{
    if (file == juce::File())
        return -1;
    for (size_t i = 0; i < stamps.size(); ++i)
        if (stamps[i].file == file)
            return static_cast<int> (i);
    return -1;
}

// Accepts -1, so the result of indexOfFile can be passed straight in.
bool StampLibrary::isEditable (int index) const
{
    if (index < 0 || index >= size())
        return false;
    const auto& s = stamps[static_cast<size_t> (index)];
    const auto folder = getStampsFolder();
    if (s.isFactory || folder == juce::File() || s.file == juce::File())
        return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    // Resolving links and ".." makes the folder comparison below hold for the real location. It
    // fails for a file that no longer exists, which therefore counts as not editable.
    const auto canonicalFile = fs::canonical (s.file.getFullPathName().toStdString(), ec);
    if (ec)
        return false;
    const auto canonicalFolder = fs::canonical (folder.getFullPathName().toStdString(), ec);
    if (ec)
        return false;
    // The parent must be the stamp folder itself, so files in subfolders such as Factory are
    // refused.
    return canonicalFile.parent_path() == canonicalFolder && fs::is_regular_file (canonicalFile, ec);
}

juce::StringArray StampLibrary::parseTags (const juce::String& commaSeparated)
{
    juce::StringArray out;
    out.addTokens (commaSeparated.trim(), ",", {});
    juce::StringArray tags;
    // Empty pieces are dropped and duplicates kept: " Bass, ,Lead" gives "bass" and "lead".
    for (const auto& t : out)
        if (const auto tag = t.trim().toLowerCase(); tag.isNotEmpty())
            tags.add (tag);
    return tags;
}

bool StampLibrary::renameStamp (const juce::File& file, const juce::String& newName)
{
    const int index = indexOfFile (file);
    const auto name = newName.trim();
    if (name.isEmpty() || ! isEditable (index))
        return false;
    auto& s = stamps[static_cast<size_t> (index)];
    const auto before = s.name;
    // Changes the name stored inside the file, not the file name, so the stamp can still be found
    // by the same file. If writing fails the old name returns.
    s.name = name;
    if (writeStampFile (s))
        return true;
    s.name = before;
    return false;
}

bool StampLibrary::setStampTags (const juce::File& file, const juce::String& commaSeparated)
{
    const int index = indexOfFile (file);
    if (! isEditable (index))
        return false;
    auto& s = stamps[static_cast<size_t> (index)];
    const auto before = s.tags;
    // Empty text is valid here and removes the stamp's tags.
    s.tags = parseTags (commaSeparated);
    const bool written = writeStampFile (s);
    if (! written)
        s.tags = before;
    rebuildTagIndex();
    return written;
}

bool StampLibrary::deleteStamp (const juce::File& file)
{
    const int index = indexOfFile (file);
    if (index < 0 || stamps[static_cast<size_t> (index)].isFactory)
        return false;
    // A file that is already gone skips this block, and its entry is simply dropped. The link test
    // covers a link whose target is missing, for which exists() is false.
    if (file.exists() || file.isSymbolicLink())
    {
        // Only a file of the user's own folder is deleted; anything else stays listed.
        if (! isEditable (index) || file.isSymbolicLink() || ! file.deleteFile())
            return false;
    }
    // Erasing shifts the later stamps down by one, so positions obtained earlier no longer fit.
    stamps.erase (stamps.begin() + index);
    rebuildTagIndex();
    return true;
}

} // namespace tq
