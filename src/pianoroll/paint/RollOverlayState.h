#pragma once

// State of the late canvas overlays (point labels, scrub trace, runner), of the lane marker
// drags and the seam of the panels' drags.

#include "pianoroll/lanes/RollLaneMarkers.h"
#include "pianoroll/paint/notes/RollPointLabels.h"
#include "pianoroll/seams/RollPanelDragSeam.h"

namespace tq
{

// The repeat span's count pill: "drag left / right", or "×3" after and "before ×2" before the span.
juce::String repeatSpanPillText (int copies);

} // namespace tq
