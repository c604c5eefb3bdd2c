// Hover of the toolbar strip, the quick-action bar, the ruler and the panels around the grid.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/ToolRegistry.h"
#include "pianoroll/chrome/RollHintTexts.h"
#include "pianoroll/chrome/RollQuickBar.h"
#include "pianoroll/tools/RollToolStrip.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{

using C = juce::MouseCursor;

// Counts the right and bottom edges as inside, unlike juce::Rectangle::contains, which leaves them
// out: a button from x = 10 to 40 is hit at exactly 40. Where two buttons share an edge both
// match, and the caller's loop takes the first.
bool holdsInclusive (const juce::Rectangle<float>& r, juce::Point<float> p)
{
    // The width test keeps a default rectangle, which is all zeros, from being hit by a mouse at
    // exactly (0, 0).
    return r.getWidth() > 0.0f && p.x >= r.getX() && p.x <= r.getRight() && p.y >= r.getY() && p.y <= r.getBottom();
}

// Joins the registry's key prefix for the action with the fixed text, so the hint shows the key
// now assigned. The action is a registry id, not the button's position in the strip.
juce::String keyed (int action, const char* rest)
{
    return getToolRegistry().keyPrefix (action) + rest;
}

} // namespace

// Handles the quick-action bar in order of precedence: action buttons, flip buttons, settings
// gear, then the chevron. True means the hover is taken and the cursor set; false lets the chain
// go on. The gear and the flip buttons each keep an open flag, a closing flag and a start time in
// quickBar, so their short grace period carries over from one call to the next.
bool PianoRollEditor::hoverQuickBar (const RollPointer& p)
{
    const auto mouse = p.position;
    auto& q = quickBar;
    // Read once, so that a fade started in this call and the elapsed-time checks further down use
    // the same moment.
    const double now = clock->highResolutionMs();
    // A focused note counts as a selection too; a negative id means there is none. The suffix is
    // added to the hints of actions that need notes to work on.
    const bool nothingSelected = selectedNoteIds.empty() && focusedNoteId < 0;
    const auto suffix = [nothingSelected] { return nothingSelected ? juce::String (kQuickNoSelectionSuffix) : juce::String(); };
    // Starts a fade only if the item is open and not already closing, so repeated calls leave the
    // start time alone. If the mouse leaves at 1000 ms and moves again at 1050 and 1100, the start
    // stays 1000, and a call at 1151 finds the 150 ms passed. Without the closing test, every move
    // would restart the wait.
    const auto startFade = [now] (bool& open, bool& closing, double& since)
    {
        if (open && ! closing)
        {
            closing = true;
            since = now;
        }
    };

    // 1. The button under the mouse (none inside an open floating panel).
    int index = -1;
    // A floating panel may cover the buttons. Skipping the search leaves index at -1, which also
    // clears an earlier highlight just below.
    if (! isPointInOpenPanel (mouse.x, mouse.y))
        for (int i = 0; i < kQuickActionCount && index < 0; ++i)
            if (hoverHits (q.actionRects[static_cast<size_t> (i)], mouse))
                index = i;
    // Acts only on a change, so moving within one button asks for no repaint.
    if (index != q.hoverIndex)
    {
        q.hoverIndex = index;
        q.hoverAlpha = index >= 0 ? 1.0f : 0.5f;
        repaint();
    }

    // 2. A button: its gear shows (the Arpeggiate has none), its text.
    if (index >= 0)
    {
        // The target is stored because the gear outlives the hover: when the mouse has moved on to
        // the gear, this tells which action it belongs to.
        if (index != kQuickArp)
        {
            q.gearTarget = index;
            q.gearOpen = true;
            q.gearClosing = false;
        }
        else
        {
            startFade (q.gearOpen, q.gearClosing, q.gearCloseTime);
        }
        status.hoverHint = quickActionHint (index) + suffix();
        setHoverCursor (C::PointingHandCursor);
        return true;
    }

    // 3. The flip buttons: shown while hovered and for 150 ms after.
    const bool onMain = hoverHits (q.flipRect, mouse), onAlt = hoverHits (q.flipAltRect, mouse);
    // Coming back to either button cancels a running fade; leaving both starts one.
    if (onMain || onAlt)
    {
        q.flipOpen = true;
        q.flipClosing = false;
    }
    else
    {
        startFade (q.flipOpen, q.flipClosing, q.flipCloseTime);
    }
    // Both flags are cleared together, so the next hover begins from a plain closed state.
    if (q.flipClosing && now - q.flipCloseTime > 150.0)
        q.flipOpen = q.flipClosing = false;
    // Also true during the 150 ms after leaving, so the hint and the hand cursor stay while the
    // mouse crosses a small gap, and the gear and chevron are not tested until then.
    if (q.flipOpen)
    {
        // The main button wins where the two overlap, and its hint also serves the grace period,
        // when neither is hit. With flipVerticalFirst true, main means vertical and the other
        // horizontal.
        const bool altUnder = onAlt && ! onMain;
        const bool vertical = altUnder ? ! q.flipVerticalFirst : q.flipVerticalFirst;
        status.hoverHint = quickFlipHint (vertical) + suffix();
        setHoverCursor (C::PointingHandCursor);
        if (q.flipAnim.value < 0.99f)
            repaint();
        return true;
    }
    // The flip buttons are closed here, but their animation may not be back at zero, so repaints
    // go on until it nearly is.
    if (q.flipAnim.value > 0.01f)
        repaint();

    // 4. The settings gear keeps itself shown while hovered.
    if (q.gearOpen && hoverHits (q.gearRect, mouse))
    {
        q.gearClosing = false;
        // A target below 0 means no button was hovered yet and falls back to kQuickJoin. The clamp
        // keeps the index within the quick actions.
        status.hoverHint = quickGearHint (juce::jlimit (0, kQuickActionCount - 1, q.gearTarget < 0 ? kQuickJoin : q.gearTarget));
        setHoverCursor (C::PointingHandCursor);
        if (q.gearAnim.value < 0.99f)
            repaint();
        return true;
    }

    // 5. Off the gear it fades out.
    startFade (q.gearOpen, q.gearClosing, q.gearCloseTime);
    // Does not return, so the chevron is still tested while the gear fades.
    if (q.gearClosing)
    {
        if (now - q.gearCloseTime > 150.0)
            q.gearOpen = q.gearClosing = false;
        else
            repaint();
    }

    // 6. The toolbar's expand/collapse button.
    const bool onChevron = hoverHits (q.chevronRect, mouse);
    if (onChevron != q.chevronHover)
    {
        q.chevronHover = onChevron;
        repaint();
    }
    if (onChevron)
    {
        status.hoverHint = quickChevronHint (quickBarCollapsed);
        setHoverCursor (C::PointingHandCursor);
        return true;
    }
    return false;
}

