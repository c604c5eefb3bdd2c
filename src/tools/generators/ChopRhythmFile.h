#pragma once

// User chop rhythms as MIDI files: where they live and how a rhythm is written.

#include "tools/generators/ChopPattern.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tq
{

// "Rhythms" in the program's application-data folder (not created here); an empty File when
// the system names no such folder.
juce::File getChopRhythmsFolder();

// Writes the hits (beats) as a format-1 MIDI file of one track at 960 ticks per beat and
// 120 BPM: sorted, onsets within 1e-4 merged (the larger end kept), ends cut back to the
// next onset, one key-60 note per hit of at least 0.001 beat. The file is written beside the
// target and then replaces it (five tries, 100 ms apart), creating the folder when missing.
// False, and nothing written, when no hit is long enough or a step fails.
bool writeChopRhythmFile (const juce::File& target, std::vector<ChopHit> hits);

} // namespace tq
