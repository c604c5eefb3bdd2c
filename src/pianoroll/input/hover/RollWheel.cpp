// The wheel and the pinch: zoom and scroll of the roll, scrolls of its panels and modals, the
// detune voices, the lane tab row, a Perform value and the Stamp chord choice.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/modals/RollExportZoom.h"
#include "pianoroll/input/hover/RollWheelRepaint.h"

#include "app/AppSettings.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// A new view start from a scroll target: past the end only a quarter of the overshoot.
float scrolledViewStart (const PianoRollEditor& roll, float target)
{
    // When the view already lies past the end, the quarter counts from where it stands, not from
    // the end. With the last start at 100, a view at 98 asked for 104 lands on 101; asked from
    // there for 105 it lands on 102. A target that moves back towards the start skips this and
    // goes through the clamp alone.
    const float visible = roll.getVisibleBeats();
    const float start = roll.getViewStartBeat();
    const float maxStart = std::max (static_cast<float> (roll.timelineBeats) - visible, 0.0f);
    if (target > maxStart && target > start)
    {
        const float m = std::max (maxStart, start);
        return m + (target - m) * 0.25f;
    }
    return roll.clampViewStartBeat (maxStart, target);
}

// A row scroll by whole physical pixels, the rest kept for the next step: the notes keep their
// sub-pixel places, so their images and the layers drawn from them stay valid.
float scrolledRowsInWholePixels (PianoRollEditor& roll, float target)
{
    const float rowPx = roll.getRowHeight() * std::max (1.0f, roll.physicalPixelScale);
    auto& remainder = roll.hover.wheelScrollRemainderPx;
    // The negated comparison also catches a NaN row height, which a plain <= 0 test would let
    // through into the division below.
    if (! (rowPx > 0.0f) || ! std::isfinite (rowPx) || ! std::isfinite (target))
    {
        remainder = 0.0f;
        return roll.clampScrollRows (target);
    }
    // With 20 px rows, three steps of 0.03 rows want 0.6 px each: the first moves 1 px and leaves
    // -0.4, the second wants 0.2 and moves nothing, the third wants 0.8 and moves 1 px. Slow
    // scrolling therefore adds up instead of being rounded away.
    const float wanted = (target - roll.scrollRows) * rowPx + remainder;
    const float whole = std::round (wanted);
    const float rows = roll.clampScrollRows (roll.scrollRows + whole / rowPx);
    // At an end of the range nothing is owed.
    remainder = rows == roll.scrollRows + whole / rowPx ? wanted - whole : 0.0f;
    return rows;
}

// One chord step of the Stamp tool; false when the event ends before the preview.
bool stepStampChord (PianoRollEditor& roll, const RollPointer& p, const juce::MouseWheelDetails& wheel, float f)
{
    auto& st = roll.hover.stamp;
    auto& sel = roll.chordSelection;
    // Momentum events step no chord, so one flick does not run on through the list after the
    // fingers lift.
    if (wheel.isInertial)
        return false;
    int direction = f > 0.0f ? 1 : -1;
    if (wheel.isSmooth)
    {
        // A change of direction drops what had been gathered the other way, so the reverse step
        // needs no extra travel to cancel it first.
        if ((f > 0.0f) != (st.wheelTotal > 0.0f) && st.wheelTotal != 0.0f)
            st.wheelTotal = 0.0f;
        st.wheelTotal += f;
        // Smooth deltas gather until they reach 0.15: three events of 0.06 give 0.06, 0.12, then
        // 0.18 and one step. The total then restarts at zero and the extra 0.03 is dropped. A
        // notched wheel steps on each event.
        if (std::abs (st.wheelTotal) < 0.15f)
            return false;
        direction = st.wheelTotal > 0.0f ? 1 : -1;
        st.wheelTotal = 0.0f;
    }
    auto* chords = roll.stampChords;
    if (chords == nullptr)
        return false;
    // Reads the selection at the time of the call, so a call after the family or chord has changed
    // counts the new chord's intervals.
    const auto intervalCount = [&] { return static_cast<int> (chords->chordIntervals (sel.chordFamilyIndex, sel.chordIndex).size()); };
    const auto mods = p.modifiers;
    if (mods.isCtrlDown())
    {
        // The second modulo keeps a step below zero in range: from family 0 down, -1 % 7 is -1,
        // plus 7 gives 6.
        sel.chordFamilyIndex = ((sel.chordFamilyIndex + direction) % 7 + 7) % 7;
        const int count = chords->chordCount (sel.chordFamilyIndex);
        if (count <= 0)
            return false;
        // The new family may hold fewer chords than the old one, so the index is pulled back to
        // its last chord.
        sel.chordIndex = juce::jlimit (0, count - 1, sel.chordIndex);
    }
    else if (mods.isShiftDown())
    {
        // Inversions stop at the ends where families and chords wrap round. A chord of four
        // intervals allows 0 to 3, an empty one only 0.
        sel.chordInversion = juce::jlimit (0, std::max (0, intervalCount() - 1), sel.chordInversion + direction);
    }
    else
    {
        const int count = chords->chordCount (sel.chordFamilyIndex);
        if (count <= 0)
            return false;
        sel.chordIndex = ((sel.chordIndex + direction) % count + count) % count;
    }
    // A new family or chord may have fewer intervals than the kept inversion needs. Shift alone
    // has already limited it; Ctrl with Shift took the family branch and still needs this.
    if (! mods.isShiftDown() || mods.isCtrlDown())
        sel.chordInversion = juce::jlimit (0, std::max (0, intervalCount() - 1), sel.chordInversion);
    sel.chordSelectionChanged = true;
    return true;
}

} // namespace

void PianoRollEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    wheelAt (RollPointer::pressed (e, *clock), wheel);
}

void PianoRollEditor::mouseMagnify (const juce::MouseEvent& e, float scaleFactor)
{
    // A zero, negative or non-finite factor is dropped before it can reach the zoom of either
    // axis.
    if (! std::isfinite (scaleFactor) || scaleFactor <= 0.0f)
        return;
    zoomXAround (e.position.x, scaleFactor);
    zoomYAround (e.position.y, scaleFactor);
    repaint();
}

// Offers the event in a fixed order: the detune rail, then the panels and modals, then the view
// itself. The first taker ends it.
void PianoRollEditor::wheelAt (const RollPointer& p, const juce::MouseWheelDetails& wheel)
{
    const float dx = wheel.deltaX, dy = wheel.deltaY;
    if (! std::isfinite (dx) || ! std::isfinite (dy) || (std::abs (dx) < 0.001f && std::abs (dy) < 0.001f))
        return;

    // The Detuned Unison rail takes the wheel over it, even without vertical motion.
    if (transformTools != nullptr && transformTools->isDetuneArmed() && transformTools->detuneWheel (p, dy))
        return;

    if (wheelPanels (p, wheel))
        return;
    // Taken before the scroll so that the comparison afterwards shows which axis really moved,
    // whatever clamping or pixel rounding did to the request.
    const float rows = scrollRows, start = viewStartBeat, zx = zoomX, zy = zoomY;
    wheelZoomAndScroll (p, wheel);
    const bool rowsMoved = scrollRows != rows || zoomY != zy;
    const bool beatsMoved = viewStartBeat != start || zoomX != zx;
    // An unmoved view can still need drawing: a Stamp chord step changes the selection without
    // touching scroll or zoom.
    if (! rowsMoved && ! beatsMoved)
    {
        repaint();
        return;
    }
    for (const auto& area : wheelViewRepaintAreas (*this, rowsMoved, beatsMoved))
        repaint (area);
}

juce::RectangleList<int> wheelViewRepaintAreas (const PianoRollEditor& roll, bool rowsMoved, bool beatsMoved)
{
    const int w = roll.getWidth(), h = roll.getHeight(), hh = roll.headerHeight;
    // The keys and their edge line; they show the notes sounding while playing.
    const int keys = rowsMoved || roll.isPlaying() ? 0 : roll.keyboardWidth + 1;
    juce::RectangleList<int> areas;
    // A move in time redraws the whole header below the toolbar; a move in rows alone redraws only
    // its strip.
    areas.addWithoutMerging ({ 0, roll.toolbarH, w, beatsMoved ? hh - roll.toolbarH : roll.stripH });
    areas.addWithoutMerging ({ keys, hh, w - keys, h - hh });
    return areas;
}

