#pragma once

// Note images drawn on the chunk helpers while the note layer is painted. A helper draws a note
// with the roll only read (the message thread waits for the helpers): what the drawing would
// write into the roll goes to the helper's own scratch, set here for its thread.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace tq
{

class PianoRollEditor;
struct NoteData;
struct RollNoteDrawState;
struct CurveNoteShapes;

struct SpriteThreadDrawing
{
    RollNoteDrawState* scratch = nullptr;  // curve and ribbon samples, gradients, the LFO tops drawn
    bool decorated = false;                // the drawing reached the handles
    bool intoTarget = false;               // a band of the layer itself, handles included
    std::map<std::int64_t, juce::Image> quietSprites;  // the ring sprites of the markers drawn
    const CurveNoteShapes* curveShapes = nullptr;      // the outlines of the note drawn, when built before
};
// Set while this thread draws a note into its image for the layer being painted.
inline thread_local SpriteThreadDrawing* spriteThreadDrawing = nullptr;

// Draws on a few threads, within the layer's time budget, the missing images of the notes that
// need nothing but reads of the roll (no text), with the image of their quiet point markers, and
// keeps them in the cache; drawNoteSprite and drawPitchPointsThroughImage then blit them.
// Returns the number of note images drawn.
int drawNoteSpritesOnHelpers (PianoRollEditor& roll, const juce::Graphics& g, const std::vector<const NoteData*>& notes);

// The same images drawn while the message thread paints the notes: the helpers take the missing
// images from the back of the list, the message thread paints from the front, blitting what they
// handed over and drawing a stand-in for each note they would not reach within the budget. The
// helpers only read the roll; the message thread writes nothing they read (their drawing state is
// their own) until they are done.
class NoteSpriteHelpers
{
public:
    // Starts the helpers when enough images are missing; g is the layer's graphics.
    NoteSpriteHelpers (PianoRollEditor& roll, const juce::Graphics& g, const std::vector<const NoteData*>& notes);
    ~NoteSpriteHelpers();
    NoteSpriteHelpers (const NoteSpriteHelpers&) = delete;
    NoteSpriteHelpers& operator= (const NoteSpriteHelpers&) = delete;

    // Paints notes[index] unselected, as drawNoteBody, in the list's order.
    void drawBody (juce::Graphics& g, size_t index);
    // Waits for the helpers and keeps what they drew; returns the number of note images drawn.
    int finish();
    // False when too few images were missing for the helpers to start.
    bool running() const { return run != nullptr; }

    struct Run;

private:
    PianoRollEditor& roll;
    const std::vector<const NoteData*>& notes;
    std::unique_ptr<Run> run;
};

// True when nothing on the note is selected, hovered or edited: its markers' colours come from
// the note, the skin and what its body's image is keyed on (else they are always drawn directly).
bool noteMarkersQuiet (const PianoRollEditor& roll, const NoteData& note);

// True when the note's body carries its pitch name (drawNoteLabel draws text).
bool noteLabelShown (const PianoRollEditor& roll, const NoteData& note, float x, float w);

} // namespace tq
