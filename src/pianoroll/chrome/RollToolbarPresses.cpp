// Presses on the side buttons, the toolbar band (Space target, AUTO / TRIGGER / OFF, the
// settings, tuning, groove, snapping, scale and grid buttons) and the tool strip.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{

// Edges included, as the tool buttons are tested.
bool holdsInclusive (const juce::Rectangle<float>& r, juce::Point<float> p)
{
    // Rectangle::contains leaves out the right and bottom edges, hence the explicit tests. The
    // isEmpty test comes first because an unset rectangle would otherwise match the point 0, 0.
    return ! r.isEmpty() && p.x >= r.getX() && p.x <= r.getRight() && p.y >= r.getY() && p.y <= r.getBottom();
}

// A panel or modal opens only where something draws it.
bool drawn (const RollPaintSlots& slots, PaintSlot slot) { return static_cast<bool> (slots[slot]); }

// Screen position of the button's lower left corner, where its menu opens.
juce::Point<int> belowLeftOf (const juce::Component& c, const juce::Rectangle<float>& button)
{
    return c.localPointToGlobal (juce::Point<float> (button.getX(), button.getBottom())).roundToInt();
}
} // namespace

// Returns true when the press is used up. The order matters: the help and states buttons come
// before the open states panel, and the panel before the link button, so a panel lying over that
// button gets the press. With the help strip open, all of them are passed over.
bool PianoRollEditor::pressSideButtons (const RollPointer& p)
{
    if (helpStripOpen)
        return false;
    const auto& c = canvas;
    if (pressIn (c.helpButtonRect, p))
    {
        // The press is used up even when no painter is set and the strip stays closed.
        helpStripOpen = drawn (paintSlots, PaintSlot::helpStrip);
        repaint();
        return true;
    }
    if (pressIn (c.statesButtonRect, p))
    {
        const bool open = ! statesPanelOpen && drawn (paintSlots, PaintSlot::statesPanel);
        // An open scan section is dealt with before the panel opens: the hook handles it if there
        // is one, otherwise the section is simply closed. The panel opens in both cases.
        if (open && scanSectionOpen)
        {
            if (commandHooks.confirmScanSection)
                commandHooks.confirmScanSection (p.position);
            else
                scanSectionOpen = false;
        }
        statesPanelOpen = open;
        repaint();
        return true;
    }
    // The panel's own press decides; until it exists the open panel keeps presses from the canvas.
    if (statesPanelOpen
        && (commandHooks.statesPanelMouseDown ? commandHooks.statesPanelMouseDown (p.position)
                                              : pressIn (statesPanelRect, p)))
    {
        repaint();
        return true;
    }
    if (pressIn (c.linkButtonRect, p))
    {
        linkPanelOpen = ! linkPanelOpen && drawn (paintSlots, PaintSlot::linkPanel);
        repaint();
        return true;
    }
    return false;
}