// Three areas are tried in turn. A tool button sets hint and cursor and ends the chain; a mode
// pill sets only the hint; the transport widgets then claim the rest of the toolbar strip. The
// last two are skipped if status.hoverHint already holds text, so it has to be cleared before a
// new hover pass.
bool PianoRollEditor::hoverToolbarStrip (const RollPointer& p)
{
    const auto mouse = p.position;
    const auto& settings = AppSettings::getInstance();
    const auto& registry = getToolRegistry();

    // Tool buttons, left to right: Pencil, Point, Select, Cut, Brush, Stamp, Perform.
    const auto layout = getPlaybackBarLayout();
    for (int i = 0; i < layout.toolButtonCount; ++i)
    {
        if (! holdsInclusive (layout.getButton (i), mouse))
            continue;
        juce::String text;
        // The case labels are button positions, while the ids given to keyed are registry actions;
        // the two sets must not be mixed up.
        switch (i)
        {
            case kToolPencil: text = keyed (toolPencil, settings.rightClickMode == 1 ? hints::pencilRightErase : hints::pencilRightDelete); break;
            case kToolPoint:
                text = keyed (toolPoint, hints::pointTool)
                       + (settings.rightClickPointsMode == 1 ? hints::pointRightDelete : hints::pointRightMenu);
                break;
            case kToolSelect: text = keyed (toolSelect, hints::selectTool); break;
            case kToolCut: text = keyed (toolCut, hints::cutTool); break;
            case kToolBrush: text = keyed (toolBrush, hints::brushTool); break;
            case kToolStamp:
            {
                // The chord source is asked first and the callbacks only stand in when it is null.
                // If they are unset too, both names are empty and the hint reads "Stamp [ > ]".
                const auto family = stampChords != nullptr ? stampChords->familyName (chordSelection.chordFamilyIndex)
                                                          : (status.chordFamilyName ? status.chordFamilyName() : juce::String());
                const auto chord = stampChords != nullptr ? stampChords->chordName (chordSelection.chordFamilyIndex, chordSelection.chordIndex)
                                                         : (status.currentChordName ? status.currentChordName() : juce::String());
                text = registry.keyPrefix (toolStamp) + "Stamp [" + family + " > " + chord + "]  |  "
                       + formatAuditionKeyText() + hints::stampToolTail;
                break;
            }
            // Perform has no label of its own, so a button added after it would show Perform's
            // text until it gets a case.
            default:
                text = keyed (toolPerform, hints::performTool);
                break;
        }
        status.hoverHint = text;
        setHoverCursor (C::PointingHandCursor);
        return true;
    }

    // Mode pills at the grid's top-right corner: a hint only, the chain goes on.
    const float s = uiScale();
    const float w = static_cast<float> (getWidth());
    if (status.hoverHint.isEmpty())
        for (int i = 0; i < static_cast<int> (hints::modePills.size()); ++i)
        {
            // Size and step scale with the UI, but the 1, 4 and 2 pixel gaps do not. At scale 1
            // the pills start 4, 26, 48 and 70 pixels below the header; at 1.5 the step is 32, so
            // the second starts at 36.
            const juce::Rectangle<float> pill (w - 1.0f - 50.0f * s,
                                               static_cast<float> (headerHeight) + 4.0f + static_cast<float> (i) * (20.0f * s + 2.0f),
                                               50.0f * s, 20.0f * s);
            if (holdsInclusive (pill, mouse))
            {
                status.hoverHint = hints::modePills[static_cast<size_t> (i)];
                break;
            }
        }

    // The transport widgets: in the toolbar strip, off the tool-button row; a later hit wins.
    const auto first = layout.getButton (0), last = layout.getButton (layout.toolButtonCount - 1);
    // Compares x only, since the height is tested on the next line. Gaps between the tool buttons
    // count as part of the row and never reach the widgets.
    const bool inToolRow = mouse.x >= first.getX() && mouse.x <= last.getRight();
    if (! status.hoverHint.isEmpty() || mouse.y < 0.0f || mouse.y >= static_cast<float> (toolbarH) || inToolRow)
        return false;

    const auto& t = transportRects;
    bool hit = false;
    // Sets the hint on a hit and leaves it alone on a miss, so calling it for every widget keeps
    // the last match. The result lets a caller make one widget shut out others, as the groove
    // button does.
    const auto widget = [&] (bool on, const juce::String& text)
    {
        if (on)
        {
            status.hoverHint = text;
            hit = true;
        }
        return on;
    };
    // One control drawn in three parts counts as a single target.
    const auto any = [mouse] (const std::array<juce::Rectangle<float>, 3>& parts)
    {
        return hoverHits (parts[0], mouse) || hoverHits (parts[1], mouse) || hoverHits (parts[2], mouse);
    };
    const bool trigger = playbackMode == 1;
    widget (any (hover.regions.startBarParts), hints::startBar);
    widget (any (hover.regions.loopCountParts), hints::loopCount);
    widget (hoverHits (t.offMode, mouse), hints::playbackOff);
    widget (hoverHits (t.spaceTarget, mouse), spaceBarDAW ? hints::spaceToHost : hints::spaceToPlugin);
    widget (hoverHits (t.autoMode, mouse), hints::autoMode);
    widget (hoverHits (t.triggerMode, mouse), hints::triggerMode);
    widget (hoverHits (t.playbackGear, mouse), trigger ? hints::configureTriggers : hints::playbackSettings);
    widget (hoverHits (t.gridSettings, mouse), hints::gridSettings + getGridDivisionLabel());
    // An unset callback and an empty name are treated alike: no tuning is loaded.
    const auto tuningName = pills.tuningName ? pills.tuningName() : juce::String();
    widget (hoverHits (t.tuning, mouse), tuningName.isNotEmpty() ? hints::tuningPrefix + tuningName + hints::tuningLoadedTail
                                                                 : juce::String (hints::tuningNone));
    const bool onGroove = widget (hoverHits (t.groove, mouse),
                                  grooveSettings.isActive()
                                      ? hints::grooveOnPrefix + juce::String (juce::roundToInt (grooveSettings.swing * 100.0f)) + hints::grooveOnTail
                                      : juce::String (hints::grooveOff));
    // Groove has priority. Where its area overlaps snap or scale, their later calls would
    // otherwise overwrite its hint.
    if (! onGroove)
    {
        widget (hoverHits (t.snap, mouse), timeSnapping || pitchSnapping ? hints::snappingOn : hints::snappingOff);
        widget (hoverHits (t.scale, mouse), scaleHighlight && scaleLock ? hints::scaleLockOn
                                            : scaleHighlight            ? hints::scaleHighlightOn
                                                                        : hints::scaleHighlightOff);
    }
    // The strip is claimed even between widgets; setting the normal cursor there clears a hand
    // left over from a widget.
    setHoverCursor (hit ? C (C::PointingHandCursor) : C (C::NormalCursor));
    return true;
}

