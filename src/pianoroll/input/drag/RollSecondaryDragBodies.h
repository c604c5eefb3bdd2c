#pragma once

// The bodies of the drag chain's view, timeline, camera, panel, slider, scan and drag-out
// steps; PianoRollEditor::secondaryDrag dispatches to them (RollSecondaryDrags.cpp).

#include "pianoroll/core/PianoRollEditor.h"

namespace tq::secondary
{

// view, timeline and camera (RollViewDrags.cpp)
RollDragResult scrub (PianoRollEditor& roll, const RollPointer& p);
RollDragResult playbackCursorAndRange (PianoRollEditor& roll, const RollPointer& p);
RollDragResult loopMarkersAndCues (PianoRollEditor& roll, const RollPointer& p);
RollDragResult panAndZoom (PianoRollEditor& roll, const RollPointer& p);
RollDragResult boxSelection (PianoRollEditor& roll, const RollPointer& p);
RollDragResult keyGlissando (PianoRollEditor& roll, const RollPointer& p);
RollDragResult keyColumnWidth (PianoRollEditor& roll, const RollPointer& p);
RollDragResult expressionPanelHeight (PianoRollEditor& roll, const RollPointer& p);
RollDragResult cutLine (PianoRollEditor& roll, const RollPointer& p);
RollDragResult cameraKeyframes (PianoRollEditor& roll, const RollPointer& p);
RollDragResult cameraKeyframeHandles (PianoRollEditor& roll, const RollPointer& p);

// panels, modals, sliders, scan and drag-out (RollPanelDrags.cpp)
RollDragResult themeModalMove (PianoRollEditor& roll, const RollPointer& p);
RollDragResult spectrogramShift (PianoRollEditor& roll, const RollPointer& p);
RollDragResult shortcutScrollbar (PianoRollEditor& roll, const RollPointer& p);
RollDragResult recordingModal (PianoRollEditor& roll, const RollPointer& p);
RollDragResult midiDragOut (PianoRollEditor& roll, const RollPointer& p);
RollDragResult settingsModalSliders (PianoRollEditor& roll, const RollPointer& p);
RollDragResult brushPanel (PianoRollEditor& roll, const RollPointer& p);
RollDragResult panelsAndSliders (PianoRollEditor& roll, const RollPointer& p);

// The drag of a panel drawn by a later feature, through `panelDragSeam` (RollSecondaryDrags.cpp);
// the first of several that takes the event.
RollDragResult panelSeam (PianoRollEditor& roll, RollPanelDrag panel, const RollPointer& p);
RollDragResult firstPanelSeam (PianoRollEditor& roll, std::initializer_list<RollPanelDrag> panels, const RollPointer& p);

} // namespace tq::secondary
