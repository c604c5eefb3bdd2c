// The view, timeline, panel, modal, slider, scan, trace, brush and drag-out drags.

#include "pianoroll/PianoRollEditor.h"

namespace tq
{

RollDragResult PianoRollEditor::secondaryDrag (RollSecondaryDrag, const RollPointer&)
{
    return RollDragResult::pass;
}

} // namespace tq
