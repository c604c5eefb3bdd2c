#pragma once

// Reduction of one note's pitch curve to fewer points within a tolerance set by one strength:
// a musical reduction (holds, glides, landmarks) with an optional curve-fitting polish, or a
// plain Douglas-Peucker one, then pitch rounding and time snapping. Points that the note's
// pitch-LFO regions and chop range are anchored to always survive. Pure.

#include "model/NoteData.h"
#include "pianoroll/tools/PitchSimplifyOptions.h"

#include <vector>

namespace tq
{

// 0.008 x 10^clamp(strength, 0, 1), in the plane of (note fraction, semitones).
double simplifyTolerance (double strength) noexcept;

// Appends to `anchors` a copy of point `index` of the note, or, when the index is out of range,
// of the first point within 1e-9 of `time` (nothing when there is none).
void addAnchorPoint (const NoteData& note, int index, double time, PitchPointList& anchors);

// The note's new pitch points, sorted by time, with its first and last times. Fewer than 3
// points come back unchanged. `stats`, when given, gets the point counts and (from 3 points)
// the errors over 513 samples.
PitchPointList simplifyPitchPoints (const NoteData& note, const PitchSimplifyOptions& options,
                                    PitchSimplifyStats* stats = nullptr);

// What the reduction reads of a pitch curve whatever the options: the dense curve of the
// musical reduction and the curve's values at the 513 statistics samples. Empty below 3 points.
struct PitchCurveSamples
{
    PitchPointList dense;
    std::vector<double> values;
};
PitchCurveSamples samplePitchCurve (const PitchPointList& points);

// The same with the samples of the note's points taken beforehand (samplePitchCurve of note.PP),
// for callers that reduce one curve under many options.
PitchPointList simplifyPitchPoints (const NoteData& note, const PitchSimplifyOptions& options, PitchSimplifyStats* stats,
                                    const PitchCurveSamples& samples);

} // namespace tq
