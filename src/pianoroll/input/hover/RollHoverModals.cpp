// Hover over the roll's in-canvas modals and the panels that only set a cursor.

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/chrome/RollHintTexts.h"
#include "pianoroll/design/RollColourPicker.h"

namespace tq
{

namespace
{

using C = juce::MouseCursor;

C pointingOr (bool pointing, C::StandardCursorType otherwise = C::NormalCursor)
{
    return pointing ? C (C::PointingHandCursor) : C (otherwise);
}

} // namespace

// Runs before hoverAt clears statusText, so a claim here leaves any older text in place unless the
// branch sets its own, as the record chip does. The order of the tests is their priority.
bool PianoRollEditor::hoverEarlyModals (const RollPointer& p)
{
    const auto mouse = p.position;
    auto& r = hover.regions;

    // The shortcut sheet's scrollbar thumb, grown by 4 pixels.
    if (shortcutOverlayOpen && ! shortcutScrollbar.thumb.isEmpty())
    {
        // The flag follows the thumb in both directions and repaints on a change alone. Off the
        // thumb, the move goes on to the tests below even though the sheet is open.
        const bool on = shortcutScrollbar.thumb.expanded (4.0f).contains (mouse);
        if (on != shortcutScrollbar.hovered)
        {
            shortcutScrollbar.hovered = on;
            repaint();
        }
        if (on)
        {
            setHoverCursor (C::PointingHandCursor);
            return true;
        }
    }

    // The scan confirm modal: the waveform's handles and section, then its controls.
    if (scanConfirmOpen)
    {
        // Claims the mouse across the whole roll, not just over the modal, so nothing later in the
        // chain reacts while it is open.
        setHoverCursor (C (scanConfirmModalCursor (mouse)));
        return true;
    }

    // The MPE record modal, inside its box.
    if (mpeRecordOpen && hoverHits (r.mpeRecordBox, mouse))
    {
        // Inside the box the move is claimed even between buttons. Outside it the function goes
        // on, which keeps the record chip and the rec-arm rows reachable while this modal is open.
        setHoverCursor (pointingOr (hoverFirstHit (r.mpeRecordButtons, mouse) >= 0));
        repaint();
        return true;
    }

    // The record chip, and the rows of the open rec-arm panel.
    const bool onChip = hoverHits (r.recordChip, mouse);
    // The rows count while the panel is open; rectangles kept from an earlier drawing must not
    // claim the mouse.
    const bool onRows = recArmOpen && hoverFirstHit (r.recArmRows, mouse) >= 0;
    if (onChip || onRows)
    {
        setHoverCursor (C::PointingHandCursor);
        // The chip wins where it overlaps a row.
        statusText = onChip ? hints::recordChip : hints::recArmPanel;
        repaint();
        return true;
    }
    return false;
}

// hoverAt calls groups 0 and 1 at different steps, so the quick-action bar is tested between them.
// Any other value runs the last group. Within a group, the first open modal decides.
bool PianoRollEditor::hoverModalGroup (const RollPointer& p, int group)
{
    const auto mouse = p.position;
    auto& r = hover.regions;
    const auto onAny = [mouse] (const std::vector<juce::Rectangle<float>>& v) { return hoverFirstHit (v, mouse) >= 0; };

    if (group == 0)
    {
        // Every open modal of this group claims the move wherever the pointer is, so controls
        // beneath it get no hover.
        if (tuningSnapOpen)
        {
            setHoverCursor (pointingOr (onAny (r.tuningSnapControls)));
            repaint (r.tuningSnapBox.expanded (4.0f).getSmallestIntegerContainer());
            return true;
        }
        if (mpeDefaultsOpen || stretchBpmOpen)
        {
            setHoverCursor (C::NormalCursor);
            return true;
        }
        if (designModalOpen)
        {
            // An armed eyedropper shows the crosshair everywhere, even over the modal's own
            // controls.
            setHoverCursor (r.designEyedropperArmed ? C (C::CrosshairCursor) : pointingOr (onAny (r.designControls)));
            return true;
        }
        return false;
    }

    if (group == 1)
    {
        // With another export tab showing, the move is not claimed here and goes on to the
        // Playback settings test.
        if (exportModalOpen && exportModalTab == kExportTabMidi)
        {
            const int cursor = exportModalCursorAt (mouse);
            const bool onHandle = cursor == kExportCursorDrag;
            // The flag outlives the move, so leaving the handle causes one more repaint that
            // removes the highlight.
            if (onHandle != hover.exportDragHandleHover)
            {
                hover.exportDragHandleHover = onHandle;
                repaint();
            }
            // Outside the modal the cursor keeps its last shape, yet the move is still claimed
            // below.
            if (getExportModalBounds().toFloat().contains (mouse))
                setHoverCursor (onHandle ? C (C::DraggingHandCursor) : pointingOr (cursor == kExportCursorPointing));
            return true;
        }
        if (playbackSettingsOpen)
        {
            setHoverCursor (pointingOr (onAny (r.playbackControls)));
            repaint (r.playbackSettingsBox.expanded (4.0f).getSmallestIntegerContainer());
            return true;
        }
        if (linkSwap.open)
        {
            setHoverCursor (pointingOr (hoverHits (linkSwap.confirmRect, mouse) || hoverHits (linkSwap.cancelRect, mouse)));
            return true;
        }
        return false;
    }

    // group 2: help overlay, Preferences, colour picker, Camera, Link panel
    const auto helpBox = r.helpOverlay.isEmpty() ? helpStripRect : r.helpOverlay;
    // Help claims the mouse inside its box alone, so an open Preferences or colour picker still
    // gets moves elsewhere. The strip's rectangle stands in while the overlay region is empty.
    if (helpStripOpen && hoverHits (helpBox, mouse))
    {
        // 1 and 2 are the two header buttons, 0 is neither.
        const int button = hoverHits (r.helpHeaderButtons[0], mouse) ? 1 : (hoverHits (r.helpHeaderButtons[1], mouse) ? 2 : 0);
        if (button != hover.hoveredHelpButton)
        {
            hover.hoveredHelpButton = button;
            repaint (helpBox.getSmallestIntegerContainer());
        }
        const auto& h = bandPress.helpStrip;
        bool onControl = button != 0 || onAny (r.helpControls) || onAny (h.tabRects);
        for (const auto* b : { &h.docsRect, &h.shortcutsRect, &h.closeRect, &h.showOnStartupRect, &h.themeRect, &h.trackpadRect,
                               &h.rendererRect, &h.laggyRect })
            onControl = onControl || hoverHits (*b, mouse);
        for (const auto& b : h.scaleRects)
            onControl = onControl || hoverHits (b, mouse);
        setHoverCursor (pointingOr (onControl));
        return true;
    }
    if (preferencesOpen)
    {
        // A negative index means no slider is held; the upper check guards against a list that has
        // become shorter since the press.
        const int held = r.heldPreferencesSlider;
        if (held >= 0 && held < static_cast<int> (r.preferencesSliders.size()))
        {
            const auto& slider = r.preferencesSliders[static_cast<size_t> (held)];
            // The width test prevents a division by zero. A slider at x 100 with width 200 and the
            // mouse at 150 gives 0.25; the fraction is passed on without clamping, so 320 gives
            // 1.1.
            if (slider.getWidth() > 0.0f)
                setInputSpeedFromSlider (held, (mouse.x - slider.getX()) / slider.getWidth());
        }
        setHoverCursor (pointingOr (onAny (r.preferencesControls) || onAny (r.preferencesSliders)));
        repaint();
        return true;
    }
    if (colourPickerOpen)
    {
        const bool inside = hoverHits (r.colourPickerBox, mouse);
        const bool onMinMax = colourPickerFeature != nullptr && colourPickerFeature->hitTestScanMinMaxBox (mouse) >= 0;
        // Outside its box the picker still claims the mouse. The up-down cursor shows there while
        // a pitch is being picked or the pointer is on a scan min/max box.
        if (inside || (! r.colourPickerPickingPitch && ! onMinMax))
        {
            const auto& boxes = hits.colourPicker;
            bool onControl = false;
            for (const auto& b : boxes.fixed)
                onControl = onControl || hoverHits (b, mouse);
            // Content controls count inside the visible area alone, so one that extends past it
            // cannot be hit there.
            if (hoverHits (boxes.visibleContent, mouse))
                for (const auto& b : boxes.content)
                    onControl = onControl || hoverHits (b, mouse);
            // The moving flag comes first, so a drag keeps its cursor even when the pointer
            // outruns the title.
            if (r.colourPickerMoving || hoverHits (r.colourPickerTitle, mouse))
                setHoverCursor (C::DraggingHandCursor);
            else if (hoverHits (r.colourPickerSquare, mouse) || hoverHits (r.colourPickerHue, mouse))
                setHoverCursor (C::CrosshairCursor);
            else
                setHoverCursor (pointingOr (onControl));
        }
        else
        {
            setHoverCursor (C::UpDownResizeCursor);
        }
        repaint();
        return true;
    }
    if (cameraModalOpen)
    {
        setHoverCursor (pointingOr (onAny (r.cameraControls)));
        repaint();
        return true;
    }
    if (linkPanelOpen)
    {
        // Buttons are tested before the instance boxes, so a button lying on a box keeps the
        // pointing hand. A miss on both leaves the move unclaimed.
        if (hoverHits (r.linkHeaderButton, mouse) || onAny (r.linkInstanceButtons))
        {
            setHoverCursor (C::PointingHandCursor);
            return true;
        }
        if (onAny (r.linkInstanceBoxes))
        {
            setHoverCursor (C::DraggingHandCursor);
            return true;
        }
    }
    return false;
}

} // namespace tq
