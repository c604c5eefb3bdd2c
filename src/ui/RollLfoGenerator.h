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
    // The window's settings as a region (the rendered curve GP left empty).
    virtual NoteLfo getSettings() const = 0;
    // How many notes the generator acts on (shown in the title from 2 on).
    virtual void setNoteCount (int count) = 0;
    // The stretch already carries a region: the window offers "Delete".
    virtual void setHasExistingLfo (bool existing) = 0;
    // Tempo and the highest rate the engine renders (0: no cap), for the rate readout.
    virtual void setTempo (double bpm) = 0;
    virtual void setEngineCap (double hz) = 0;
    // Rewrites the rate readout for a speed multiplier.
    virtual void updateRateReadout (double speed) = 0;
    // Pitch and expression segments have no speed anchor: it stays at the start.
    virtual void resetSpeedAnchor() = 0;

    // Every preview curve (empty when the settings produce nothing).
    std::function<void (CCPointList)> onPreview;
    std::function<void()> onApply;
    std::function<void()> onBake;
    std::function<void()> onDeleteLfo;
    // Called when the user cancels; the roll may wrap it to restore what it took away.
    std::function<void()> onCancel;
};

} // namespace tq
