#pragma once

// The text forms in which the synth's patch stores curves and user wavetables.

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tq
{

// Seven fields per point ("t,v,hix,hiy,hox,hoy,broken"), points joined by ";".
juce::String formatCurvePoints(const PitchPointList& points);
PitchPointList parseCurvePoints(const juce::String& text);

// Samples as 16-bit little-endian integers in the framework's base-64 memory-block text.
juce::String encodeWaveData(const std::vector<float>& samples);
std::vector<float> decodeWaveData(const juce::String& text);

}  // namespace tq
