#pragma once

// Texts of the export: the ranges' names, which the MIDI tab and the audio options both show,
// and the MIDI tab's texts on what a format writes.

#include <juce_core/juce_core.h>

namespace tq
{

// The name of a range (kExportAll .. kExportSong): "All", "Loop", "Selection", "Song".
juce::String exportRangeName (int range);

// A format's description (0 "Notes only" .. 4 "Multi-channel").
juce::String exportFormatDescription (int format);

// The note under "Multi-channel": the channels imported and unpinned notes rotate over.
juce::String exportMultiChannelNote (int low, int high);

} // namespace tq
