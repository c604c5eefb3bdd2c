// The hover chain of the roll: the first region that claims the mouse sets the cursor, the
// hint slots and the hover state the drawing reads, and ends the move.

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/chrome/RollHintTexts.h"

namespace tq
{

void PianoRollEditor::setHoverCursor (const juce::MouseCursor& c)
{
    hover.lastCursor = c;
    setMouseCursor (c);
}

void PianoRollEditor::setHandCursor (bool grabbing)
{
    setHoverCursor (grabbing ? juce::MouseCursor (juce::MouseCursor::DraggingHandCursor) : toolArt.handCursor.get());
    const auto mouse = clock->pointerPosition (*this);
    hover.cursorPinPos = { juce::roundToInt (mouse.x), juce::roundToInt (mouse.y) };
    hover.cursorPinnedUntil = juce::jmax<juce::uint32> (1, clock->millisecondCounter() + 450);
    if (! isTimerRunning())
        startTimer (33);
}

bool PianoRollEditor::isOverPlayheadHandle (float x, float y) const
{
    const float cx = static_cast<float> (keyboardWidth)
                     + static_cast<float> (getPlayheadBeat() - viewStartBeat) * getPixelsPerBeat();
    if (! (cx >= static_cast<float> (keyboardWidth) && cx <= static_cast<float> (getWidth())))
        return false;
    const float hh = static_cast<float> (headerHeight);
    if (std::abs (x - cx) <= 7.0f && y >= hh - 10.0f && y <= hh + 4.0f)
        return true;
    return std::abs (x - cx) <= 3.0f && y > hh;
}

void PianoRollEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto p = RollPointer::pressed (e, *clock);
    const juce::ScopedValueSetter<const juce::MouseEvent*> during (hoverEvent, &e);
    hoverAt (p);
}

