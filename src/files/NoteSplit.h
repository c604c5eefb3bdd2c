#pragma once

// Cutting one note in two so that each half keeps its side of the note's life: curves (their
// shape kept at the cut), LFO regions (the waveform continuing across the cut), chop range,
// end override and curve origin, all re-expressed on the half's own 0..1 time line.

#include "model/NoteData.h"

#include <optional>
#include <utility>

namespace tq
{

class NoteSequence;

// Splits the note `id` at beat x: the note is replaced by its left and right halves, appended
// at the end of the list with the next two ids, in one publish. Returns their ids, or
// (-1, -1) without a change when no note has the id or x lies within 0.01 beat of either end.
// Takes no undo snapshot.
std::pair<int, int> splitNoteAt(NoteSequence& sequence, int id, double x);

// The two halves of `note` cut at beat x (ids unchanged), or nothing for a cut outside
// (start + 0.01, end - 0.01).
std::optional<std::pair<NoteData, NoteData>> splitNoteData(const NoteData& note, double x);

// A curve cut at note fraction c (0 < c < 1) into halves on their own 0..1 time lines, with a
// point of value `valueAtCut` closing the left half and opening the right one. An empty list
// gives two empty halves.
void splitPitchCurveAt(const PitchPointList& points, double c, double valueAtCut, PitchPointList& left,
                       PitchPointList& right);
void splitExpressionCurveAt(const CCPointList& points, double c, double valueAtCut, CCPointList& left,
                            CCPointList& right);

// The part a..b of a 0..1 point list, rescaled to 0..1 with its shape kept; the list itself
// when it has fewer than 2 points, the window is empty or at most one point falls inside.
CCPointList cutCurveWindow(const CCPointList& points, double a, double b);

// A one-cycle shape (first point at 0, last at 1) rotated to start at phase x; the list itself
// when that cannot be done.
CCPointList rotateCyclicShape(const CCPointList& points, double x);

// An LFO region straddling note fraction c, cut into the parts of the left and right halves.
std::pair<NoteLfo, NoteLfo> splitNoteLfoAt(const NoteLfo& region, double c);
std::pair<ExprLfo, ExprLfo> splitExprLfoAt(const ExprLfo& region, double c);

// Re-finds each anchored expression-LFO region's anchor points (within 0.001 of t0 and t1) on
// its curve; both become -1 when they are not found in order.
void resolveExprLfoAnchors(NoteData& note);

}  // namespace tq
