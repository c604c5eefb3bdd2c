#pragma once

// Retuning notes through their pitch points, the automatic bass root, the helpers of the
// roll's N-row grid and the short texts that name tuned pitches.
//
// A tuned note keeps its 12-tone MIDI pitch; the deviation the tuning asks for becomes the
// value of its pitch points. The edits take no undo snapshot: callers push one first.
// Message thread only.

#include "model/NoteData.h"
#include "tuning/Tuning.h"

#include <set>

namespace tq
{

class NoteSequence;

// Retunes every selected note; the root is `root` when `fixedRoot` is set or the tuning is
// not root-dependent, else the lowest selected note sounding at each point. Publishes once.
void applyTuningToNotes (NoteSequence& sequence, const std::set<int>& ids, const Tuning& tuning, bool fixedRoot,
                         int root, double refHz);

// Pitch class of the lowest note sounding at `beat` (0 when none). `includedId` counts over
// its whole length; `atEnd` is set when the beat is a point at the very end of its own note.
int findNoteAtBeat (const NoteList& notes, double beat, int includedId, double shift, bool atEnd);
// The 12-tone note a flat-curved note stands for.
int nominalPitchOfFlatNote (const NoteData& note, double shift);
// True when a note with another id sounds at `beat`.
bool anotherNoteSoundsAt (const NoteList& notes, double beat, const NoteData& note);

// ---- The N-row grid; a missing tuning stands for the default one ----
int findBassRowAtBeat (const NoteList& notes, double beat, const EdoGrid& grid, int includedId, double shift,
                       const Tuning* tuning, bool atEnd);
// The grid row (not reduced) a note stands for; `degrees` holds N entries or none.
int nominalEdoRow (const NoteData& note, const std::vector<double>& degrees, const EdoGrid& grid,
                   const Tuning& tuning, double shift);
// Semitones from the note's exact pitch to the pitch of its nominal row.
double edoSnapOffset (const NoteData& note, const EdoGrid& grid, double shift, const Tuning* tuning);

// The root row of one note at a beat; -1 when the automatic bass finds no other note there.
// Holds references: the tuning, notes and note must outlive it.
class EdoRootRowFinder
{
public:
    EdoRootRowFinder (const Tuning& tuning, int fixedRoot, const EdoGrid& grid, const NoteList& notes,
                      const NoteData& note, int id, double shift)
        : tuning (tuning), fixedRoot (fixedRoot), grid (grid), notes (notes), note (note), id (id), shift (shift)
    {
    }

    int operator() (double beat) const;

private:
    const Tuning& tuning;
    int fixedRoot;
    EdoGrid grid;
    const NoteList& notes;
    const NoteData& note;
    int id;
    double shift;
};

inline EdoRootRowFinder edoRootRowAt (const Tuning& tuning, int fixedRoot, const EdoGrid& grid,
                                      const NoteList& notes, const NoteData& note, int id, double shift)
{
    return { tuning, fixedRoot, grid, notes, note, id, shift };
}

// ---- Labels ----
// One line of the note list: "E5   -13.7¢  (flatter)" or "C5   no change". `pitch` < 0 uses
// the note's own MIDI pitch.
juce::String formatNoteRetuneLine (const NoteData& note, const Tuning& tuning, int root, double refHz,
                                   int pitch = -1);
// Ratio name of the degree a pitch lies on within `tolerance` cents, or an empty text.
juce::String formatTuningRowLabel (const Tuning& tuning, const EdoGrid& grid, double pitch, int rootRow,
                                   double refHz, double tolerance);
juce::String formatTunedPitchLabel (const Tuning& tuning, double pitch, int root, double refHz, double tolerance);

}  // namespace tq
