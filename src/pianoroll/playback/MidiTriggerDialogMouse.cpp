// The trigger dialog's mouse: presses tested against the last paint's hit areas in a fixed
// order, the header drag, the rest-point drag, double-clicks and the two scroll wheels.

#include "pianoroll/playback/MidiTriggerDialog.h"

#include "app/UiStyle.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
namespace tq
{

namespace
{
// Rejects an empty area before growing it. Expanding a blank rectangle by 4 would otherwise give
// an 8 by 8 pixel target around the origin. grow is in pixels and is not scaled by the UI factor.
bool holds (juce::Rectangle<float> area, juce::Point<float> p, float grow = 0.0f)
{
    return ! area.isEmpty() && area.expanded (grow).contains (p);
}
} // namespace

// The first matching area takes the press, so the test order settles overlaps. The right button
// changes the outcome only inside the cue rows.
void MidiTriggerDialog::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const float s = getUiScaleFactor();
    const bool right = e.mods.isRightButtonDown();

    // Close and pop-out lie at units 10 to 34, inside the 38-unit drag strip, so they must be
    // tested before it or a press on them would start a drag.
    if (holds (hits.close, p))
    {
        if (onClose)
            onClose();
        return;
    }
    if (holds (hits.popOut, p))
    {
        if (onPopOutToggle)
            onPopOutToggle();
        return;
    }
    // Applies only while docked. When popped out, a press up here falls through to the tests
    // below.
    if (! poppedOut && p.y < 38.0f * s)
    {
        dragging = true;
        dragger.startDraggingComponent (this, e);
        return;
    }
    if (holds (hits.loopSwitch, p))
    {
        triggerLoopWhileHeld = ! triggerLoopWhileHeld;
        handBack();
        return;
    }
    if (holds (hits.tieSwitch, p))
    {
        triggerTieAtLoop = ! triggerTieAtLoop;
        handBack();
        return;
    }
    if (holds (hits.monoPoly, p) && processor != nullptr)
    {
        // 1 stands for POLY and 0 for MONO. The centre line is the same split at which paintHeader
        // draws the two halves.
        processor->block.triggerPolyMode.store (p.x > hits.monoPoly.getCentreX() ? 1 : 0);
        handBack();
        return;
    }
    if (holds (hits.modHeader, p))
    {
        if (processor != nullptr)
            processor->modMatrixOpen = ! processor->modMatrixOpen;
        updateSize();
        repaint();
        return;
    }
    if (isModMatrixOpen())
    {
        if (holds (hits.addRoute, p))
        {
            addRoute();  // inert at 16 routes
            return;
        }
        // The band is checked first because a half-scrolled route stores areas that reach past the
        // visible strip. Returning on the first hit also ends the walk before it can use areas
        // left over from a list that removeRoute has just changed.
        if (holds (hits.routeBand, p))
            for (size_t i = 0; i < hits.routes.size(); ++i)
                if (pressRoute (static_cast<int> (i), hits.routes[i], p, e.mods.isShiftDown()))
                    return;
    }
    // paintCueRow stores areas even for rows scrolled out of view, so without this test a hidden
    // row could take a press.
    if (! hits.listViewport.contains (p))
        return;
    if (holds (hits.addTrigger, p))
    {
        addTrigger();
        return;
    }
    // Both sizes bound the loop because the areas date from the last paint and the cue list may
    // have changed length since.
    for (size_t i = 0; i < hits.rows.size() && i < cues.size(); ++i)
        if (pressCueRow (static_cast<int> (i), hits.rows[i], p, right))
            return;
}

// Returns true when a control took the press, which tells mouseDown to stop looking.
bool MidiTriggerDialog::pressRoute (int route, const TriggerRouteHits& h, juce::Point<float> p, bool shift)
{
    if (holds (h.remove, p))
        removeRoute (route);
    else if (holds (h.source, p))
        showRouteSourceMenu (route);
    else if (holds (h.target, p))
        showTargetMenu (route);
    else if (holds (h.curve, p))
        openRouteCurveEditor (route);
    else if (holds (h.mode, p))
    {
        (*routes())[static_cast<size_t> (route)].override = p.x < h.mode.getCentreX();
        handBack();
    }
    else if (holds (h.rest, p))
        setRestPoint (route, p.x, shift);
    else
        return false;
    return true;
}

