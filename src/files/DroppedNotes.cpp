/*
 * Sorts dropped files by extension and reads notes from the MIDI and MPE ones. There are two ways
 * in: one gives bare note shapes, the other a full MIDI import with its bend figures. Both choose
 * their reader through the same extension test and give no notes for other kinds.
 */
#include "files/DroppedNotes.h"

#include "files/MidiImport.h"
#include "files/MpeSketch.h"
#include "platform/OutsideFile.h"

#include <cmath>
#include <map>

namespace tq
{

DroppedFileKind droppedFileKind (const juce::String& path)
{
    const auto ext = juce::File::createFileWithoutCheckingPath (path).getFileExtension().toLowerCase();
    if (ext == ".tq")
        return DroppedFileKind::sketch;
    if (ext == ".tqnotes")
        return DroppedFileKind::notesDocument;
    if (ext == ".mid" || ext == ".midi")
        return DroppedFileKind::midi;
    if (ext == ".mpe")
        return DroppedFileKind::mpe;
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".gif")
        return DroppedFileKind::overlayImage;
    if (ext == ".wav" || ext == ".mp3" || ext == ".ogg" || ext == ".flac" || ext == ".aiff" || ext == ".aif")
        return DroppedFileKind::audio;
    if (ext == ".svg")
        return DroppedFileKind::svg;
    return DroppedFileKind::none;
}

// Not the same set as the overlay images above: .svg is accepted here and .bmp is not.
bool isPlayheadImagePath (const juce::String& path)
{
    const auto ext = juce::File::createFileWithoutCheckingPath (path).getFileExtension().toLowerCase();
    return ext == ".svg" || ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif";
}

namespace
{

// Pairs note-ons with note-offs, track by track. Notes come out in the order they end within each
// track, not sorted by start, and a note that is never released is left out.
NoteList midiShapes (const juce::File& file)
{
    NoteList out;
    const auto read = readMidiFileInSeconds (file);
    if (! read)
        return out;
    struct Sounding
    {
        int key, velocity;
        double beat;
    };
    // Keyed by channel and note number and kept across tracks, so a note-off in a later track can
    // end a note begun in an earlier one.
    std::map<std::pair<int, int>, std::vector<Sounding>> stacks;
    // Time stamps are in seconds: at 120 bpm this is 2, so an event at 1.5 s falls on beat 3.
    const double beatsPerSecond = read->bpm / 60.0;
    for (int t = 0; t < read->file.getNumTracks(); ++t)
        for (const auto* holder : *read->file.getTrack (t))
        {
            const auto& m = holder->message;
            if (! m.isNoteOnOrOff())
                continue;
            const double beat = m.getTimeStamp() * beatsPerSecond;
            auto& stack = stacks[{ m.getChannel(), m.getNoteNumber() }];
            if (m.isNoteOn())
                stack.push_back ({ m.getNoteNumber(), m.getVelocity(), beat });
            else if (! stack.empty())
            {
                // With the same key struck twice, the note-off ends the latest strike first.
                const auto s = stack.back();
                stack.pop_back();
                NoteData n;
                n.nn = s.key;
                n.start = s.beat;
                // Lengths under 0.01 beat, negative ones included, become a quarter beat.
                n.len = beat - s.beat < 0.01 ? 0.25 : beat - s.beat;
                n.vel = juce::jlimit (1, 127, s.velocity);
                if (std::isfinite (n.start) && std::isfinite (n.len))
                    out.push_back (n);
            }
        }
    return out;
}

NoteList mpeShapes (const juce::File& file)
{
    return readMpeSketchText (platform::loadOutsideFileText (file), MpeReadDepth::shapes);
}

} // namespace

NoteList readDroppedNoteShapes (const juce::File& file)
{
    const auto kind = droppedFileKind (file.getFullPathName());
    if (kind == DroppedFileKind::midi)
        return midiShapes (file);
    if (kind == DroppedFileKind::mpe)
        return mpeShapes (file);
    return {};
}

// For MPE files only the notes are filled in; the bend figures keep their defaults.
DroppedNotes readDroppedNotes (const juce::File& file)
{
    DroppedNotes out;
    if (! file.existsAsFile())
        return out;
    const auto kind = droppedFileKind (file.getFullPathName());
    if (kind == DroppedFileKind::mpe)
        out.notes = mpeShapes (file);
    else if (kind == DroppedFileKind::midi)
    {
        auto result = importNotesFromMidiFile (file);
        out.notes = std::move (result.notes);
        out.expressiveCount = result.bentNoteCount;
        out.bendRange = result.bendRange;
    }
    return out;
}

} // namespace tq
