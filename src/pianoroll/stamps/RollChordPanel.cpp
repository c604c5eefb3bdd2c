// The Stamp panel in the roll (its drawing, presses and drag, the Custom chord menu) and the
// ghost chord with its placement press.

#include "pianoroll/stamps/RollChordFeature.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "pianoroll/commands/RollMenus.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollNaming.h"
#include "pianoroll/stamps/GhostNotePath.h"

#include <algorithm>

namespace tq
{

// Gathers by value what the palette's layout and painter need, so that neither reads the editor or
// the settings itself. It is built anew for both steps of a paint, and a null patterns pointer
// becomes patternsEnabled, the same condition that guards the calls into patterns in the methods
// below.
ChordPaletteContext RollChordFeature::paletteContext() const
{
    ChordPaletteContext c;
    c.s = roll.uiScale();
    c.accent = getTheme().getAccentColour();
    c.rollWidth = static_cast<float> (roll.getWidth());
    c.rollHeight = static_cast<float> (roll.getHeight());
    c.gridTop = roll.getRollContentArea().getY();
    c.sideArea = roll.getSidePanelArea().toFloat();
    c.offset = stampPanelOffset;
    c.collapsed = AppSettings::getInstance().stampPanelCollapsed;
    c.patternsTab = patternsTabActive;
    c.patternsEnabled = patterns != nullptr;
    c.pickerOpen = roll.auditionKeyPickerOpen;
    c.keyText = roll.formatAuditionKeyText();
    c.keyIsCustom = AppSettings::getInstance().stampAuditionKey.isNotEmpty();
    c.mouse = hoverPosition;
    return c;
}

// Recomputes the cached layout and publishes its rectangles to the hover, scrub, playback and key
// picker code. It runs on each paint with the Stamp tool and again at the end of a handled press,
// so hit tests follow a state change before the next paint. The returned reference is to the
// member, which the next call overwrites.
const ChordPaletteLayout& RollChordFeature::layoutPanel()
{
    layout = layoutChordPalette (voicing(), paletteContext());
    // The readers of the panel's place: hover, scrub trace, playback cursor, keys.
    roll.stampPaletteRect = layout.bounds;
    roll.playbackCursor.stampPanelRect = layout.bounds;
    roll.scrubExclusions.stampPanel = layout.bounds;
    roll.auditionKeyPickerRect = layout.keyButton;
    auto& r = roll.hover.regions;
    r.stampPreviewToggle = layout.previewToggle;
    r.stampSlider = layout.gateSlider;
    // Cleared here and set again by paintPatternBrowser, which runs later in the same paint. A
    // paint that doesn't reach the browser therefore leaves it false.
    r.stampLibraryShown = false;
    // The list is rebuilt from empty because this method runs on every paint and would otherwise
    // keep growing. The browser's footer buttons are appended afterwards, so the clear has to come
    // before that painting.
    r.stampControls.clear();
    for (const auto& pill : layout.pills)
        if (pill.control != PaletteControl::tabPatterns && pill.control != PaletteControl::grip)
            r.stampControls.push_back (pill.r);
    r.stampControls.push_back (layout.collapseButton);
    return layout;
}

void RollChordFeature::drawStampPanel (juce::Graphics& g)
{
    // With another tool active, the published rectangles are emptied so that the other readers
    // stop treating the old panel area as occupied. patternsHidden also runs here, since the
    // search field is a child component and would stay on screen without being removed.
    if (roll.tool != kToolStamp)
    {
        layout = {};
        roll.stampPaletteRect = roll.playbackCursor.stampPanelRect = roll.scrubExclusions.stampPanel = {};
        roll.hover.regions.stampControls.clear();
        if (patterns != nullptr)
            patterns->patternsHidden();
        return;
    }
    layoutPanel();
    paintChordPalette (g, layout, paletteContext());
    if (patternsTabActive && patterns != nullptr && ! layout.collapsed)
    {
        // The browser starts below the 18-unit top strip, the 24-unit tab row and a padding that
        // grows faster at large scales. At s = 1 the top is 18 + 24 + 6 + 4 = 52 below the panel's
        // top; at s = 1.5 it is 27 + 36 + 15 + 6 = 84.
        const float s = roll.uiScale(), p = s > 1.2f ? 10.0f * s : 6.0f * s;
        const auto b = layout.bounds;
        const float c = b.getY() + 18.0f * s + 24.0f * s + p + 4.0f * s;
        patterns->paintPatternBrowser (g, { b.getX() + 18.0f * s, c, b.getWidth() - 36.0f * s, b.getBottom() - c - 10.0f * s });
    }
    else if (patterns != nullptr)
        patterns->patternsHidden();
    if (! patternsTabActive && roll.bandPress.chordEditor.open)
        paintCustomChordEditor (g);
}

// Returns true when the press is used up. A press outside the panel still closes an open key
// picker first and then returns false, so the same click can go on to act on the grid.
bool RollChordFeature::pressPanel (const RollPointer& p)
{
    if (roll.tool != kToolStamp)
        return false;
    const auto pos = p.position;
    if (roll.auditionKeyPickerOpen && ! layout.keyButton.contains (pos))
    {
        roll.auditionKeyPickerOpen = false;
        roll.repaint();
    }
    if (! layout.bounds.contains (pos))
        return false;
    // The tabs lie above the 42-unit mark (the 18 and 24 of the strip and tab row), so they stay
    // reachable while the browser is shown. Below it the browser is asked first, and a press it
    // declines falls through to the panel's own controls.
    if (patternsTabActive && patterns != nullptr && ! layout.collapsed && pos.y >= layout.bounds.getY() + 42.0f * roll.uiScale()
        && patterns->pressPatternBrowser (p))
        return true;
    int value = 0;
    const auto control = layout.controlAt (pos, &value);
    auto& settings = AppSettings::getInstance();
    auto v = voicing();
    switch (control)
    {
        case PaletteControl::collapse:
            settings.set (&AppSettings::stampPanelCollapsed, ! settings.stampPanelCollapsed);
            break;
        case PaletteControl::previewToggle:
        {
            auto& s = roll.chordSelection;
            s.chordPreviewEnabled = ! s.chordPreviewEnabled;
            // Turning the preview off has to end whatever is already sounding, because the flag
            // alone does not stop held notes. Turning it on starts no sound here.
            if (! s.chordPreviewEnabled)
            {
                roll.releaseStampChord (true);
                releaseDirectNotes();
                sendAuditionNoteOffs();
                stopChordPreview();
            }
            roll.showHint (s.chordPreviewEnabled ? "Chord preview on" : "Chord preview off (the song still plays)", 1600);
            break;
        }
        case PaletteControl::collapsedItem:
            cycleChordSelection (value, p.modifiers.isShiftDown() ? -1 : 1);
            break;
        case PaletteControl::tabChords: patternsTabActive = false; break;
        case PaletteControl::tabPatterns:
            // Without a pattern feature the tab never becomes active. A press on the tab reloads
            // the pattern folders even if the tab was already showing.
            if (patterns != nullptr)
            {
                patternsTabActive = true;
                patterns->patternsTabOpened();
            }
            break;
        case PaletteControl::create: openCustomChordEditor (-1); break;
        case PaletteControl::auditionKey:
            roll.auditionKeyPickerOpen = ! roll.auditionKeyPickerOpen;
            roll.grabKeyboardFocus();
            break;
        case PaletteControl::auditionReset:
            settings.setStampAuditionKey ({});
            roll.showHeaderTip ("Audition key: " + roll.formatAuditionKeyText(), "Back to the default.");
            break;
        // The value is set at once from the press position, and the flag lets dragPanel keep
        // updating it until releasePanel clears the flag.
        case PaletteControl::gate:
            chordGateDragging = true;
            applyPaletteControl (v, layout, control, value, pos.x);
            break;
        case PaletteControl::grip:
        case PaletteControl::none:
            // A press that hits no control can still start a panel drag if it lies in the grip
            // strip. Elsewhere on the background it does nothing, but the method still returns
            // true, so a press on the panel doesn't place a chord behind it.
            if (control == PaletteControl::grip || layout.gripStrip.contains (pos))
            {
                stampPanelDragging = true;
                stampPanelDragAnchor = pos;
                roll.setMouseCursor (roll.toolArt.handCursor.get());  // the framework's dragging hand reads past its GIF data
            }
            break;
        default:
            applyPaletteControl (v, layout, control, value, pos.x);
            break;
    }
    layoutPanel();
    roll.repaint();
    return true;
}

// Picks at most one drag by priority: a pending placement, then the custom chord editor, the panel
// and the gate slider. hoverPosition is updated first because the ghost takes its dragged length
// from it; with no drag running the event is passed on.
RollDragResult RollChordFeature::dragPanel (const RollPointer& p)
{
    if (roll.tool != kToolStamp)
        return RollDragResult::pass;
    hoverPosition = p.position;
    if (roll.releaseState.stampPlacementPending)
    {
        roll.repaint();  // the ghost follows with the dragged length
        return RollDragResult::done;
    }
    if (roll.bandPress.chordEditor.open && customChordPanelDragging)
    {
        customChordPanelOffset += p.position - customChordPanelDragAnchor;
        customChordPanelDragAnchor = p.position;
        roll.repaint();
        return RollDragResult::done;
    }
    if (stampPanelDragging)
    {
        // Each event adds just the step since the last one, so the anchor must move along. A press
        // at x = 100 dragged to 110 and then 125 adds 10 and 15, giving 25; with a fixed anchor it
        // would add 10 and 25.
        stampPanelOffset += p.position - stampPanelDragAnchor;
        stampPanelDragAnchor = p.position;
        roll.repaint();
        return RollDragResult::done;
    }
    if (chordGateDragging)
    {
        roll.chordSelection.chordArpGate = gateForX (layout, p.position.x);
        roll.repaint();
        return RollDragResult::done;
    }
    return RollDragResult::pass;
}

// Ends whichever panel drag was running. The pending chord placement is separate state and is not
// touched here.
void RollChordFeature::releasePanel()
{
    stampPanelDragging = chordGateDragging = customChordPanelDragging = false;
}

// Handles a right press on a chord pill of the Custom family and returns false for anything else.
// The menu callback captures the chord's index by value and reaches the feature through the editor
// it is given, so it holds no pointer to this object or to the pill.
bool RollChordFeature::pressCustomChordMenu (const RollPointer& p)
{
    if (roll.tool != kToolStamp || ! p.modifiers.isRightButtonDown() || patternsTabActive
        || roll.chordSelection.chordFamilyIndex != kChordFamilyCustomIndex || ! layout.bounds.contains (p.position))
        return false;
    const auto* pill = layout.pillAt (p.position);
    if (pill == nullptr || pill->control != PaletteControl::chord)
        return false;
    const int chord = pill->value;
    const auto quoted = "\"" + pill->text + "\"";
    const RollMenuItems items { { 1, "Edit " + quoted }, { 2, "Delete " + quoted } };
    showRollPopupMenu (roll, items, p.position,
                       [chord] (PianoRollEditor& r, int result) { r.chordFeature->customChordMenuResult (chord, result); });
    return true;
}

void RollChordFeature::customChordMenuResult (int chord, int result)
{
    const auto& chords = CustomChordStore::shared().chords();
    // The menu answers later, when the list may have become shorter, so the index is checked
    // again. A result other than 1 or 2 changes no chord and just repaints.
    if (chord < 0 || chord >= static_cast<int> (chords.size()))
        return;
    if (result == 1)
        openCustomChordEditor (chord);
    else if (result == 2)
        deleteCustomChord (chord);
    roll.repaint();
}

// ---- the ghost and the placement ----------------------------------------------------------

double RollChordFeature::snappedBeatAt (float x) const
{
    // The ghost and the placement press share this snapping, so the beat that is shown is the beat
    // that gets recorded.
    return roll.snapBeatNonNegative (roll.xToBeat (x), false);
}

// Brings the chord build target up to date first, because the hint, the ghost and the builder
// depend on it. The builder is painted last and so lies over the ghost.
void RollChordFeature::drawStampPreview (juce::Graphics& g)
{
    syncChordBuildTarget();
    hintBounds = {};
    const auto pos = hoverPosition;
    const auto grid = roll.getRollContentArea();
    const bool ghostPossible = roll.tool == kToolStamp && ! patternsTabActive && ! stampPressBusy && pos.x >= grid.getX()
                               && pos.y >= grid.getY() && ! (! layout.bounds.isEmpty() && layout.bounds.contains (pos));
    // drawChordBuildHoverHint both draws and reports whether it drew. The tests before it must
    // stay in front, since they keep the hint from appearing over the panel or during a press;
    // when it does draw, the ghost is left out.
    if (! (ghostPossible && getChordBuildNote() == nullptr && drawChordBuildHoverHint (g)))
        drawGhost (g);
    paintChordBuilder (g);
}

void RollChordFeature::drawGhost (juce::Graphics& g)
{
    const auto& rs = roll.releaseState;
    const auto grid = roll.getRollContentArea();
    const auto pos = hoverPosition;
    if (getChordBuildNote() != nullptr)
        return;
    if (roll.tool != kToolStamp || patternsTabActive || stampPressBusy || pos.x < grid.getX() || pos.y < grid.getY()
        || (! layout.bounds.isEmpty() && layout.bounds.contains (pos)))
        return;
    // Once the press is down, start and root stay at the recorded beat and pitch and just the
    // length follows the pointer. Before that, both follow the pointer.
    const bool placing = rs.stampPlacementPending;
    const double start = placing ? rs.stampPressBeat : snappedBeatAt (pos.x);
    const int root = placing ? rs.stampPressPitch : roll.yToNoteNumber (pos.y);
    double length = rs.stampChordLength;
    if (placing)
    {
        length = snappedBeatAt (pos.x) - start;
        // A drag that is too short or goes left falls back to the standard length. Pressed at beat
        // 4, a pointer snapped to 6 gives 2 beats; one snapped to 4 gives 0 and one at 3 gives -1,
        // so both use stampChordLength.
        if (length < 0.2)
            length = rs.stampChordLength;
    }
    auto v = voicing();
    const auto& notes = tuneChordNotes (v.buildChordNotes (root, start, length));
    // Besides having nothing to draw, an empty list must stop here because notes.front() is read
    // below.
    if (notes.empty())
        return;

    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (grid.withBottom (static_cast<float> (roll.getHeight())).toNearestInt());
    const auto accent = getTheme().getAccentColour();
    const float rowH = roll.getRowHeight();
    const auto intervals = v.invertedIntervals();
    int toneRoot = root, bass = -1;
    v.splitBass (root, static_cast<int> (intervals.size()), toneRoot, bass);
    // An arpeggio needs at least two tones, so a single tone keeps the accent colour even with the
    // arp switched on. The bass gets its own colour unless it is part of the arpeggio.
    const bool arp = roll.chordSelection.chordArpEnabled && intervals.size() >= 2;
    const bool bassApart = bass >= 0 && (! arp || ! roll.chordSelection.chordArpIncludesBass);
    // Rows move by the tuning's cents on a twelve-tone grid, by the retuned pitch on a grid
    // whose rows follow the tuning, else not at all.
    const bool twelveTone = twelveToneCorrection();
    const bool edoRows = ! twelveTone && roll.isEdoGridActive() && roll.rowsFollowTuning();
    const int tuningRoot = notes.front().nn % 12;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& n = notes[i];
        // The bass is recognised purely by being last in the list, so the chord builder and the
        // tuning step have to keep it there.
        const bool isBass = bassApart && i + 1 == notes.size();
        const auto colour = isBass ? juce::Colour (0xfff59e0b) : (arp ? juce::Colour (0xff22c55e) : accent);
        float correction = 0.0f;
        if (twelveTone)
            correction = twelveToneCorrectionPx (n.nn, tuningRoot);
        else if (edoRows && ! n.PP.empty())
            correction = roll.pitchSpanToPixels (n.nn, n.PP.front().p);
        const float x = roll.beatToX (n.start);
        const juce::Rectangle<float> r (x, roll.pitchToY (n.nn + n.mp) + correction, roll.beatToX (n.start + n.len) - x, rowH);
        // The cast selects the 0 to 255 overload of withAlpha instead of the 0 to 1 float one.
        // 0x59 is 89, about 35 percent, and makes the ghost denser during placement than the 0x40,
        // about 25 percent, used while hovering.
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (placing ? 0x59 : 0x40)));
        g.fillRoundedRectangle (r, 2.0f);
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x80)));
        g.drawRoundedRectangle (r, 2.0f, 1.0f);
    }

    // The label box.
    const juce::String hint = placing ? "Release to place | drag to set length"
                                      : "Scroll: Chord | Ctrl+Scroll: Family | Shift+Scroll: Inversion";
    const auto family = chordFamilyName (roll.chordSelection.chordFamilyIndex) + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\xba "));
    // The clamp affects the printed name alone; the notes above were built from the unclamped
    // root.
    auto chord = noteNameInKey (roll.keyInfo, juce::jlimit (0, 127, root), 0) + " " + v.currentChord().name;
    if (roll.chordSelection.chordInversion > 0)
        chord += " (" + inversionName (roll.chordSelection.chordInversion) + ")";
    chord += " | " + juce::String (length, 2) + "b";
    const juce::Font small (10.0f), big (13.0f);
    const float familyWidth = small.getStringWidthFloat (family);
    const float width = std::max ({ big.getStringWidthFloat (chord) + 16.0f, familyWidth + small.getStringWidthFloat (chord) + 16.0f,
                                    small.getStringWidthFloat (hint) + 16.0f });
    const auto box = ghostLabelBox (pos, width, 42.0f, 46.0f, static_cast<float> (roll.getWidth()), grid.getY());
    g.setColour (juce::Colour (0xee0f172a));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x80)));
    g.drawRoundedRectangle (box, 5.0f, 0.5f);
    g.setFont (small);
    g.setColour (juce::Colour (0xff94a3b8));
    g.drawText (hint, juce::Rectangle<float> (box.getX() + 4.0f, box.getY() + 2.0f, width - 8.0f, 16.0f).toNearestInt(), juce::Justification::centred, true);
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x99)));
    g.drawText (family, juce::Rectangle<float> (box.getX() + 7.0f, box.getY() + 20.0f, familyWidth, 18.0f).toNearestInt(), juce::Justification::centredLeft, false);
    g.setFont (big);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xf2)));
    g.drawText (chord, juce::Rectangle<float> (box.getX() + 7.0f + familyWidth, box.getY() + 19.0f, width - 14.0f - familyWidth, 18.0f).toNearestInt(),
                juce::Justification::centredLeft, true);
}

