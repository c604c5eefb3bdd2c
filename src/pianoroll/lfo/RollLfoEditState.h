#pragma once

// The editing of pitch LFO segments on the roll: which envelope, strip or generator point a press
// took, the segment drag pending at its press (scale or rate), the depth drag of a segment a
// bracket just created, and the speed strip that is open. The segment under edit and the one
// being dragged are hits.activeLfoSegment and hits.hoveredLfoSegment; the buttons the overlay
// draws are in hover.regions (lfoSpeedLocks, lfoPhaseButton, lfoShapeButton, lfoBounds).

#include "model/NoteData.h"
#include "pianoroll/core/RollGeometry.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tq
{

// A drag of hits.hoveredLfoSegment armed by a press on its depth line, bounds or speed handle.
struct RollLfoSegmentDrag
{
    int scaleState = 0;               // 0 pending (until 5 px), 1 depth scale, 2 rate
    bool showShapeOnRelease = false;  // a speed-handle press: the release opens the strip
    juce::Point<float> pressPosition;
    NoteLfo startRegion;                // the segment at the press
    PitchPointList startPitchPoints;    // the note's pitch points at the press
};

// The depth drag of a segment a bracket press just created.
struct RollNewLfoDepthDrag
{
    int noteId = -1, segment = -1;
    float referenceY = 0.0f;
};

struct RollLfoEditState
{
    int envelopePointIndex = -1;  // DP point pressed on the active segment
    int envelopeHandleSide = 0;   // -1 its in-handle, +1 its out-handle, 0 the point itself
    int shapePointIndex = -1;     // EP point pressed in the speed strip
    RollHit shapeStripSegment = kNoHit;  // the segment whose speed strip is open
    RollLfoSegmentDrag segmentDrag;
    RollNewLfoDepthDrag newDepth;
    // Drawn this frame: the band of the segment (its depth line takes the lighter amber).
    RollHit bandDrawn = kNoHit;
};

// The process-wide defaults a new LFO segment starts from (last stored by setLfoPreviewGlobals).
struct LfoPreviewDefaults
{
    bool valid = false;
    double speed = 4.0;  // cycles per beat
    bool perp = false;
    CCPointList shape;
};

// Steps i (1..96) of the speed strip's width at which a cycle of the segment ends: the cycles
// spread by the speed envelope (empty: constant), shifted by the end-anchored phase.
std::vector<int> lfoSpeedTickSteps (double cycles, int speedAnchor, const CCPointList& speed);
// The envelope's points joined by straight lines, held flat past its ends; 0 when empty.
double evaluateLinearEnvelope (const CCPointList& points, double x);

LfoPreviewDefaults& lfoPreviewDefaults();
// Stores the segment's speed (cycles per beat over the note's length, 0.05..64; kept when the
// span or the cycles say nothing), its shape (from two points on) and flag.
void setLfoPreviewGlobals (const NoteLfo& segment, double noteLength);

// An LFO-genesis bracket drawn this frame: the note, its point span and the hit area.
struct RollLfoGenesisSpan { int noteId = -1, first = -1, last = -1; juce::Rectangle<float> area; };

} // namespace tq