// Returns true when the event is used up, even if nothing scrolled. The order of the cases decides
// who wins where areas overlap or several panels are open.
bool PianoRollEditor::wheelPanels (const RollPointer& p, const juce::MouseWheelDetails& wheel)
{
    const auto mouse = p.position;
    const float dy = wheel.deltaY, dx = wheel.deltaX;
    const bool vertical = std::abs (dy) >= 0.001f;
    const float s = uiScale();
    auto& r = hover.regions;
    auto& sc = hover.scrolls;
    const auto done = [this] { repaint(); return true; };

    // The export modal's rows scroll under the wheel where the roll is too low for them all.
    if (exportModalOpen && vertical && exportModalMaxScroll (*this) > 0.0f && getExportModalBounds().toFloat().contains (mouse))
    {
        scrollExportModal (*this, -80.0f * dy);
        return done();
    }
    // A Quick Start strip lower than what it holds scrolls.
    if (auto& strip = bandPress.helpStrip; helpStripOpen && ! exportModalOpen && vertical && strip.maxScrollY > 0.0f && hoverHits (helpStripRect, mouse))
    {
        strip.scrollY = juce::jlimit (0.0f, strip.maxScrollY, strip.scrollY - 80.0f * s * dy);
        return done();
    }
    // No hit test here: while the overlay is open it takes the vertical wheel wherever the mouse
    // is.
    if (shortcutOverlayOpen && vertical)
    {
        auto& bar = shortcutScrollbar;
        bar.offset = juce::jlimit (0.0f, std::max (0.0f, bar.maxScroll), bar.offset - 80.0f * dy);
        return done();
    }
    if (vertical && hoverHits (r.scanLayerList, mouse) && r.scanLayerCount > 4)
    {
        // Moves one layer per event, however large the delta. With 10 layers the first shown runs
        // from 0 to 6, so four always remain from it on.
        sc.scanLayerListFirst = juce::jlimit (0, r.scanLayerCount - 4, sc.scanLayerListFirst + (dy > 0.0f ? -1 : 1));
        return done();
    }
    // Comes after the layer list, so the list wins where the two overlap; with four layers or
    // fewer the wheel falls through to the panel.
    if (vertical && ! r.scanSettingsHidden && ! scanPanelState.locked && hoverHits (r.scanViewport, mouse)
        && r.scanPanelMaxScroll > 0.5f)
    {
        sc.scanPanelScroll = juce::jlimit (0.0f, r.scanPanelMaxScroll, sc.scanPanelScroll - 60.0f * s * dy);
        return done();
    }
    if (colourPickerOpen && vertical && hoverHits (r.colourPickerBox, mouse))
    {
        sc.colourPickerScroll = juce::jlimit (0.0f, std::max (0.0f, sc.colourPickerMaxScroll), sc.colourPickerScroll - 60.0f * s * dy);
        return done();
    }
    if (designModalOpen && vertical)
    {
        // Only the lower end is limited at this point, unlike the scrolls that have a stored
        // maximum.
        sc.designModalScroll = std::max (0.0f, sc.designModalScroll - 60.0f * dy);
        return done();
    }
    if (preferencesOpen && vertical)
    {
        sc.preferencesScroll = juce::jlimit (0.0f, std::max (0.0f, sc.preferencesMaxScroll), sc.preferencesScroll - 60.0f * s * dy);
        return done();
    }
    if (playbackSettingsOpen && vertical)
    {
        sc.modalScroll = std::max (0.0f, sc.modalScroll - 60.0f * dy);
        return done();
    }
    if (tuningSnapOpen && vertical && hoverHits (r.tuningSnapBox, mouse))
    {
        // Without a shown list the wheel still moves the list's offset; the modal's own offset
        // moves only when a list is shown and the mouse is outside it.
        if (! r.tuningListShown || hoverHits (r.tuningList, mouse))
            sc.tuningListScroll = std::max (0.0f, sc.tuningListScroll - 60.0f * dy);
        else
            sc.modalScroll = std::max (0.0f, sc.modalScroll - 60.0f * dy);
        return done();
    }
    // Has to stay below the modals that scroll and above the panels of the roll: an active overlay
    // ends the event here, so nothing under it reacts.
    if (isOverlayActive())
        return true;  // another modal: nothing moves, nothing repaints
    if (tool == kToolStamp && r.stampLibraryShown && vertical && hoverHits (playbackCursor.stampPanelRect, mouse))
    {
        sc.patternListScroll = std::max (0.0f, sc.patternListScroll - 60.0f * s * dy);
        return done();
    }
    if (expressionPanelOpen && expr.tabMaxScroll > 0.5f && hoverHits (expr.tabViewport, mouse))
    {
        // The tab row runs on whichever axis moved further, so a plain vertical wheel scrolls it
        // too.
        const float d = std::abs (dx) > std::abs (dy) ? dx : dy;
        expr.tabScroll = juce::jlimit (0.0f, expr.tabMaxScroll, expr.tabScroll - 90.0f * s * d);
        return done();
    }
    auto& take = timerState.take;
    if (tool == kToolPerform && take.recording && take.expressionMode != 0 && vertical)
    {
        // A full unit of wheel changes the value by 0.15, so 0.5 becomes 0.65, and it is held
        // within 0 to 1.
        take.expressionValue = juce::jlimit (0.0, 1.0, take.expressionValue + 0.15 * dy);
        return done();
    }
    return false;
}

