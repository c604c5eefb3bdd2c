#pragma once

// Turns the current chord selection into notes: a new chord on a root, or the notes that make
// an existing note into the current chord; the arpeggio and the selection stepping.

#include "model/NoteData.h"
#include "pianoroll/stamps/ChordSelection.h"
#include "pianoroll/stamps/ChordTables.h"

#include <functional>

namespace tq
{

struct ChordVoicing
{
    RollChordSelection& selection;
    const ChordFamily& customFamily;
    std::function<int (int)> snapToScale;  // empty: no scale snapping
    double pressure = 1.0, slide = 0.5, pan = 0.5;  // the flat curves of new chord notes

    // 1..5 the built-in tables, 6 the Custom family, anything else Single.
    const ChordFamily& familyTable (int family) const;
    // The selected entry (index clamped, not stored); Single when the family is empty.
    const ChordDefinition& currentChord() const;
    std::vector<int> invertedIntervals() const;

    // The bass rule over the inverted intervals: the chord tones' root (raised an octave for
    // "Root is bass") and the bass pitch, -1 for none.
    void splitBass (int root, int intervalCount, int& toneRoot, int& bass) const;
    int snap (int pitch) const;

    bool isChordArpActive() const;
    std::vector<NoteData> arpeggiateChordNotes (const std::vector<NoteData>& notes, bool followCurves) const;
    std::vector<NoteData> buildChordNotes (int pitch, double startBeat, double lengthBeats) const;
    std::vector<NoteData> chordNotesAroundNote (const NoteData& note) const;

    // what 0 family, 1 chord, else inversion; sets chordSelectionChanged.
    void cycleChordSelection (int what, int step);
    // Limits the chord index to its family and the inversion to the chord.
    void clampSelection();
};

} // namespace tq