void PianoRollEditor::hoverAt (const RollPointer& p)
{
    const auto mouse = p.position;
    settingsModals.mouse = mouse;
    const float x = mouse.x, y = mouse.y;

    // 0. The timer runs the fades and delays; the cursor tip follows the mouse.
    if (! isTimerRunning())
        startTimer (33);
    if (! modTipPoll.isTimerRunning())
        modTipPoll.startTimer (33);
    getCutToolHint (mouse);
    const bool modalOpen = isOverlayActive();

    // 1. Another modal than MPE record or Set Pitch jumps to the modal hover (step 12).
    const bool toModals = modalOpen && ! mpeRecordOpen && ! setPitchOpen;
    if (! toModals)
    {
        // 2. Free Transform, the Detuned Unison rail and the erase hold key.
        if (transformTools != nullptr && (transformTools->freeTransformHoverHint (p) || transformTools->detuneHover (p)))
            return;
        if (holdEraseHover (x, y))
            return;

        // 3. The hover tip goes when the mouse leaves its control.
        hover.clearedTipTexts.clear();
        if (hoverTip.title.isNotEmpty() && ! hoverTip.anchor.contains (mouse))
        {
            hover.clearedTipTexts = hoverTip.title + "\n" + hoverTip.text + "\n" + hoverTip.extra;
            hover.clearedTipShowAt = hoverTip.showAtMs;
            hoverTip.clear();
            repaint();
        }

        // 4. A hand cursor set by a press holds against moves under 4 pixels.
        if (hover.cursorPinnedUntil != 0)
        {
            const juce::Point<int> at { juce::roundToInt (x), juce::roundToInt (y) };
            if (at.getDistanceFrom (hover.cursorPinPos) < 4)
                return;
            hover.cursorPinnedUntil = 0;
        }

        // 5.-8. The shortcut sheet's thumb, the scan confirm and MPE record modals, the record chip.
        if (hoverEarlyModals (p))
            return;

        // 9. A panel's status text lives only while its region keeps claiming the mouse.
        statusText.clear();

        // 10. Set Pitch modal.
        if (setPitchOpen)
        {
            setHoverCursor (hoverFirstHit (hover.regions.setPitchControls, mouse) >= 0
                                ? juce::MouseCursor::PointingHandCursor
                                : juce::MouseCursor::NormalCursor);
            repaint();
            return;
        }

        // 11. The scan panel with its settings shown.
        if (hoverHits (scanPanelRect, mouse) && ! hover.regions.scanSettingsHidden)
        {
            hoverScanPanel (p);
            return;
        }
        // 11.1 The navigation bar (not under the Design modal).
        if (! designModalOpen && hoverEvent != nullptr && navBarMouseMove (*hoverEvent))
            return;
        // 11.2 The expression panel's toggle.
        if (hoverHits (expressionToggleRect, mouse))
        {
            setHoverCursor (juce::MouseCursor::PointingHandCursor);
            statusText = expressionPanelOpen ? hints::expressionCollapse : hints::expressionExpand;
            repaint();
            return;
        }
        // 11.3 The key column's edge.
        if (hitTestKeyboardEdge (x, y) || chromePress.ruler.keyboardResize)
        {
            setHoverCursor (juce::MouseCursor::LeftRightResizeCursor);
            status.hoverHint = hints::keyColumnEdge;
            return;
        }
        // 11.4 LFO handles, curves and badges.
        if (hoverLfoAndBadges (p))
            return;
    }

    // 12. Tuning Snap, MPE defaults or Stretch BPM, Design.
    if (hoverModalGroup (p, 0))
        return;

    // 13. Quick-action bar, flip buttons, settings gear, toolbar toggle.
    if (hoverQuickBar (p))
        return;

    // 14. Export (MIDI tab), Playback settings, Link synth-swap confirmation.
    if (hoverModalGroup (p, 1))
        return;

    // 15. The control hint is recomputed from here on.
    status.hoverHint.clear();

    // 16. Tool buttons, mode pills and the transport strip.
    if (hoverToolbarStrip (p))
        return;

    // 17. Ruler badges and cue flags, canvas buttons, panels and the remaining modals.
    if (hoverRulerAndPanels (p))
        return;

    // 18. The Stamp ghost and its chord preview follow the mouse.
    if (tool == kToolStamp)
        hoverStampGhost (p);

    // 19. The loop-end flag.
    if (hoverLoopFlag (p))
        return;

    // 20. Repeat-span handle, warp button, ruler sound button, the ruler strip.
    if (hoverRulerButtons (p))
        return;

    // 21. The note area by tool.
    hoverNoteArea (p);
}

void PianoRollEditor::mouseExit (const juce::MouseEvent&)
{
    settingsModals.mouse = { -1.0e6f, -1.0e6f };
    pointActions.eraseStroke.active = false;
    clearHeaderTip();
    if (repeatSpanHoverValue != 0)
    {
        repeatSpanHoverValue = 0;
        repaint();
    }
    if (hoverTip.title.isNotEmpty())
    {
        hoverTip.clear();
        repaint();
    }
    if (tool == kToolPerform && hover.performHoverRow != INT_MIN)
    {
        const float rowTop = noteNumberToY (hover.performHoverRow);
        repaint (juce::Rectangle<float> (static_cast<float> (keyboardWidth), rowTop - 2.0f,
                                         static_cast<float> (getWidth() - keyboardWidth), getRowHeight() + 5.0f)
                     .getSmallestIntegerContainer());
        repaint (hover.performHoverPos.x + 8, hover.performHoverPos.y - 20, 220, 42);
    }
    if (tool == kToolPerform)
    {
        hover.performHoverRow = INT_MIN;
        hover.performHoverPos = { INT_MIN, INT_MIN };
    }
    // The hint and the lit quick button belong to a control the pointer has left (for a window
    // or dialog over the roll, say).
    auto& q = quickBar;
    if (status.hoverHint.isNotEmpty() || statusText.isNotEmpty() || q.hoverIndex >= 0 || q.chevronHover)
    {
        status.hoverHint.clear();
        statusText.clear();
        q.hoverIndex = -1;
        q.hoverAlpha = 0.5f;
        q.chevronHover = false;
        repaint();
    }
}

} // namespace tq
