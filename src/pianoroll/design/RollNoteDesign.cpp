// The default design taken from a note ("use this note's design").

#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "ui/RollColours.h"

#include <algorithm>

namespace tq
{

// Makes a note's look the brush for new ones: colours, line width, point colour and expression
// settings go into brushDesign, and designOn is set last. An unknown id leaves the brush as it
// was.
void PianoRollEditor::loadDesignOfNote (int noteId)
{
    const auto notes = sequence->getNotes();
    const auto it = std::find_if (notes.begin(), notes.end(), [noteId] (const NoteData& n) { return n.id == noteId; });
    if (it == notes.end())
        return;
    const auto& note = *it;
    auto& d = brushDesign;
    if (note.customCol)
    {
        d.colourA = note.colA;
        d.colourB = note.colB;
    }
    else
    {
        // A note without its own colours takes the current skin's note colour plus a darker shade
        // of it.
        const juce::Colour base (getTheme().getCurrentSkin().note);
        d.colourA = base.getARGB();
        d.colourB = darkenBy (base, 0.8695652f).getARGB();
    }
    // Two equal custom colours give a one-colour brush.
    d.twoColour = d.colourA != d.colourB;
    d.lineWidth = note.lineW;
    d.pointColourSet = note.ptColSet;
    d.pointColour = note.ptCol;
    d.exprColour = note.exprCol;
    d.exprGradient = note.exprGrad;
    d.gradientStops = note.ExprGS;
    d.exprCCLane = note.exprCCLane;
    d.designOn = true;
}

} // namespace tq
