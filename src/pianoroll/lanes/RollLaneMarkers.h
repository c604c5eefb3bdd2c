#pragma once

// The drags of the copy-range end and the paste cursor of the controller lane and of a
// note's expression lane (their values live in RollExpressionPanelState).

namespace tq
{

struct RollLaneMarkerDrags
{
    bool ccPaste = false, ccRange = false;      // controller lane: paste cursor, range end
    bool exprPaste = false, exprRange = false;  // expression lane of `exprNoteId`
    int exprNoteId = -1;

    bool any() const { return ccPaste || ccRange || exprPaste || exprRange; }
};

} // namespace tq
