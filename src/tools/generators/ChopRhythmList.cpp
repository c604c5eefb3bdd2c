/*
 * Builds the list of rhythms to choose from and turns MIDI data into hits measured in beats. The
 * embedded rhythm and the files on disk go through the same reader, while the other built-ins come
 * straight from tables. The list keeps names and rhythms in two parallel containers, with the
 * built-ins at the front. A rescan cuts both back to the built-in count and appends what the
 * folder holds, so indices of user rhythms can change and the selection is carried over by name.
 */
#include "tools/generators/ChopRhythmList.h"

#include "tools/generators/ChopRhythmFile.h"
#include "platform/OutsideFile.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tq
{
namespace
{

void sortHits (std::vector<ChopHit>& hits)
{
    std::sort (hits.begin(), hits.end(), [] (const ChopHit& a, const ChopHit& b)
               { return a.onset < b.onset || (a.onset == b.onset && a.end < b.end); });
}

// Takes the hits in the order given and does not sort them, so the tables below have to be listed
// by onset.
ChopRhythm rhythmOf (double lengthBeats, std::vector<ChopHit> hits)
{
    return { lengthBeats, std::move (hits) };
}

} // namespace

ChopRhythm readRhythmFromMidi (const juce::MidiFile& source)
{
    ChopRhythm rhythm;
    // The conversion rewrites the time stamps in place, so it works on a copy and leaves the
    // caller's file in ticks.
    juce::MidiFile file (source);
    file.convertTimestampTicksToSeconds();

    double bpm = 120.0;
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        const auto* track = file.getTrack (t);
        for (const auto* e : *track)
        {
            if (! e->message.isTempoMetaEvent())
                continue;
            // A tempo of zero would make every time infinite: such an event is passed over.
            const double secondsPerQuarter = e->message.getTempoSecondsPerQuarterNote();
            if (secondsPerQuarter > 0.0 && std::isfinite (secondsPerQuarter))
                bpm = 60.0 / secondsPerQuarter;
            break;
        }
    }

    // Onset in beats of each key that is still sounding. Keys left here after the last track had
    // no note-off and yield no hit.
    std::map<int, double> open;
    double largestEnd = 0.0;
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        for (const auto* e : *file.getTrack (t))
        {
            const auto& m = e->message;
            // Time stamps are in seconds by now: 0.375 seconds at 120 BPM is 0.75 beat.
            const double beats = m.getTimeStamp() * bpm / 60.0;
            if (! std::isfinite (beats))
                continue;
            // A note-on with velocity 0 is not a note-on for JUCE but counts as a note-off below,
            // so files that end notes that way are read too. A note-on for a key still open
            // replaces its onset.
            if (m.isNoteOn())
                open[m.getNoteNumber()] = beats;
            else if (m.isNoteOff())
            {
                // A note-off without an open note is ignored. Erasing the entry after use keeps a
                // second note-off from closing the same note twice.
                const auto it = open.find (m.getNoteNumber());
                if (it == open.end())
                    continue;
                rhythm.hits.push_back ({ it->second, beats });
                open.erase (it);
                largestEnd = std::max (largestEnd, beats);
            }
        }
    }
    // Hits were collected in the order of their note-offs, track by track, so they need sorting by
    // onset.
    sortHits (rhythm.hits);
    // A last end at beat 5.5 gives ceil(1.375) * 4 = 8 beats. Without hits the result is 0, which
    // the next line turns into one bar of 4.
    const double bars = std::ceil (largestEnd / 4.0) * 4.0;
    rhythm.lengthBeats = bars < 1.0 ? 4.0 : bars;
    return rhythm;
}

// Failing to read and failing to parse both give an empty rhythm, which the folder scan skips just
// like a file without notes. The size limit is 16777216 bytes.
ChopRhythm readRhythmFile (const juce::File& file)
{
    // A rhythm is a small MIDI file; a pipe or a device is none.
    constexpr std::int64_t kMaxRhythmFileBytes = std::int64_t (16) << 20;
    juce::MemoryBlock bytes;
    if (! platform::readOutsideFile (file, kMaxRhythmFileBytes, bytes).ok())
        return {};
    // The stream refers to the bytes without copying them, so the block has to outlive it.
    juce::MemoryInputStream in (bytes, false);
    juce::MidiFile midi;
    if (! midi.readFrom (in))
        return {};
    return readRhythmFromMidi (midi);
}

// The table is created on the first call and shared by later ones, so callers may hold on to the
// reference.
const std::vector<std::uint8_t>& embeddedRhythmMidi()
{
    // Format 1, one track, 480 ticks per beat, nine key-36 notes, each event with its status.
    static const std::vector<std::uint8_t> bytes {
        0x4d, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x01, 0xe0, 0x4d, 0x54,
        0x72, 0x6b, 0x00, 0x00, 0x00, 0x4f, 0x00, 0x90, 0x24, 0x64, 0x78, 0x80, 0x24, 0x00, 0x81, 0x34,
        0x90, 0x24, 0x64, 0x78, 0x80, 0x24, 0x00, 0x3c, 0x90, 0x24, 0x64, 0x78, 0x80, 0x24, 0x00, 0x81,
        0x34, 0x90, 0x24, 0x64, 0x78, 0x80, 0x24, 0x00, 0x3c, 0x90, 0x24, 0x64, 0x78, 0x80, 0x24, 0x00,
        0x81, 0x34, 0x90, 0x24, 0x64, 0x78, 0x80, 0x24, 0x00, 0x3c, 0x90, 0x24, 0x64, 0x78, 0x80, 0x24,
        0x00, 0x1e, 0x90, 0x24, 0x64, 0x5a, 0x80, 0x24, 0x00, 0x3c, 0x90, 0x24, 0x64, 0x78, 0x80, 0x24,
        0x00, 0x00, 0xff, 0x2f, 0x00
    };
    return bytes;
}

