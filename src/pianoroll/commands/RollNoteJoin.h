#pragma once

// Joining notes into gliding notes, as pure functions on copies: the voice chains of the smart
// mode, the transition lengths, the pitch-curve sweep, the merged expression and LFO regions,
// the weld of an end point to a start point and the merge of points of one note. No sequence,
// no locks: the roll's commands write the results.

#include "model/NoteData.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tq
{

struct JoinTransitions
{
    double fixedBeats = 0.5;
    bool random = false;
    double minBeats = 0.01, maxBeats = 1.0;
};

// Length of the transition at sweep event `eventIndex`; the same seed gives the same lengths.
double joinTransitionLength (const JoinTransitions& transitions, int seed, int eventIndex);
// The seed of smart-mode chain j (0-based).
int joinChainSeed (int chainIndex, int seed);

// Notes sorted by start (equal starts by note number), as Join orders a selection.
void sortNotesForJoin (NoteList& notes);
// The voice chains of sorted notes, each in assignment order.
std::vector<NoteList> buildJoinVoiceChains (const NoteList& sortedNotes);

// The note a group joins into (id 0, default expression left empty unless merged); nothing
// for fewer than two notes or a span of zero or less.
std::optional<NoteData> joinNoteGroupResult (NoteList group, const JoinTransitions& transitions, int seed);

// The end point of a note: its last point, or the one before an automatic last point; -1 none.
int joinEndPointIndex (const NoteData& note);

struct WeldResult
{
    NoteData note;
    double middleT = 0.0;  // the time of the middle point in the new note
};
// Head `a` (its point `endIndex`) welded to tail `b` (its point 0); nothing when the new
// length is zero or less or a point is missing.
std::optional<WeldResult> weldNotes (const NoteData& a, int endIndex, const NoteData& b);

// Merges points of one note into one at their mean time and value; the new index, or -1 (the
// note unchanged) when fewer than two indices are given or one is not valid.
int mergePitchPoints (NoteData& note, std::vector<int> indices);

} // namespace tq
