#pragma once

// Edits of a curve point list that the release, the long press and the timer apply to a copy
// of a note's pressure, slide or pan list, and the result of the Point tool's Join menu.

#include "model/NoteData.h"

namespace tq
{

class PianoRollEditor;

// Point i's out-handle and point i + 1's in-handle become flat; each point stays broken only
// while its other handle is not flat. Nothing when the segment does not exist.
void straightenCurveSegment (CCPointList& points, int segment);

// One handle of point i becomes flat; the point is broken only while any handle value is
// not 0. Nothing when the point does not exist.
void clearCurveHandle (CCPointList& points, int index, bool inHandle);

// Links or unlinks the handles of point i. A broken point keeps the pressed handle and mirrors
// it to the other (values kept within 0..1) and is linked; a linked one becomes broken with
// its handles kept. `wasBroken` receives the point's flag before. False when there is no point i.
bool toggleCurveHandlesLinked (CCPointList& points, int index, bool inHandle, bool& wasBroken);

// The Point tool's "Join Points" menu answered `result` (1 joins the selected points).
void onJoinPointsMenuResult (PianoRollEditor& roll, int result);

} // namespace tq