// Runs through the ruler's badge and cue flags, then the buttons and panels around the grid, and
// returns at the first hit. What none of them takes goes to hoverModalGroup, whose answer becomes
// the result.
bool PianoRollEditor::hoverRulerAndPanels (const RollPointer& p)
{
    const auto mouse = p.position;
    const float x = mouse.x, y = mouse.y;
    auto& r = hover.regions;
    const bool inRuler = y >= static_cast<float> (toolbarH) && y < static_cast<float> (headerHeight)
                         && x >= static_cast<float> (keyboardWidth);
    // Returns true so that a branch can set the cursor and end the chain in one statement.
    const auto pointing = [this] { setHoverCursor (C::PointingHandCursor); return true; };

    // The time selection badge.
    if (timeSelectionActive && hoverHits (r.timeSelectionBadge, mouse))
    {
        status.hoverHint = hints::timeSelectionBadge;
        repaint();
        return pointing();
    }

    // Trigger cue flags (trigger mode): the first cue within 10 pixels of its start.
    if (inRuler && status.triggerMode && status.triggerMode())
    {
        // The trigger dialog's list comes first, so the flags match what is being edited there;
        // the processor's list is used when the dialog gives none. With neither, no flag can be
        // hit.
        const TriggerCueList* cues = nullptr;
        if (triggerDialogCues)
            cues = triggerDialogCues().cues;
        if (cues == nullptr && processor != nullptr)
            cues = &processor->triggerCues;
        // List order decides, not distance: with cues at x = 100 and 112, a mouse at 108 still
        // gets the first, 8 pixels away, although the second is only 4 away.
        if (cues != nullptr)
            for (size_t i = 0; i < cues->size(); ++i)
                if (std::abs (x - beatToX ((*cues)[i].beat)) < 10.0f)
                {
                    status.hoverHint = "Cue " + juce::String (static_cast<int> (i) + 1) + hints::cueTail;
                    return pointing();
                }
    }

    // The "Playback:" area, the grid's corner buttons (help overlay closed).
    if (hoverHits (r.playbackArea, mouse))
        return pointing();
    if (! helpStripOpen)
        for (const auto* b : { &canvas.statesButtonRect, &canvas.linkButtonRect, &canvas.helpButtonRect })
            if (hoverHits (*b, mouse))
                return pointing();
    if (! helpStripOpen && hoverFirstHit (r.cornerButtons, mouse) >= 0)
        return pointing();

    // The states panel.
    if (statesPanelOpen && hoverHits (statesPanelRect, mouse))
    {
        // The panel takes each hover inside its bounds, also between its controls, so nothing
        // beneath it reacts.
        const bool onRow = hoverHits (r.statesDawRow, mouse);
        const bool onTiming = hoverFirstHit (r.statesTimingButtons, mouse) >= 0;
        if (onRow)
            statusText = hints::statesDawRow;
        else if (onTiming)
            statusText = hints::statesTiming;
        const bool onControl = onRow || onTiming || hoverFirstHit (r.statesChips, mouse) >= 0;
        setHoverCursor (onControl ? C (C::PointingHandCursor) : C (C::NormalCursor));
        // Repaints just the DAW row, 3 pixels wider on each side and rounded outward to whole
        // pixels, not the whole roll.
        repaint (r.statesDawRow.expanded (3.0f).getSmallestIntegerContainer());
        return true;
    }

    // "CUSTOMIZE SHORTCUTS" (outside key editing), the bottom-left button, the disabled banner.
    if (shortcutOverlayOpen && ! shortcutSheet.keyEditorOpen && hoverHits (r.customizeShortcuts, mouse))
        return pointing();
    if (hoverHits (r.bottomLeftButton, mouse) || hoverHits (r.disabledBanner, mouse))
        return pointing();

    // Help overlay, Preferences, colour picker, Camera, Link panel.
    return hoverModalGroup (p, 2);
}