// Offers the press to its takers in a fixed order: custom chord editor, panel, build button, an
// existing note, then empty grid. False means the press is still open for other handling.
bool RollChordFeature::pressPlacement (const RollPointer& p)
{
    if (roll.tool != kToolStamp)
        return false;
    if ((p.modifiers.isLeftButtonDown() || layout.bounds.contains (p.position)) && customChordEditorClicked (p.position))
        return true;
    if (p.modifiers.isLeftButtonDown() && pressPanel (p))
        return true;
    const auto pos = p.position;
    if (! p.modifiers.isLeftButtonDown() || ! roll.getRollContentArea().contains (pos) || roll.bandPress.chordEditor.open)
        return false;
    if (pressBuildButton (p))
        return true;
    if (const int id = roll.findNoteAt (pos.x, pos.y, false, false); id >= 0)
    {
        // A note becomes the chord's root unless it is one of several selected; the press then
        // moves the note as usual.
        stampPressBusy = true;
        const auto& sel = roll.selectedNoteIds;
        // With three notes selected, a plain press on one of them keeps the group for moving and
        // doesn't call pressOnNote. A press on a note outside the group, or on the sole selected
        // note, does. Shift skips it in every case.
        if (! p.modifiers.isShiftDown() && ! (sel.size() > 1 && sel.count (id) != 0))
            pressOnNote (id);
        // False lets the normal note handling continue with this press, while stampPressBusy keeps
        // the ghost hidden meanwhile.
        return false;
    }
    // A press on empty grid ends a chord build on the selected note and places as usual.
    if (getChordBuildNote() != nullptr)
    {
        chordBuildTargetId = -1;
        roll.selectedNoteIds.clear();
        roll.focusedNoteId = -1;
    }
    if (patternsTabActive && patterns != nullptr && patterns->placeChosenPattern (p))
        return true;
    auto& rs = roll.releaseState;
    // No note is added here. Beat and pitch are recorded, and the pending flag makes drawGhost
    // hold them fixed and dragPanel repaint as the length changes.
    rs.stampPressBeat = snappedBeatAt (pos.x);
    rs.stampPressPitch = roll.yToNoteNumber (pos.y);
    rs.stampPlacementPending = true;
    stampPressBusy = false;
    roll.repaint();
    return true;
}

} // namespace tq