void PianoRollEditor::wheelZoomAndScroll (const RollPointer& p, const juce::MouseWheelDetails& wheel)
{
    const float dx = wheel.deltaX, dy = wheel.deltaY;
    const auto mods = p.modifiers;
    const auto& settings = AppSettings::getInstance();
    // The speed setting applies to notched wheels only; smooth devices keep a factor of 1.
    const float u = wheel.isSmooth ? 1.0f : settings.mouseWheelSpeed;
    // With Shift held the motion may arrive on the horizontal axis, so the larger of the two is
    // used for the chord step.
    const float f = mods.isShiftDown() && std::abs (dx) > std::abs (dy) ? dx : dy;

    // The Stamp tool steps its chord (Alt zooms instead).
    if (tool == kToolStamp && std::abs (f) > 0.001f && ! mods.isAltDown())
    {
        if (! stepStampChord (*this, p, wheel, f))
            return;
        if (! isTimerRunning())
            startTimer (33);
        auto& st = hover.stamp;
        const bool output = processor != nullptr || static_cast<bool> (midiOut);
        if (chordSelection.chordPreviewEnabled && output && st.auditionRow >= 0)
        {
            // The sounding chord is released before the row is worked out and the new one started,
            // so the old notes do not hang on under it. This runs only while a preview row is
            // already set.
            releaseStampChord (false);
            const int row = yToNoteNumber (hover.stampGhostPos.y);
            if (row >= 0 && row <= 127)
                soundStampChord (row);
        }
        return;
    }

    if (mods.isCtrlDown() || mods.isAltDown())
    {
        if (wheel.isInertial)
            return;
        // Ctrl zooms time and wins when Alt is held too; Alt alone zooms the rows.
        const bool horizontal = mods.isCtrlDown();
        const float a = horizontal ? (std::abs (dx) >= std::abs (dy) ? -dx : dy) : dy;
        if (std::abs (a) < 0.001f)
            return;
        // Remembered past this event: if the key is let go while momentum events still arrive, the
        // scroll code below ignores them instead of letting the zoom turn into a scroll.
        hover.wheelZooming = true;
        const float k = wheel.isSmooth ? (horizontal ? 0.9f : 1.0f) : 0.3f * u;
        // The exponential makes equal steps in and out cancel: a notched delta of 1 at speed 1
        // gives about 1.35, and -1 about 0.74, whose product is 1. The limits 0.5 and 2 keep that
        // symmetry.
        const float factor = juce::jlimit (0.5f, 2.0f, std::exp (k * a));
        if (horizontal)
            zoomXAround (p.position.x, factor);
        else
            zoomYAround (p.position.y, factor);
        return;
    }

    const float visible = getVisibleBeats();
    if (mods.isShiftDown() && tool != kToolStamp)
    {
        // A positive delta moves towards earlier beats. With 16 beats visible, speed 1 and a delta
        // of 0.5, the view moves 0.64 beats.
        viewStartBeat = scrolledViewStart (*this, viewStartBeat - visible * 0.08f * u * dy);
        return;
    }

    // A fresh, non-momentum event without a zoom key ends the zoom gesture, and scrolling works
    // again from that event on.
    if (! wheel.isInertial)
        hover.wheelZooming = false;
    else if (hover.wheelZooming)
        return;
    const float l = settings.trackpadScrollSpeed;
    if (std::abs (dx) > 0.001f)
        viewStartBeat = scrolledViewStart (*this, viewStartBeat - visible * 0.06f * trackpadScrollCurve (wheel, dx, u, l));
    if (std::abs (dy) > 0.001f)
    {
        // The row step shrinks as the zoom grows: 0.1 rows at a zoomY of 128, 0.2 at 64. A
        // diagonal move uses the slightly larger 0.12.
        const float step = (std::abs (dx) > 0.001f ? 0.12f : 0.1f) * 128.0f / zoomY;
        scrollRows = scrolledRowsInWholePixels (*this, scrollRows - step * trackpadScrollCurve (wheel, dy, u, l));
    }
}

} // namespace tq