// Takes every press inside the band except those on the tool strip, so a press on bare toolbar
// also returns true and does not reach later handlers.
bool PianoRollEditor::pressToolbarBand (const RollPointer& p)
{
    const auto at = p.position;
    if (at.y < 0.0f || at.y >= static_cast<float> (toolbarH))
        return false;
    // The tool strip at its widest; its buttons are tested later in the chain.
    const float s = uiScale();
    const float w = static_cast<float> (getWidth());
    const float stripTop = (static_cast<float> (toolbarH) - 24.0f * s) / 2.0f;
    // Seven buttons of 36 with six gaps of 5, ending 6 from the right edge. At scale 1 in a roll
    // 1000 wide that is 282 pixels, from 712 to 994.
    if (holdsInclusive ({ w - 6.0f - 7.0f * 36.0f * s - 6.0f * 5.0f, stripTop, 7.0f * 36.0f * s + 6.0f * 5.0f, 24.0f * s }, at))
        return false;

    const auto& t = transportRects;
    // Sets the mode in the editor and, if there is a processor, copies it there. Choosing a mode
    // also switches the output on, which is how OFF is left again.
    const auto setMode = [this] (bool trigger)
    {
        playbackMode = trigger ? 1 : 0;
        if (processor != nullptr)
        {
            processor->triggerEnabled.exchange (trigger);
            processor->block.playbackMode.exchange (playbackMode);
            processor->outputEnabled.exchange (true);
        }
    };
    if (pressIn (t.spaceTarget, p))
        spaceBarDAW = ! spaceBarDAW;
    else if (pressIn (t.autoMode, p))
        setMode (false);
    else if (pressIn (t.triggerMode, p))
        setMode (true);
    else if (pressIn (t.offMode, p))
    {
        // The playback mode is kept, so the gear still opens the settings of the mode chosen last.
        if (processor != nullptr)
            processor->outputEnabled.exchange (false);
    }
    else if (pressIn (t.playbackGear, p))
    {
        // Mode 1 is TRIGGER and has its own dialog; for other modes the hook is called and the
        // shared repaint below is skipped.
        if (playbackMode != 1)
        {
            callHook (commandHooks.openPlaybackSettings);
            return true;
        }
        showMidiTriggerDialog();
    }
    else if (pressIn (t.tuning, p))
        tuningSnapOpen = drawn (paintSlots, PaintSlot::tuningSnapModal);
    else if (pressIn (t.groove, p))
        callHook (commandHooks.showGrooveDialog);
    else if (pressIn (t.snap, p) || pressIn (t.gridSettings, p))
    {
        // Both buttons share this branch. The flag is captured by value, so the callback still
        // knows which menu it belongs to after this method has returned.
        const bool snap = pressIn (t.snap, p);
        showRollPopupMenuAtScreen (*this, snap ? getSnappingMenuItems() : getGridSettingsMenuItems(),
                                   belowLeftOf (*this, snap ? t.snap : t.gridSettings),
                                   [snap] (PianoRollEditor& roll, int result)
                                   {
                                       if (snap)
                                           roll.handleSnappingMenuResult (result);
                                       else
                                           roll.handleGridSettingsChoice (result);
                                   });
        // Nothing has changed yet, so no repaint is needed; the result handler repaints after a
        // choice.
        return true;
    }
    else if (pressIn (t.scale, p))
        callHook (commandHooks.showScaleHighlightDialog);
    else if (pressIn (canvas.helpButtonRect, p))
        helpStripOpen = ! helpStripOpen && drawn (paintSlots, PaintSlot::helpStrip);
    repaint();
    return true;
}

// The ids 1 and 2 are the results handleSnappingMenuResult tests, so both methods must change
// together. Each label carries the present state, as in "Time Snapping  (On)".
RollMenuItems PianoRollEditor::getSnappingMenuItems() const
{
    const auto onOff = [] (bool on) { return juce::String (on ? "  (On)" : "  (Off)"); };
    return { { 1, "Time Snapping" + onOff (timeSnapping) }, { 2, "Pitch Snapping" + onOff (pitchSnapping) } };
}

void PianoRollEditor::handleSnappingMenuResult (int result)
{
    // Results other than 1 and 2, such as 0, change nothing and skip the repaint.
    if (result == 1)
        timeSnapping = ! timeSnapping;
    else if (result == 2)
        pitchSnapping = ! pitchSnapping;
    else
        return;
    repaint();
}

// The button's index becomes the tool number, which other code compares with constants such as
// kToolPencil, so the layout must list the buttons in that order. The first button that holds the
// point wins, and a press in a gap returns false.
bool PianoRollEditor::pressToolStrip (const RollPointer& p)
{
    const auto layout = getPlaybackBarLayout();
    for (int i = 0; i < layout.toolButtonCount; ++i)
    {
        if (! holdsInclusive (layout.getButton (i), p.position))
            continue;
        tool = i;
        setMouseCursor (getToolCursor (i));
        repaint();
        return true;
    }
    return false;
}

} // namespace tq
