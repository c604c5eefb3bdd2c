/*
 * Keeps the user's chords in memory and mirrors them to one JSON file. Edits run through change,
 * to which add, replace and remove only pass a function. Because the list is read again before
 * that function runs, an index from the caller may be out of date, so replace and remove look up
 * their chord by value. The class takes no lock; calls from several threads have to be serialised
 * by the caller.
 */
#include "pianoroll/stamps/CustomChords.h"

#include "app/AppSettings.h"
#include "platform/SafeFileWrite.h"
#include "platform/OutsideFile.h"

#include <algorithm>

namespace tq
{

CustomChordStore::CustomChordStore (juce::File f) : file (std::move (f))
{
    reload();
}

CustomChordStore& CustomChordStore::shared()
{
    static CustomChordStore store ([]
    {
        // With an empty File the store works in memory only: reload leaves the list alone and
        // write returns false.
        const auto folder = getAppDataFolder();
        return folder == juce::File() ? juce::File() : folder.getChildFile ("custom_chords.json");
    }());
    return store;
}

void CustomChordStore::reload()
{
    if (file == juce::File() || ! file.existsAsFile())
        return;
    // A successful read counts as a change even when the content is equal, so one edit can raise
    // the revision by two. Compare revisions for inequality, not for a step of one.
    if (customChordsFromJson (platform::loadOutsideFileText (file), list))
        ++revision;
}

ChordFamily CustomChordStore::family() const
{
    ChordFamily out;
    for (const auto& c : list)
        out.push_back ({ c.name, c.intervals });
    return out;
}

bool CustomChordStore::write()
{
    if (file == juce::File())
        return false;
    const auto text = customChordsToJson (list).toStdString();
    // This blocks the calling thread: five failed attempts sleep for 500 ms in total.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (platform::writeBytesViaTempFile (text.data(), text.size(), file))
            return true;
        juce::Thread::sleep (100);
    }
    return false;
}

bool CustomChordStore::change (const std::function<void (std::vector<CustomChord>&)>& edit)
{
    // The reload has to come before the edit, since it replaces the whole list and would discard
    // the edit.
    reload();
    edit (list);
    ++revision;
    return write();
}

bool CustomChordStore::add (const CustomChord& chord)
{
    return change ([&chord] (std::vector<CustomChord>& l) { l.push_back (chord); });
}

namespace
{
// Where the chord that was `old` at `index` is now: the index when it still holds it, else the
// first equal entry, else -1.
int locate (const std::vector<CustomChord>& l, int index, const CustomChord& old)
{
    // Testing the index first matters for duplicates: with equal chords at 1 and 3, index 3 stays
    // 3, while the search would return 1.
    if (index >= 0 && index < static_cast<int> (l.size()) && l[static_cast<size_t> (index)] == old)
        return index;
    const auto it = std::find (l.begin(), l.end(), old);
    return it == l.end() ? -1 : static_cast<int> (it - l.begin());
}
} // namespace

bool CustomChordStore::replace (int index, const CustomChord& old, const CustomChord& chord)
{
    return change ([&] (std::vector<CustomChord>& l)
    {
        const int at = locate (l, index, old);
        // A chord that can no longer be found is not overwritten; the new version is appended
        // instead.
        if (at >= 0)
            l[static_cast<size_t> (at)] = chord;
        else
            l.push_back (chord);
    });
}

bool CustomChordStore::remove (int index, const CustomChord& old)
{
    return change ([&] (std::vector<CustomChord>& l)
    {
        const int at = locate (l, index, old);
        if (at >= 0)
            l.erase (l.begin() + at);
    });
}

} // namespace tq
