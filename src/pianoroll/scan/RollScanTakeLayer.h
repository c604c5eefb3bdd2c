#pragma once

// Adds an audio take (a transcribed file or a voice take) at a beat as a scan layer of the
// roll, the way transcribing with spectrogram scanning on does.

#include <juce_core/juce_core.h>

namespace tq
{

class PianoRollEditor;

// The take follows the sketch tempo (120 when not positive) at 512-point detail, mono, whole
// file; false when the roll has no layer list, the file is missing or the list is full.
bool addTakeAsScanLayer (PianoRollEditor& roll, const juce::File& take, double sketchTempo, double atBeat);

} // namespace tq
