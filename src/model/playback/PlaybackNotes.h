#pragma once

// The playback note list: every chopped note replaced by its pieces (an unchopped head,
// the slices shortened by the gap, an unchopped tail), each a self-contained note with its
// curves cut out of the parent's. The same geometry, sampled finer and with the note's look
// carried over, gives the notes that splitting a chopped note installs.

#include "model/SharedNotes.h"

#include <optional>

namespace tq
{

// Piece ids are negative so that they never meet a stored note's id.
std::int32_t headPieceId(std::int32_t parentId) noexcept;
std::int32_t tailPieceId(std::int32_t parentId) noexcept;
std::int32_t slicePieceId(std::int32_t parentId, int sliceIndex) noexcept;

// Fills `out` with the playback list of `notes`. `out` is reused across calls: entries are
// overwritten in place, new ones appended, and the list is cut to the number written, so
// unchopped notes are copied into already allocated entries.
void buildPlaybackNotes(const NoteList& notes, NoteList& out);

// Whether the playback list holds the note's pieces instead of the note.
bool playsAsPieces(const NoteData& note) noexcept;

// Appends the playback pieces of a note for which playsAsPieces() holds, as new shared notes.
void appendPlaybackPieces(const NoteData& note, std::vector<NotePtr>& out);

// The same into a new list.
NoteList buildPlaybackNotesCopy(const NoteList& notes);

// The part of an expression list between note fractions a and b, rescaled to 0..1, with
// straight segments; empty for an empty list or a span below 1e-4.
CCPointList cutPointListSegment(const CCPointList& list, double a, double b);

// Number of segments a sampled pitch piece of a split note gets for a span of the note.
int sampleCountForSpan(const NoteData& note, double span);

// The notes that splitting a chopped note installs, in order head, slices, tail, ids 0.
// Empty optional when the note is not chopped or has no slice bounds (no ranges in use and
// fewer than two cut positions): the note then stays as it is.
std::optional<NoteList> buildChoppedNotePieces(const NoteData& note);

}  // namespace tq
