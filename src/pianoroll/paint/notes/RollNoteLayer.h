#pragma once

// The notes' static layer (bodies, base dashes, stacked marks, solo rings and point markers)
// kept as one image while nothing it shows changes, so a repaint for the playhead, a flash or
// the pointer blends one image instead of drawing every note.

#include "pianoroll/paint/RollGridDraw.h"
#include "pianoroll/paint/notes/RollNoteDeferral.h"
#include "pianoroll/paint/notes/RollNoteLayerPieces.h"
#include "pianoroll/paint/notes/RollSpriteBlits.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace tq
{

struct RollNoteLayer
{
    RollGridCache cache;
    // The LFO segment tops the drawing recorded, given back when the image stands in for it.
    std::unordered_map<std::int64_t, float> lfoBandTop;
    bool enabled = true;  // off: always drawn directly
    // Note images drawn a few each paint, with stand-ins for the rest.
    RollNoteDeferral deferral;
    // The note images of a pass, blended together.
    SpriteBlits blits;
    // A slow layer built over several paints.
    RollNoteLayerPieces pieces;

    // During a gesture, asks for the paint that completes the layer once the pointer has rested
    // (each paint that stands in starts it again). Owned here, so it ends with the roll.
    struct CatchUp : juce::Timer
    {
        std::function<void()> ask;
        void timerCallback() override
        {
            stopTimer();
            if (ask)
                ask();
        }
    };
    CatchUp catchUp;
};

} // namespace tq
