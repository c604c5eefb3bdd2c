#pragma once

// The open LFO generator window as the roll sees it: the roll pushes the stretch it previews,
// the curve the LFO rides on and the region settings it edits; the window itself lives
// elsewhere. Values are semitones (0..1 curve values enter as 12 v - 6).

#include "model/NoteData.h"
#include "voice/engine/LfoExpansion.h"

#include <functional>

namespace tq
{

class RollLfoGenerator
{
public:
    virtual ~RollLfoGenerator() = default;

    // The stretch the preview spans: start and end time with the curve values there.
    virtual void setSpan (double startTime, double startValue, double endTime, double endValue) = 0;
    virtual void setBaseCurveCallback (LfoBaseCurve base) = 0;
    virtual void refreshPreview() = 0;
    // Takes over the settings of an existing region (cycles, depth, shape lists ...).
    virtual void loadSettings (const NoteLfo& region) = 0;
    // A lane stretch's length in beats; the window updates its rate readout from it.
    virtual void setNoteBeats (double beats) = 0;
    // The "tied" option: the stretch's outer handles follow the curve.
    virtual bool isTied() const = 0;

    // Called when the user cancels; the roll may wrap it to restore what it took away.
    std::function<void()> onCancel;
};

} // namespace tq
