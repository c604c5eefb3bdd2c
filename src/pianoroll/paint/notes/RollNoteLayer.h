#pragma once

// The notes' static layer (bodies, base dashes, stacked marks, solo rings and point markers)
// kept as one image while nothing it shows changes, so a repaint for the playhead, a flash or
// the pointer blends one image instead of drawing every note.

#include "pianoroll/paint/RollGridDraw.h"
#include "pianoroll/paint/notes/RollNoteDeferral.h"
#include "pianoroll/paint/notes/RollNoteLayerPieces.h"
#include "pianoroll/paint/notes/RollSpriteBlits.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace tq
{

// The area the notes' layer is drawn in: the content's columns, from its top (or the roll's
// height) to the roll's bottom.
inline juce::Rectangle<float> noteLayerArea (juce::Rectangle<float> content, float height)
{
    const float top = std::min (content.getY(), height);
    return { content.getX(), top, content.getWidth(), height - top };
}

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

    // During a selection move whose notes all move as one, the cache's image of the layer at one
    // place of the move, shifted by whole pixels to the notes' later places; only the strips it
    // leaves bare at the edges are drawn.
    struct Shifted
    {
        std::uint64_t key = 0;      // the layer's inputs but the notes' places, and the move (0: no image)
        double beatShift = 0.0;     // the move's shift the image shows
        int rowShift = 0;
        int builds = 0;             // the cache's builds when it was drawn (a later build replaced it)
        float scale = 1.0f;         // the physical scale of the last paint
        int paints = 0;             // paints that shifted it (tests)
    };
    Shifted shifted;

    // A zoom scaled with a growing timeline moves the pixels per beat by a rounding step now and
    // then; the notes' images and the layer are kept for the scale before (`to`) while the roll
    // shows the one it became (`from`): places differ by far less than a pixel's hundredth.
    struct ScaleAlias
    {
        float from = 0.0f, to = 0.0f;
    };
    ScaleAlias scaleAlias;
};

} // namespace tq