// The target is a strip 14 pixels high directly under the header, less than 13 pixels to either
// side of the loop end: with the flag at x = 300, from just over 287 to just under 313.
bool PianoRollEditor::hoverLoopFlag (const RollPointer& p)
{
    const auto mouse = p.position;
    const float flagX = getLoopEndX();
    const float hh = static_cast<float> (headerHeight);
    const bool on = mouse.y >= hh && mouse.y < hh + 14.0f && std::abs (mouse.x - flagX) < 13.0f;
    // The highlight must also be cleared when the mouse leaves, so this comes before the early
    // return.
    if (on != loopFlagHovered)
    {
        loopFlagHovered = on;
        repaint();
    }
    if (! on)
        return false;
    const bool pinned = loopEndManual;
    // The order of these tests matters: each later branch relies on the earlier ones having
    // failed. The pinned text, for instance, can assume a loop that is on, because the off case
    // was caught before it.
    if (isHostLoopInCharge())
        status.hoverHint = hints::u8 (hints::loopHost);
    else if (! isLoopActive())
        status.hoverHint = hints::u8 (hints::loopNone);
    else if (! isLoopOn() && pinned)
        status.hoverHint = hints::u8 (hints::loopOffPinned);
    else if (pinned)
        status.hoverHint = hints::u8 (hints::loopPinned);
    else
        status.hoverHint = hints::u8 (hints::loopFollows);
    setHoverCursor (C::PointingHandCursor);
    return true;
}