// The row's own area surrounds the other controls, so it is tested last and catches what they
// leave over. Such a press toggles the selection, with -1 meaning no row.
bool MidiTriggerDialog::pressCueRow (int row, const TriggerRowHits& h, juce::Point<float> p, bool right)
{
    auto& cue = cues[static_cast<size_t> (row)];
    if (holds (h.mute, p, 4.0f))
    {
        cue.enabled = ! cue.enabled;
        handBack();
    }
    else if (holds (h.note, p))
    {
        if (right)
        {
            // A second right press on the row being learned passes -1, which ends the learning.
            setLearnRow (learnCueIndex == row ? -1 : row);
            handBack();
        }
        else
            showLearnMenu (row);
    }
    else if (holds (h.start, p))
        showStartPrompt (row);
    else if (holds (h.end, p))
        showEndMenu (row);
    else if (holds (h.loopBack, p))
        showLoopBackMenu (row);
    else if (holds (h.sync, p))
    {
        if (right)
            showSyncMenu (row);
        else
        {
            // Steps through the eight entries of kSyncNames and wraps, so 7 goes back to 0.
            cue.sync = (cue.sync + 1) % 8;
            handBack();
        }
    }
    else if (holds (h.oct, p, 4.0f))
    {
        cue.allOctaves = ! cue.allOctaves;
        handBack();
    }
    else if (holds (h.learn, p))
        showLearnMenu (row);
    else if (holds (h.remove, p, 4.0f))
        deleteTrigger (row);
    else if (holds (h.row, p, 3.0f))
    {
        selectedRow = selectedRow == row ? -1 : row;
        handBack();
    }
    else
        return false;
    return true;
}

void MidiTriggerDialog::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
    {
        dragger.dragComponent (this, e, &keepInParent);
        if (auto* parent = getParentComponent())
            parent->repaint();
        return;
    }
    if (restDragRoute >= 0)
        setRestPoint (restDragRoute, e.position.x, e.mods.isShiftDown());
}

void MidiTriggerDialog::mouseUp (const juce::MouseEvent& e)
{
    // Both drag states are cleared whichever one was running, so a later drag cannot carry on with
    // an old target.
    dragging = false;
    restDragRoute = -1;
    updateCursor (e.position);
}

void MidiTriggerDialog::mouseMove (const juce::MouseEvent& e)
{
    updateCursor (e.position);
}

void MidiTriggerDialog::updateCursor (juce::Point<float> p)
{
    bool hand = holds (hits.close, p) || holds (hits.loopSwitch, p) || holds (hits.tieSwitch, p) || holds (hits.monoPoly, p);
    if (hits.listViewport.contains (p))
    {
        hand = hand || holds (hits.addTrigger, p);
        for (const auto& r : hits.rows)
            hand = hand || holds (r.row, p);
    }
    setMouseCursor (hand ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void MidiTriggerDialog::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (hits.listViewport.contains (e.position))
        for (size_t i = 0; i < hits.rows.size() && i < cues.size(); ++i)
            if (holds (hits.rows[i].name, e.position))
            {
                showRenamePrompt (static_cast<int> (i));
                return;
            }
    if (selectedRow >= 0)
    {
        selectedRow = -1;
        handBack();
    }
}

void MidiTriggerDialog::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const float s = getUiScaleFactor();
    if (hits.listViewport.contains (e.position))
    {
        // Only the lower limit is applied here. The upper one depends on the content height and is
        // applied by paintCueRows on the repaint. At scale 1, a deltaY of 0.5 scrolls by 40
        // pixels.
        listScroll = std::max (0.0f, listScroll - wheel.deltaY * 80.0f * s);
        repaint();
        return;
    }
    // The same separator height that paintModMatrix calls Y, turned back into pixels. The two
    // formulas must stay equal or the wheel would react in the wrong zone.
    const float lineY = (static_cast<float> (getHeight()) / s - modMatrixHeight() - 20.0f) * s;
    const auto* list = routes();
    if (list == nullptr || ! isModMatrixOpen() || e.position.y <= lineY)
        return;
    const float content = 34.0f * static_cast<float> (list->size()) * s;
    // Routes are 34 units high in a 130-unit window: three take 102 and do not scroll, four take
    // 136 and can scroll by 6 units.
    if (content > 130.0f * s)
    {
        routeScroll = std::clamp (routeScroll - wheel.deltaY * 60.0f * s, 0.0f, content - 130.0f * s);
        repaint();
    }
}

} // namespace tq
