#pragma once

// The state of the Stamp tool's chord previews: the chord looping in the processor's preview
// sequence, the held direct notes of a hold audition, and the Space press that may turn into
// one. Message thread only.

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace tq
{

struct ChordPreviewState
{
    bool chordPreviewPlaying = false;    // the chord runs in the processor's preview sequence
    bool chordPreviewHeld = false;       // held direct notes of a hold audition sound
    bool chordPreviewMouseHeld = false;  // the preview started with a mouse button down over the roll
    double chordPreviewStartMs = 0.0;
    std::uint64_t chordPreviewSelectionHash = 0;  // the hold audition's chord and row
    std::vector<NoteData> chordPreviewNotes;
    std::vector<int> chordPreviewSoundingPitches;  // for the keyboard strip
    // Space in the Stamp tool: a press that is still down may become a hold audition.
    bool spaceHoldPending = false;
    juce::int64 spacePressMs = 0;
};

} // namespace tq