// The order fixes the indices of the built-ins, and the names are what a rescan uses to find the
// selection again.
std::vector<NamedRhythm> builtInChopRhythms()
{
    std::vector<NamedRhythm> list;
    list.push_back ({ "Dotted 8th", rhythmOf (4.0, { { 0.0, 0.6375 }, { 0.75, 0.9625 }, { 1.0, 1.6375 }, { 1.75, 1.9625 },
                                                     { 2.0, 2.6375 }, { 2.75, 2.9625 }, { 3.0, 3.6375 }, { 3.75, 3.9625 } }) });
    std::vector<ChopHit> swing, offBeat;
    // One pass per beat: for i = 1 the swing hits are 1.0 to 1.58 and 1.667 to 1.9, and the
    // off-beat hit is 1.5 to 1.9.
    for (int i = 0; i < 4; ++i)
    {
        swing.push_back ({ i + 0.0, i + 0.58 });
        swing.push_back ({ i + 0.667, i + 0.9 });
        offBeat.push_back ({ i + 0.5, i + 0.9 });
    }
    list.push_back ({ "Swing", rhythmOf (4.0, swing) });
    list.push_back ({ "Off-Beat", rhythmOf (4.0, offBeat) });
    list.push_back ({ "Tresillo", rhythmOf (4.0, { { 0.0, 0.7 }, { 0.75, 1.45 }, { 1.5, 2.0 }, { 2.0, 2.7 }, { 2.75, 3.45 },
                                                   { 3.5, 4.0 } }) });
    list.push_back ({ "Clave", rhythmOf (4.0, { { 0.0, 0.2 }, { 0.75, 0.95 }, { 1.5, 1.7 }, { 2.0, 2.2 }, { 3.0, 3.2 } }) });
    list.push_back ({ "Trap", rhythmOf (4.0, { { 0.0, 0.18 }, { 0.5, 0.56 }, { 0.625, 0.685 }, { 1.0, 1.18 }, { 1.5, 1.68 },
                                               { 1.75, 1.93 }, { 2.0, 2.18 }, { 2.5, 2.56 }, { 2.625, 2.685 }, { 2.75, 2.93 },
                                               { 3.0, 3.18 }, { 3.5, 3.68 }, { 3.75, 3.93 } }) });
    list.push_back ({ "Waltz", rhythmOf (3.0, { { 0.0, 0.85 }, { 1.0, 1.6 }, { 2.0, 2.6 } }) });
    list.push_back ({ "Euclidean", rhythmOf (4.0, { { 0.0, 0.425 }, { 0.5, 0.925 }, { 1.5, 1.925 }, { 2.0, 2.425 },
                                                    { 3.0, 3.425 } }) });

    const auto& bytes = embeddedRhythmMidi();
    juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
    juce::MidiFile midi;
    if (midi.readFrom (in))
    {
        auto pocket = readRhythmFromMidi (midi);
        if (! pocket.hits.empty())
            list.push_back ({ "Pocket", std::move (pocket) });
    }
    return list;
}

ChopRhythmList::ChopRhythmList()
{
    for (auto& r : builtInChopRhythms())
    {
        names.add (r.name);
        rhythms.push_back (std::move (r.rhythm));
    }
    // Taken once the built-ins are in and before user rhythms can be added. Scans truncate to this
    // count, and isUserRhythm() uses it as the boundary.
    builtInCount = size();
}

// The old user entries are dropped before the folder is looked at, so a missing folder leaves just
// the built-ins. A folder created here is not searched in the same call.
int ChopRhythmList::scanUserRhythms (const juce::File& folder, int selected)
{
    // The name has to be read before the lists are cut, because the selected index may belong to a
    // user rhythm.
    const auto selectedName = getName (selected);
    rhythms.resize (static_cast<size_t> (builtInCount));
    names.removeRange (builtInCount, names.size());

    // An empty File: the system names no application-data folder.
    if (folder != juce::File() && ! folder.isDirectory())
        (void) folder.createDirectory();
    else if (folder.isDirectory())
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, "*.mid;*.midi", juce::File::FollowSymlinks::no);
        // Sorting gives a repeatable order, which the directory listing itself does not promise.
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
        for (const auto& f : files)
        {
            auto rhythm = readRhythmFile (f);
            if (rhythm.hits.empty())
                continue;
            // Name and rhythm are added together, after the check for hits, so an index means the
            // same entry in both containers.
            names.add (f.getFileNameWithoutExtension());
            rhythms.push_back (std::move (rhythm));
        }
    }

    // An index out of range gave an empty name, and the result is then 0, the first built-in.
    const int found = selectedName.isEmpty() ? -1 : findRhythmByName (selectedName);
    return found < 0 ? 0 : found;
}

int ChopRhythmList::scanUserRhythms (int selected)
{
    return scanUserRhythms (getChopRhythmsFolder(), selected);
}

// Names are not made unique: when two entries share one, the lower index wins, so a built-in comes
// before a user file.
int ChopRhythmList::findRhythmByName (const juce::String& name) const
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return i;
    return -1;
}

juce::String ChopRhythmList::getName (int index) const
{
    return index >= 0 && index < names.size() ? names[index] : juce::String();
}

} // namespace tq
