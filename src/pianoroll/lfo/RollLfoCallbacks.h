#pragma once

// Base curves for the LFO renderer and the LFO dialog: a position x to the value of the curve
// under the LFO, in semitones. Values of pressure, slide, pan and controller lanes (0..1) enter
// that space as 12 v - 6.

#include "model/NoteData.h"
#include "model/NoteSequence.h"
#include "voice/engine/LfoExpansion.h"

namespace tq
{

struct LfoGivenCurveEnds;

class PianoRollEditor;

// A 0..1 curve value in the LFO's semitone space, and back.
inline double unitToLfoSpace (double v) noexcept { return 12.0 * v - 6.0; }
inline double lfoSpaceToUnit (double s) noexcept { return (s + 6.0) / 12.0; }

// The pitch curve of a copy of the points (x: note fraction).
LfoBaseCurve pitchCurveBase (PitchPointList points);
// The LFO generator's working points as they are when called. The list must outlive the
// callback (the roll's generator points do).
LfoBaseCurve liveGeneratorBase (const PitchPointList& generatorPoints);
// A copy of a pressure, slide or pan curve (x: note fraction, not clamped).
LfoBaseCurve expressionCurveBase (CCPointList points);
// A copy of a controller lane over the stretch from beat a to beat b (x: fraction of the
// stretch, clamped to 0..1).
LfoBaseCurve laneCurveBase (CCPointList points, double a, double b);

// A copy of the record laid on points i..j (times, values and anchors; GP kept).
NoteLfo lfoOnPoints (NoteLfo record, const PitchPointList& points, int i, int j);
// The note has a pitch region overlapping t0..t1.
bool hasLfoRegionOver (const NoteData& note, double t0, double t1);
// The open generator's LFO as a region on its stretch, GP its last preview (defaults without a
// window); its speed and shape also become what new segments start from.
NoteLfo takeLfoGeneratorRecord (const PianoRollEditor& roll);
// The end of the generator's Apply and Bake: no focused or selected note, point or segment.
void endLfoGenerator (PianoRollEditor& roll);

// The generator's note as it was when the generator opened: the saved pitch points and, for an
// edited region, the rendered points the generator took out of it.
void restoreGeneratorCurve (NoteSequence& sequence, int noteId, const PitchPointList& saved, int region,
                            const CCPointList& rendered);
// The note's pitch points as they were before the opener gave the curve its ends, when the
// curve is still the one given (`current`); true when they were put back.
bool takeBackGivenCurveEnds (NoteSequence& sequence, const LfoGivenCurveEnds& ends, int noteId,
                             const PitchPointList& current);

} // namespace tq
