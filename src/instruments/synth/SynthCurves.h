#pragma once

// Sampling of drawn curves (LFO shapes, response curves, route curves) and the text forms
// in which the synth's patch stores curves and user wavetables.

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tq
{

// Value of a curve of points at x (0..1): an implicit origin before the first point, the last
// value after the last one, straight or Bezier segments between points.
double evaluateDrawnCurve(const PitchPointList& points, double x) noexcept;

// Seven fields per point ("t,v,hix,hiy,hox,hoy,broken"), points joined by ";".
juce::String formatCurvePoints(const PitchPointList& points);
PitchPointList parseCurvePoints(const juce::String& text);

// Samples as 16-bit little-endian integers in the framework's base-64 memory-block text.
juce::String encodeWaveData(const std::vector<float>& samples);
std::vector<float> decodeWaveData(const juce::String& text);

}  // namespace tq
