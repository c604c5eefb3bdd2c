// The drag handler: every mouse movement with a button held walks one fixed chain of tests
// over what the press recorded; the first test that matches owns the event. Steps answer
// pass (go on), stop (return) or done (repaint the roll and return).

#include "pianoroll/core/PianoRollEditor.h"

#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// The record of the press this drag continues, when the handler missed it.
RollPointer pressRecordOf (const juce::MouseEvent& e, const RollClock& clock)
{
    RollPointer p;
    p.position = p.pressPosition = e.mouseDownPosition;
    p.modifiers = e.mods;
    p.globalModifiers = clock.currentModifiers();
    p.clickCount = e.getNumberOfClicks();
    const double heldMs = static_cast<double> ((e.eventTime - e.mouseDownTime).inMilliseconds());
    p.timeMs = p.pressTimeMs = clock.highResolutionMs() - std::max (0.0, heldMs);
    return p;
}

} // namespace

void PianoRollEditor::mouseDrag (const juce::MouseEvent& e)
{
    const auto downMs = e.mouseDownTime.toMilliseconds();
    if (drag.gestureDownMs != downMs || drag.pointer.pressPosition != e.mouseDownPosition)
    {
        drag.resetAll();
        drag.pointer = pressRecordOf (e, *clock);
        drag.gestureDownMs = downMs;
    }
    const auto p = RollPointer::following (e, *clock, drag.pointer);
    drag.pointer = p;
    pressEvent = &e;
    dragAt (p);
    pressEvent = nullptr;
}

void PianoRollEditor::dragAt (const RollPointer& p)
{
    const float x = p.position.x, y = p.position.y;
    const auto& mods = p.modifiers;
    // A step's answer: true when the handler ends here (done repaints first).
    const auto ends = [this] (RollDragResult r) {
        if (r == RollDragResult::pass)
            return false;
        if (r == RollDragResult::done)
            repaint();
        return true;
    };
    const auto secondary = [&] (RollSecondaryDrag step) { return ends (secondaryDrag (step, p)); };

    // 1. the largest distance from the press
    press.dragDistance = std::max (press.dragDistance, static_cast<float> (p.roundedDistance));
    drag.pointer.largestDistance = std::max (drag.pointer.largestDistance, press.dragDistance);

    // 2. ruler scrub audition
    if (secondary (RollSecondaryDrag::scrubAudition))
        return;
    // 3. the theme design modal moved
    if (secondary (RollSecondaryDrag::themeModalMove))
        return;
    // 4. the press-and-hold handle toggle swallows small moves, larger ones cancel it
    if (checkPendingHandleToggleDrag (x, y))
        return;
    // 5. the scan set-up modal's section
    if (secondary (RollSecondaryDrag::scanSetupSection))
        return;
    // 6. Free Transform
    if (transformTools != nullptr && transformTools->freeTransformMouseDrag (p))
        return;
    // 7. the repeat-span handle
    if (secondary (RollSecondaryDrag::repeatSpan))
        return;
    // 8. the spectrogram layer shifted in time
    if (secondary (RollSecondaryDrag::spectrogramShift))
        return;
    // 9. a right press on a note dragged beyond 4 px deletes the note; the chain goes on
    dragRightDeleteNote (p);
    // 10. the Detuned Unison rail
    if (transformTools != nullptr && transformTools->detuneDragHint (p))
        return;
    // 11. a pending click on a note (the release's point add) is cancelled beyond 4 px
    if (auto& pending = pencilPress.pendingPointAdd;
        pending.noteId >= 0 && (std::abs (x - pending.x) > 4.0f || std::abs (y - pending.y) > 4.0f))
        pending.noteId = -1;
    // 12. LFO generator point drag, then its segment bend
    if (ends (dragLfoGenerator (p)))
        return;
    // 13. the shortcut sheet's scrollbar
    if (secondary (RollSecondaryDrag::shortcutScrollbar))
        return;
    // 14. the recording modal's sliders, then the modal moved
    if (secondary (RollSecondaryDrag::recordingModal))
        return;
    // 15. the focused note's group follows its shape during point, resize and handle drags
    if (const auto* focused = findCachedNote (focusedNoteId);
        focused != nullptr && focused->sgrp >= 1 && (editMode == 2 || editMode == 3 || editMode == 5))
    {
        sequence->copyShapeToGroup (focusedNoteId);
        refreshNoteCache();
    }
    // 16. the depth of a new LFO segment, then the piano-key column width
    if (ends (dragNewLfoDepth (p)) || secondary (RollSecondaryDrag::keyColumnWidth))
        return;
    // 17. LFO envelope handles and points, shape strip points, depth scale and rate
    if (ends (dragLfoSegment (p)))
        return;
    // 18. the navigation bar
    if (pressEvent != nullptr ? navBarMouseDrag (*pressEvent)
                              : navBarMouseDrag (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                                                   p.position, mods, juce::MouseInputSource::defaultPressure,
                                                                   0.0f, 0.0f, 0.0f, 0.0f, this, this, juce::Time::getCurrentTime(),
                                                                   p.pressPosition, juce::Time::getCurrentTime(),
                                                                   std::max (1, p.clickCount), true)))
        return;
    // 19. the scan trace
    if (secondary (RollSecondaryDrag::scanTrace))
        return;
    // 20. a pending handle pull-out: held below 8 px, then the chain goes on
    if (ends (dragHandlePull (p)))
        return;
    // 21. the Link drag preview
    if (secondary (RollSecondaryDrag::linkDragPreview))
        return;
    // 22. the export modal's MIDI drag-out
    if (secondary (RollSecondaryDrag::midiDragOut))
        return;
    // 23. the AI connect modal swallows drags
    if (aiConnectOpen)
        return;
    // 24. MIN/MAX pitch boxes of the note design modal
    if (secondary (RollSecondaryDrag::designPitchBoxes))
        return;
    // 25. the export, Tuning Snap and Set Pitch modals swallow drags
    if (exportModalOpen || tuningSnapOpen || setPitchOpen)
        return;
    // 26. MPE defaults, Preferences and Camera modal sliders
    if (secondary (RollSecondaryDrag::settingsModalSliders))
        return;
    // 27. the expression panel's height
    if (secondary (RollSecondaryDrag::expressionPanelHeight))
        return;
    // 28. the Stamp tool panel, palette and ghost
    if (secondary (RollSecondaryDrag::stampPanel))
        return;
    // 29. the piano-key glissando
    if (secondary (RollSecondaryDrag::keyGlissando))
        return;
    // 30. the placement drag of a note just drawn
    if (ends (dragPlacement (p)))
        return;
    // 31. the brush panel and its slider
    if (secondary (RollSecondaryDrag::brushPanel))
        return;
    // 32. the brush stroke
    if (secondary (RollSecondaryDrag::brushStroke))
        return;
    // 33. expression curves drawn on the notes and their erase strokes
    if (ends (dragNoteExpressionCurve (p)))
        return;
    // 34. theme, Perform and design sliders, scan and Link panels, overlay sliders, design modal
    if (secondary (RollSecondaryDrag::panelsAndSliders))
        return;
    // 35. the move cursor while notes, points or the selection are moved or resized
    if (pencilPress.noteDrag.active || pencilPress.pointSelectionDrag.active || pencilPress.noteResize.active
        || press.selectionMove.active)
        setMouseCursor (toolArt.moveCursor.get());
    // 36. the EXPRESSION panel's drags: the lane markers first
    if (ends (dragLaneMarkers (p)) || ends (dragExpressionPanel (p)))
        return;
    // 37. the canvas drags, in this order
    if (rightPressState.noteMenu.active && p.roundedDistance > 4)
        rightPressState.noteMenu = {};
    if (ends (dragRightDeletePoint (p)))
        return;
    if (ends (dragGhostStroke (p)))
        return;
    if (secondary (RollSecondaryDrag::playbackCursorAndRange))
        return;
    if (ends (dragResizeStart (p)))
        return;
    if (secondary (RollSecondaryDrag::loopMarkersAndClips))
        return;
    if (ends (dragEraseStroke (p)))
        return;
    if (secondary (RollSecondaryDrag::panAndZoom))
        return;
    if (secondary (RollSecondaryDrag::boxSelection))
        return;
    if (ends (dragSelectionMove (p)))
        return;
    if (ends (dragSelectionBoxScale (p)))
        return;
    if (ends (dragPointBox (p)))
        return;
    if (secondary (RollSecondaryDrag::cameraKeyframes))
        return;
    if (secondary (RollSecondaryDrag::cutLine))
        return;
    if (secondary (RollSecondaryDrag::cameraKeyframeHandles))
        return;
    if (ends (dragPitchHandleOrSegment (p)))
        return;
    if (ends (dragResize (p)))
        return;
    if (ends (dragNote (p)))
        return;
    ends (dragPitchPoint (p));
}

