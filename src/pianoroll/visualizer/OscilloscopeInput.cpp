// The Visualizer's mouse: its menus, the header buttons, the Wave pills, the colour picker,
// moving and resizing, and the locked window that hands clicks to the roll.

#include "pianoroll/visualizer/Oscilloscope.h"
#include "ui/WindowMenuOptions.h"

#include "app/AppSettings.h"

namespace tq
{

namespace
{
// An empty rectangle marks a control that is not shown, and growing it would create a live spot:
// one at (0, 0) grown by 6 would catch clicks in a 12 by 12 square.
juce::Rectangle<float> grownBy (juce::Rectangle<float> r, float by) { return r.isEmpty() ? r : r.expanded (by); }

void showMenu (const std::function<void (const RollMenuItems&, std::function<void (int)>)>& presenter, const RollMenuItems& items,
               juce::PopupMenu::Options options, std::function<void (int)> answer)
{
    if (presenter)
        presenter (items, std::move (answer));
    else
        showWindowMenu (buildRollPopupMenu (items), options, std::move (answer));
}
} // namespace

// Returns true whenever the window is locked, even without a parent, so callers stop there and the
// window itself does not react. Kind 0 is press, 1 is drag, anything else release; the event is
// converted to the parent's coordinates first.
bool Oscilloscope::passToRoll (const juce::MouseEvent& e, int kind)
{
    if (! locked)
        return false;
    if (auto* parent = getParentComponent())
    {
        const auto relative = e.getEventRelativeTo (parent);
        if (kind == 0)
            parent->mouseDown (relative);
        else if (kind == 1)
            parent->mouseDrag (relative);
        else
            parent->mouseUp (relative);
    }
    return true;
}

// The order of the tests sets priority: the first match takes the press and returns, and whatever
// matches nothing starts a move.
void Oscilloscope::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const float s = scale();
    // Comes before the lock test, since a locked window could not otherwise be unlocked from its
    // own menu.
    if (e.mods.isPopupMenu())
    {
        // The menu may answer after the window has been deleted; the safe pointer is then null and
        // the answer is dropped.
        juce::Component::SafePointer<Oscilloscope> safe (this);
        showMenu (menuPresenter, getContextMenuItems(), windowMenuOptions (*this, { e.getScreenX(), e.getScreenY(), 1, 1 }),
                  [safe] (int id)
                  {
                      if (safe != nullptr)
                          safe->handleContextMenuResult (id);
                  });
        return;
    }
    if (passToRoll (e, 0))
        return;

    const auto startMove = [this, &e]
    {
        drag = Drag::move;
        grabPoint = e.getPosition();
    };
    const auto startResize = [this, &e]
    {
        drag = Drag::resize;
        // Measured on screen, because local coordinates shift if constrainToParent moves the
        // window during the drag.
        resizeStartMouse = e.getScreenPosition().toFloat();
        resizeStartBounds = getBounds();
    };

    // With controls hidden only the background button, the grip and the body respond. In the Chord
    // view a plain drag on the body orbits the figure, while Shift or a press on the move handle
    // moves the window.
    if (controlsHidden)
    {
        if (hits.backgroundToggle.contains (p))
            setBackgroundHidden (false);
        else if (grownBy (gripArea(), 4.0f * s).contains (p))
            startResize();
        else if (! (viewMode == chord && ! e.mods.isShiftDown() && ! hits.moveHandle.expanded (3.0f).contains (p) && startOrbit (e)))
            startMove();
        return;
    }

    if (pickerOpen)
    {
        const auto panel = getColourPickerBounds();
        if (hits.pickerSquare.contains (p))
        {
            drag = Drag::pickerSquare;
            setColourFromPicker (p, false);
            return;
        }
        if (hits.pickerHueBar.contains (p))
        {
            drag = Drag::pickerHue;
            setColourFromPicker (p, true);
            return;
        }
        if (hits.pickerByVolume.contains (p))
        {
            colourByVolume = ! colourByVolume;
            repaint();
            return;
        }
        if (hits.pickerReset.contains (p))
        {
            // The picker's hue, saturation and brightness are kept; only the flag is cleared,
            // which returns the plain trace to the theme's accent colour.
            hasCustomColour = false;
            pickerOpen = false;
            repaint();
            return;
        }
        // Closes the picker without returning, so the same press still reaches the control beneath
        // it. The swatch is left out because its own toggle further down would reopen a picker
        // closed here.
        if (! panel.contains (p) && ! hits.swatch.contains (p))
        {
            pickerOpen = false;
            repaint();
        }
    }

