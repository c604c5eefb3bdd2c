#pragma once

// Note images drawn on the chunk helpers while the note layer is painted. A helper draws a note
// with the roll only read (the message thread waits for the helpers): what the drawing would
// write into the roll goes to the helper's own scratch, set here for its thread.

#include <vector>

namespace juce
{
class Graphics;
}

namespace tq
{

class PianoRollEditor;
struct NoteData;
struct RollNoteDrawState;

struct SpriteThreadDrawing
{
    RollNoteDrawState* scratch = nullptr;  // curve and ribbon samples, gradients, the LFO tops drawn
    bool decorated = false;                // the drawing reached the handles
};
// Set while this thread draws a note into its image for the layer being painted.
inline thread_local SpriteThreadDrawing* spriteThreadDrawing = nullptr;

// Draws on a few threads, within the layer's time budget, the missing images of the notes that
// need nothing but reads of the roll (no text), and keeps them in the cache; drawNoteSprite then
// blits them. Returns the number of images drawn.
int drawNoteSpritesOnHelpers (PianoRollEditor& roll, const juce::Graphics& g, const std::vector<const NoteData*>& notes);

// True when the note's body carries its pitch name (drawNoteLabel draws text).
bool noteLabelShown (const PianoRollEditor& roll, const NoteData& note, float x, float w);

} // namespace tq