// ---- shared by the drags ----------------------------------------------------------------------

void PianoRollEditor::autoScrollKeeping (const RollPointer& p, bool horizontalOnly,
                                         std::initializer_list<juce::Point<float>*> anchors)
{
    const float startBefore = viewStartBeat, rowsBefore = scrollRows;
    autoScrollWhileDragging (p.position.x, p.position.y, horizontalOnly);
    const float dx = (viewStartBeat - startBefore) * getPixelsPerBeat();
    const float dy = (scrollRows - rowsBefore) * getRowHeight();
    if (dx == 0.0f && dy == 0.0f)
        return;
    for (auto* a : anchors)
        if (a != nullptr)
            *a -= juce::Point<float> (dx, dy);
}

void PianoRollEditor::bendPreviewTo (double semitones)
{
    if (processor == nullptr)
        return;
    const double v = std::round (getPitchBendUnitsPerSemitone() * semitones) + 8192.0;
    sendRollMidi (juce::MidiMessage::pitchWheel (16, static_cast<int> (std::clamp (std::isfinite (v) ? v : 8192.0, 0.0, 16383.0))));
}

double PianoRollEditor::getDragBendRange() const
{
    return processor != nullptr ? static_cast<double> (std::max (1, processor->getEffectiveBendRange())) : 48.0;
}

double PianoRollEditor::clampDraggedPointValue (int noteNumber, double value)
{
    if (! std::isfinite (value))
        value = 0.0;
    value = std::clamp (value, -static_cast<double> (noteNumber), 127.0 - noteNumber);
    const double range = getDragBendRange();
    const double clamped = std::clamp (value, -range, range);
    statusText = clamped != value ? "Max pitch bend range reached (+/-" + juce::String (static_cast<int> (range)) + "st)"
                                  : juce::String();
    return clamped;
}

} // namespace tq
