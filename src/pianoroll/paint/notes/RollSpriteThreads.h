#pragma once

// Note images drawn on the chunk helpers while the note layer is painted. A helper draws a note
// with the roll only read (the message thread waits for the helpers): what the drawing would
// write into the roll goes to the helper's own scratch, set here for its thread.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <map>
#include <vector>

namespace tq
{

class PianoRollEditor;
struct NoteData;
struct RollNoteDrawState;

struct SpriteThreadDrawing
{
    RollNoteDrawState* scratch = nullptr;  // curve and ribbon samples, gradients, the LFO tops drawn
    bool decorated = false;                // the drawing reached the handles
    std::map<std::int64_t, juce::Image> quietSprites;  // the ring sprites of the markers drawn
};
// Set while this thread draws a note into its image for the layer being painted.
inline thread_local SpriteThreadDrawing* spriteThreadDrawing = nullptr;

// Draws on a few threads, within the layer's time budget, the missing images of the notes that
// need nothing but reads of the roll (no text), with the image of their quiet point markers, and
// keeps them in the cache; drawNoteSprite and drawPitchPointsThroughImage then blit them.
// Returns the number of note images drawn.
int drawNoteSpritesOnHelpers (PianoRollEditor& roll, const juce::Graphics& g, const std::vector<const NoteData*>& notes);

// True when the note's body carries its pitch name (drawNoteLabel draws text).
bool noteLabelShown (const PianoRollEditor& roll, const NoteData& note, float x, float w);

} // namespace tq
