#pragma once

// Stacked notes: notes lying on top of a near-identical note (same span within 1/32 beat, same
// pitch within 0.35 semitone at seven times). Pure functions of a note list.

#include "model/NoteData.h"
#include "model/SharedNotes.h"

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace tq
{

// FNV-style signature of the cache version, the selected ids (ascending) and the focused id.
std::int64_t stackedNotesSignature (std::int64_t cacheVersion, const std::set<int>& selectedIds, int focusedId);

// True when B's pitch stays within 0.35 semitone of A's at the seven times of A, B's taken
// at each time clamped into its own span.
bool stackedPitchesMatch (const NoteData& a, const NoteData& b);

// Fills `under` with the ids of notes covered by a near-identical note drawn on top of them
// and `over` with the ids of notes covering at least one. Ranking: selected, later start,
// higher note number, shorter, later in the list.
void findStackedNotes (NoteView notes, const std::function<bool (const NoteData&)>& isSelected,
                       std::set<int>& under, std::set<int>& over);

// The stacks of `notes` after a move that held some notes at the first beat (none of them
// longer than `heldLength`) and moved the rest as one, from the stacks found before it
// (`keptUnder`, `keptOver`) with every note moved as one: the notes near the first beat are
// ranked again among the notes that can span them; every other note keeps its marks, as a
// note's marks depend only on the notes spanning it and no held note can.
void findStackedNotesBeyondHeld (NoteView notes, const std::function<bool (const NoteData&)>& isSelected, double heldLength,
                                 const std::set<int>& keptUnder, const std::set<int>& keptOver,
                                 std::set<int>& under, std::set<int>& over);

} // namespace tq
