#pragma once

// The drags of panels the roll does not draw itself yet: the scan set-up section, the scan
// trace and scan panel controls, the Link drop preview, the note design's pitch boxes,
// gradient stops and colour picker, the Stamp panel, the brush stroke and the Preferences
// scrollbar and input speeds. The features that draw them install one object; the drag
// chain asks it at each panel's place (null: those drags pass).

#include "pianoroll/input/drag/RollDragSteps.h"
#include "pianoroll/core/RollPointer.h"

namespace tq
{

enum class RollPanelDrag
{
    scanSetupSection,
    scanTrace,
    linkDragPreview,
    designPitchBoxes,
    stampPanel,
    brushStroke,
    scanPanelControls,
    gradientStops,
    colourPicker,
    preferencesScroll,
    inputSpeeds
};

class RollPanelDragSeam
{
public:
    virtual ~RollPanelDragSeam() = default;
    // pass when that panel has no drag in progress.
    virtual RollDragResult drag (RollPanelDrag panel, const RollPointer& p) = 0;
};

} // namespace tq
