// Presses on the Save as Pattern dialog, the pattern menu of a card and the Edit / Delete menu
// of a custom chord pill.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/stamps/RollChordFeature.h"
#include "pianoroll/stamps/RollPatternFeature.h"

namespace tq
{

void PianoRollEditor::closePatternNameEditor()
{
    saveStampDialogOpen = false;
    if (patternFeature != nullptr)
        patternFeature->closePatternNameEditor();
    if (commandHooks.closePatternNameEditor)
        commandHooks.closePatternNameEditor();
    repaint();
}

bool PianoRollEditor::pressSavePatternDialog (const RollPointer& p)
{
    if (! saveStampDialogOpen)
        return false;
    if (patternFeature == nullptr)
    {
        closePatternNameEditor();
        return true;
    }
    return patternFeature->pressSaveStampDialog (p);
}

bool PianoRollEditor::pressChordPillMenu (const RollPointer& p)
{
    if (patternFeature != nullptr && patternFeature->pressPatternMenu (p))
        return true;
    return chordFeature != nullptr && chordFeature->pressCustomChordMenu (p);
}

void PianoRollEditor::handleChordPillMenuResult (int chord, int result)
{
    if (chordFeature != nullptr)
        chordFeature->customChordMenuResult (chord, result);
}

} // namespace tq
