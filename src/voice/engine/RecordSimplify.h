#pragma once

// The pass that reduces a freshly recorded note's curves to the points a person would have
// drawn: holds stay flat, vibrato peaks and on-beat landmarks survive, glides become one
// Bezier segment.

#include "model/NoteData.h"

namespace tq
{

// Simplify modes.
enum RecordSimplifyMode : int
{
    kSimplifyMusical = 0,    // keeps holds flat, vibrato peaks and on-beat landmarks
    kSimplifyGeometric = 1,  // plain shape-preserving Douglas-Peucker
    kSimplifyOff = 2,        // the raw traced curve stays
};

// Runs once per recorded note: does nothing unless note.curvesChanged is set, and clears it.
// The note is edited in place. lfosCaptured: the LFO capture found regions on this note, whose
// points are then kept.
void RecordSimplify(NoteData& note, bool highSampleCapture, int mode, double gridBeats, double pitchStrength,
                    double exprStrength, bool lfosCaptured);

// Reduces one expression or controller lane (values 0..1) in place. A controller lane passes
// note start 0 and length 1.
void simplifyLanePoints(CCPointList& points, int mode, double strength, double noteStartBeats,
                        double noteLengthBeats, double gridBeats, bool laneHasLfo, bool highSampleCapture,
                        double scale, double maxHoldBeats);

}  // namespace tq