    if (hits.backgroundToggle.contains (p))
    {
        setBackgroundHidden (true);
        return;
    }
    if (hits.closeButton.contains (p))
    {
        if (onClose)
            onClose();
        return;
    }
    if (viewMode == groove)
    {
        if (hits.sustainToggle.contains (p))
        {
            sustain = ! sustain;
            // Dots held by sustain are released at the moment it is switched off.
            if (! sustain)
                releaseHeldDots (grooveState, clock->highResolutionMs());
            repaint();
            return;
        }
        if (grownBy (hits.fadeSlider, 6.0f * s).contains (p))
        {
            drag = Drag::fade;
            fadeSeconds = fadeSecondsAt (p.x, hits.fadeSlider.getX(), hits.fadeSlider.getWidth());
            repaint();
            return;
        }
    }
    if (viewMode == chord)
    {
        if (grownBy (hits.syncButton, 2.0f * s).contains (p))
        {
            spinSync = ! spinSync;
            if (spinSync)
            {
                // Reset before the phase is read, so that the offset is taken from the restarted
                // clock.
                syncedSpin.syncLastMs = 0.0;
                // Chosen so the figure does not jump: at yaw 1.0 with phase 0.3 the offset is 0.7,
                // and phase plus offset gives 1.0 again.
                syncYawOffset = orbitYaw - getSyncPhase();
            }
            repaint();
            return;
        }
        if (grownBy (hits.spinSlider, 6.0f * s).contains (p))
        {
            drag = Drag::spin;
            setSpinFromX (p.x);
            return;
        }
    }
    if (hits.viewButton.contains (p))
    {
        juce::Component::SafePointer<Oscilloscope> safe (this);
        const auto area = localAreaToGlobal (hits.viewButton.toNearestInt());
        showMenu (menuPresenter, getViewMenuItems(), windowMenuOptions (*this, area),
                  [safe] (int id)
                  {
                      if (safe != nullptr)
                          safe->handleViewMenuResult (id);
                  });
        return;
    }
    if (hits.learn.contains (p))
    {
        // This only arms or cancels learning; tick picks up the note. Cancelling leaves the lock
        // in MIDI mode.
        if (learning)
            learning = false;
        else
        {
            lockMode = WaveLock::midi;
            learning = true;
        }
        repaint();
        return;
    }
    if (hits.swatch.contains (p))
    {
        pickerOpen = ! pickerOpen;
        // Loads the current custom colour into the picker, so its first drag starts from that
        // colour and not from older values.
        if (pickerOpen && hasCustomColour)
            customColour.getHSB (pickerHue, pickerSaturation, pickerBrightness);
        repaint();
        return;
    }
    if (viewMode == xy)
        for (int i = 0; i < 3; ++i)
            if (const auto r = hits.xySliders[static_cast<size_t> (i)]; r.contains (p))
            {
                drag = Drag::xySlider;
                activeXYSlider = i;
                setXYSlider (i, (p.x - r.getX()) / std::max (1.0f, r.getWidth()));
                return;
            }
    // Placed after the spin and sync controls, so a press on those does not turn the figure.
    if (viewMode == chord && hits.viewArea.contains (p) && startOrbit (e))
        return;
    if (viewMode == wave)
        for (int i = 0; i < 4; ++i)
            if (hits.lockPills[static_cast<size_t> (i)].contains (p))
            {
                // The pill's index is cast straight to the enum, so the pills must be stored in
                // the order of WaveLock's values.
                lockMode = static_cast<WaveLock> (i);
                repaint();
                return;
            }
    // No view test is needed here: pills that are not shown are empty rectangles, and those
    // contain no point.
    if (lockMode == WaveLock::snap)
        for (int i = 0; i < 5; ++i)
            if (hits.snapPills[static_cast<size_t> (i)].contains (p))
            {
                snapDivision = i;
                repaint();
                return;
            }
    if (lockMode == WaveLock::follow && (hits.lowPill.contains (p) || hits.highPill.contains (p)))
    {
        followHighest = hits.highPill.contains (p);
        repaint();
        return;
    }
    if (grownBy (gripArea(), 4.0f * s).contains (p))
    {
        startResize();
        return;
    }
    startMove();
}

