#pragma once

// The colour the Brush tool paints with at a pitch, which the brush feature decides (its
// design may override the row colours). Null: the roll's own colour of a new note.

#include "model/NoteData.h"

namespace tq
{

class RollBrushColour
{
public:
    virtual ~RollBrushColour() = default;
    virtual Argb brushColourForNote (int noteNumber) const = 0;
};

} // namespace tq
