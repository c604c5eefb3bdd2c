#pragma once

// What the voice panel's drawing shows besides the engine's own published values. The panel's
// timer behaviour writes these; until it exists they keep their defaults, and tests set them.

#include "voice/panel/VoicePanelHost.h"

namespace tq
{

struct VoicePanelDisplay
{
    bool showSpectrum = false;   // AUDIO card: spectrum, else the input scope
    bool showPitchDial = false;  // PITCH card: dial, else the lane
    bool tuneActive = false;
    VoiceInputFeed feed;         // the input source state of the last tick
    int hoveredCardSplitter = -1, draggedCardSplitter = -1;
    bool rowSplitterHovered = false, rowSplitterDragged = false;
};

} // namespace tq
