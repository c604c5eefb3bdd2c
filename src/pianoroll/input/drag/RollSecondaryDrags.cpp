// The drag chain's steps whose bodies live with the view, panel, scan and tool drags: one
// dispatch over the step names. Steps whose feature does not exist yet pass.

#include "pianoroll/input/drag/RollSecondaryDragBodies.h"

namespace tq
{

RollDragResult PianoRollEditor::secondaryDrag (RollSecondaryDrag step, const RollPointer& p)
{
    using S = RollSecondaryDrag;
    switch (step)
    {
        case S::scrubAudition: return secondary::scrub (*this, p);
        case S::themeModalMove: return secondary::themeModalMove (*this, p);
        case S::repeatSpan: return dragRepeatSpan (p) ? RollDragResult::done : RollDragResult::pass;
        case S::spectrogramShift: return secondary::spectrogramShift (*this, p);
        case S::shortcutScrollbar: return secondary::shortcutScrollbar (*this, p);
        case S::recordingModal: return secondary::recordingModal (*this, p);
        case S::keyColumnWidth: return secondary::keyColumnWidth (*this, p);
        case S::midiDragOut: return secondary::midiDragOut (*this, p);
        case S::settingsModalSliders: return secondary::settingsModalSliders (*this, p);
        case S::expressionPanelHeight: return secondary::expressionPanelHeight (*this, p);
        case S::keyGlissando: return secondary::keyGlissando (*this, p);
        case S::brushPanel: return secondary::brushPanel (*this, p);
        case S::panelsAndSliders: return secondary::panelsAndSliders (*this, p);
        case S::playbackCursorAndRange: return secondary::playbackCursorAndRange (*this, p);
        case S::loopMarkersAndClips: return secondary::loopMarkersAndCues (*this, p);
        case S::panAndZoom: return secondary::panAndZoom (*this, p);
        case S::boxSelection: return secondary::boxSelection (*this, p);
        case S::cameraKeyframes: return secondary::cameraKeyframes (*this, p);
        case S::cutLine: return secondary::cutLine (*this, p);
        case S::cameraKeyframeHandles: return secondary::cameraKeyframeHandles (*this, p);
        // the scan set-up, the trace, the Link preview, the note design's pitch boxes, the
        // Stamp panel and the brush stroke belong to features that keep their own state
        case S::scanSetupSection: return secondary::panelSeam (*this, RollPanelDrag::scanSetupSection, p);
        case S::scanTrace: return secondary::panelSeam (*this, RollPanelDrag::scanTrace, p);
        case S::linkDragPreview: return secondary::panelSeam (*this, RollPanelDrag::linkDragPreview, p);
        case S::designPitchBoxes: return secondary::panelSeam (*this, RollPanelDrag::designPitchBoxes, p);
        case S::stampPanel: return secondary::panelSeam (*this, RollPanelDrag::stampPanel, p);
        case S::brushStroke: return secondary::panelSeam (*this, RollPanelDrag::brushStroke, p);
    }
    return RollDragResult::pass;
}

namespace secondary
{

RollDragResult panelSeam (PianoRollEditor& roll, RollPanelDrag panel, const RollPointer& p)
{
    return roll.panelDragSeam != nullptr ? roll.panelDragSeam->drag (panel, p) : RollDragResult::pass;
}

RollDragResult firstPanelSeam (PianoRollEditor& roll, std::initializer_list<RollPanelDrag> panels, const RollPointer& p)
{
    for (const auto panel : panels)
        if (const auto r = panelSeam (roll, panel, p); r != RollDragResult::pass)
            return r;
    return RollDragResult::pass;
}

} // namespace secondary

} // namespace tq