void Oscilloscope::mouseDrag (const juce::MouseEvent& e)
{
    if (passToRoll (e, 1))
        return;
    const float s = scale();
    switch (drag)
    {
        case Drag::spin: setSpinFromX (e.position.x); break;
        case Drag::fade:
            fadeSeconds = fadeSecondsAt (e.position.x, hits.fadeSlider.getX(), hits.fadeSlider.getWidth());
            repaint();
            break;
        case Drag::xySlider:
            // The index is -1 when no slider is held and must not reach the array.
            if (activeXYSlider >= 0)
            {
                const auto r = hits.xySliders[static_cast<size_t> (activeXYSlider)];
                setXYSlider (activeXYSlider, (e.position.x - r.getX()) / std::max (1.0f, r.getWidth()));
            }
            break;
        case Drag::orbit:
            // Worked out from the values saved at the press, not step by step, so rounding does
            // not build up. Dragging 100 pixels right adds 0.8 radians.
            orbitYaw = orbitStartYaw + (e.position.x - orbitPress.x) * 0.008f;
            // Moves the offset along with the drag, so the synced spin carries on from the dragged
            // angle after release.
            if (spinSync)
                syncYawOffset = orbitYaw - getSyncPhase();
            orbitPitch = orbitPitchAfterDrag (orbitStartPitch, e.position.y - orbitPress.y);
            repaint();
            break;
        case Drag::pickerSquare:
            if (pickerOpen)
                setColourFromPicker (e.position, false);
            break;
        case Drag::pickerHue:
            if (pickerOpen)
                setColourFromPicker (e.position, true);
            break;
        case Drag::resize:
        {
            const auto travel = e.getScreenPosition().toFloat() - resizeStartMouse;
            // Size is the starting size plus total travel, held to a scaled minimum. At scale 1, a
            // 300 wide window dragged 150 left stops at 200, and growth resumes only once the
            // pointer is back past that point.
            const int w = std::max (static_cast<int> (200.0f * s), resizeStartBounds.getWidth() + juce::roundToInt (travel.x));
            const int h = std::max (static_cast<int> (120.0f * s), resizeStartBounds.getHeight() + juce::roundToInt (travel.y));
            setBounds (constrainToParent (getBounds().withSize (w, h)));
            break;
        }
        case Drag::move:
            // Both points are local to a window that moves with the pointer, so the difference is
            // just the step still missing and is added to the current bounds. Grabbed at x 10 with
            // the pointer now at 15, it shifts by 5.
            setBounds (constrainToParent (getBounds() + (e.getPosition() - grabPoint)));
            break;
        case Drag::none: break;
    }
}

void Oscilloscope::mouseUp (const juce::MouseEvent& e)
{
    if (passToRoll (e, 2))
        return;
    // Ends the drag whatever its kind, which also lets tickChord turn the figure again after an
    // orbit.
    drag = Drag::none;
    activeXYSlider = -1;
}

// Saves the angles and press point that mouseDrag measures from. Returning false leaves drag
// untouched, so the caller can start something else.
bool Oscilloscope::startOrbit (const juce::MouseEvent& e)
{
    if (viewMode != chord)
        return false;
    drag = Drag::orbit;
    orbitPress = e.position;
    orbitStartPitch = orbitPitch;
    orbitStartYaw = orbitYaw;
    return true;
}

void Oscilloscope::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (locked || viewMode != chord || ! hits.viewArea.contains (e.position))
        return;
    // Back to the angles the fields start with.
    orbitPitch = 0.35f;
    orbitYaw = 0.0f;
    repaint();
}

void Oscilloscope::mouseMove (const juce::MouseEvent& e)
{
    const float s = scale();
    // Uses the same enlarged grip as mouseDown, so the cursor shows exactly where a resize would
    // begin.
    if (grownBy (gripArea(), 4.0f * s).contains (e.position))
        setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
    else if (controlsHidden && ! locked && hits.moveHandle.contains (e.position))
        setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
    // Refreshes hover drawing at once, without waiting for the next tick.
    repaint();
}

} // namespace tq