// The repeat-span handle, warp button and sound button each end the chain. They come before the
// ruler strip, which only sets the hand cursor and returns false so that later hover steps can
// still add a hint or change the cursor.
bool PianoRollEditor::hoverRulerButtons (const RollPointer& p)
{
    const auto mouse = p.position;
    auto& r = hover.regions;

    // The repeat-span handle.
    if (repeatSpanHover && repeatSpanHover (p))
    {
        repaint();
        return true;
    }
    // The warp button of the note-selection box.
    if (hoverHits (r.warpButton, mouse))
    {
        setHoverCursor (C::PointingHandCursor);
        return true;
    }
    // The ruler sound button.
    if (hoverHits (chromePress.ruler.soundToggleRect, mouse))
    {
        // The setting is read at each hover, so the text follows a toggle at the next mouse move.
        statusText = hints::rulerSoundPrefix + juce::String (AppSettings::getInstance().rulerSound ? "ON" : "OFF")
                     + hints::rulerSoundTail;
        setHoverCursor (C::PointingHandCursor);
        repaint();
        return true;
    }
    // The ruler strip: the hand, and the chain goes on.
    if (mouse.y >= static_cast<float> (toolbarH) && mouse.y < static_cast<float> (headerHeight)
        && mouse.x >= static_cast<float> (keyboardWidth))
        setHoverCursor (C::PointingHandCursor);
    return false;
}

} // namespace tq
