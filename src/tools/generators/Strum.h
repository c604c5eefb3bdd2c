#pragma once

// Strumming: the notes of each chord of a selection start one after another, upwards,
// downwards or by random amounts, by up to an amount in beats shaped by a curve.

#include "model/NoteData.h"
#include "model/NoteSequence.h"

#include <set>

namespace tq
{

// Chords are found from the starts of the selected notes of `notes`; each note is moved
// through NoteSequence::setNoteTimeRange. direction: 0 up, 1 down, anything else random (by
// `seed`). keepEnd: the notes keep their ends (length at least 1/32 beat), else their lengths.
// The curve (-1..1 over the chord) shapes the delays; empty: straight. Nothing happens for an
// amount below 0.001 beat or fewer than two selected notes.
void strumSelectedNotes (NoteSequence& sequence, const NoteList& notes, const std::set<int>& selected,
                         double amount, int direction, bool keepEnd, const CCPointList& curve, int seed);

} // namespace tq
