// New-note defaults, small shared services and the helper operations of the handlers.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "ui/DeferredCalls.h"
#include "ui/RollColours.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>
#include <memory>

namespace tq
{

// ---- new-note defaults ----------------------------------------------------------------------

void PianoRollEditor::setFlatExpressionCurves (int noteId)
{
    // Mode 1 takes the values set by hand; any other mode repeats the last ones used.
    const bool manual = mpeDefaultsMode == 1;
    const double values[] = { manual ? manualPressure : lastPressure, manual ? manualSlide : lastSlide,
                              manual ? manualPan : lastPan };
    // Two points of equal value at 0 and 1 hold the curve level over the whole note.
    const auto flat = [] (double v) { return CCPointList { CCPoint { 0.0, v }, CCPoint { 1.0, v } }; };
    sequence->setNotePressurePoints (noteId, flat (values[0]));
    sequence->setNoteSlidePoints (noteId, flat (values[1]));
    sequence->setNotePanPoints (noteId, flat (values[2]));
}

void PianoRollEditor::applyBrushDesignToNote (int noteId)
{
    // The channel comes before the design test, so it applies with the design off as well. A
    // channel of 0 or less leaves the note's own channel alone.
    if (brushDesign.outputChannel > 0)
        sequence->setNoteOutputChannel (noteId, brushDesign.outputChannel);
    // Without a design the note gets the skin's note colour and a darker shade of it. The return
    // leaves its line width, point colour, gradient and expression colour as they were.
    if (! brushDesign.designOn)
    {
        const auto a = juce::Colour (getTheme().getCurrentSkin().note);
        sequence->setNoteColours (noteId, a.getARGB(), darkenBy (a, 0.8695652f).getARGB());
        sequence->setNoteDesignDefault (noteId, true);
        return;
    }
    sequence->setNoteColours (noteId, brushDesign.colourA, brushDesign.colourB);
    sequence->setNoteDesignDefault (noteId, true);
    sequence->setNoteLineWidth (noteId, brushDesign.lineWidth);
    // The clear matters for a note that already has a point colour, which would otherwise survive
    // the new design.
    if (brushDesign.pointColourSet)
        sequence->setNotePointColour (noteId, brushDesign.pointColour);
    else
        sequence->clearNotePointColour (noteId);
    // Own stops mark the preset index as the note's own (-1); without stops the preset stays.
    sequence->setNoteGradientStops (noteId, brushDesign.gradientStops);
    sequence->setNoteExprColour (noteId, brushDesign.exprColour,
                                 brushDesign.gradientStops.empty() ? brushDesign.exprGradient : -1);
    // A negative lane means that the brush sets none, and the note keeps its own.
    if (brushDesign.exprCCLane >= 0)
        sequence->setNoteExprCCLane (noteId, brushDesign.exprCCLane);
}

void PianoRollEditor::applyRowColourToNote (int noteId, int noteNumber)
{
    // Writes both colours, so it replaces those of applyBrushDesignToNote when it runs after it. A
    // row without an entry or without a colour changes nothing.
    const auto it = customNoteSettings.find (noteNumber);
    if (it != customNoteSettings.end() && it->second.hasColour)
        sequence->setNoteColours (noteId, it->second.colour, it->second.colour);
}

// ---- shared services ------------------------------------------------------------------------

void PianoRollEditor::strikeNotesById (const std::set<int>& ids)
{
    addNoteStrikes (std::vector<int> (ids.begin(), ids.end()));
}

bool PianoRollEditor::isPointInSelection (int noteId, int index) const
{
    if (selectedPoints.count ({ noteId, index }) != 0)
        return true;
    // A pressed segment counts as both of its end points, so segment 3 covers points 3 and 4. The
    // test for a negative segment is needed because -1 plus 1 would otherwise match point 0.
    return noteId == pressedSegment.first && pressedSegment.second >= 0
           && (index == pressedSegment.second || index == pressedSegment.second + 1);
}

bool PianoRollEditor::canShowPointLabels() const
{
    if (tool != kToolPencil && tool != kToolPoint)
        return false;
    if (selectedPoints.size() > 2)
        return true;
    // Exactly two points are ambiguous, since a selected segment can go with them. They get labels
    // on request, or with the point tool while no segment is selected; fewer than two get none.
    return selectedPoints.size() == 2 && (pointBoxRequested || (tool == kToolPoint && selectedSegments.empty()));
}

void PianoRollEditor::updateAuditionPitch()
{
    // Without a ghost note the result is the bare transposition.
    auditionPitch = auditionTranspose + (auditionGhost.has_value() ? auditionGhost->nn : 0);
}

juce::KeyPress PianoRollEditor::getStampAuditionKey() const
{
    const auto text = AppSettings::getInstance().stampAuditionKey;
    if (text.isNotEmpty())
    {
        // Text that does not parse to a valid key falls through to Shift+Space, just as empty text
        // does.
        const auto key = juce::KeyPress::createFromDescription (text);
        if (key.isValid())
            return key;
    }
    return juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0);
}

bool PianoRollEditor::isPerfTraceOn() const
{
    return processor != nullptr && processor->isPerfTraceEnabled();
}

void removeAndDeleteChildLater (juce::Component& parent, std::unique_ptr<juce::Component>& child)
{
    if (child == nullptr)
        return;
    // The child is detached first, while the pointer is still held, because its deletion is left
    // to deleteComponentLater.
    parent.removeChildComponent (child.get());
    deleteComponentLater (std::move (child));
}

void separateSoloNotes (std::vector<const NoteData*>& notes, std::vector<const NoteData*>& soloed)
{
    // Both lists keep the notes' relative order. Soloed notes are appended to whatever the
    // caller's list already holds, and the pointers stay owned by the caller's source.
    std::vector<const NoteData*> rest;
    rest.reserve (notes.size());
    for (const auto* n : notes)
        (n->solo ? soloed : rest).push_back (n);
    notes.swap (rest);
}

// ---- hit tests and coordinates --------------------------------------------------------------

bool PianoRollEditor::isPointInOpenPanel (float x, float y) const
{
    // An open help strip hides the panels from this test, even where their rectangles contain the
    // point.
    if (helpStripOpen)
        return false;
    return (statesPanelOpen && statesPanelRect.contains (x, y)) || (scanSectionOpen && scanSectionRect.contains (x, y))
           || (linkPanelOpen && linkPanelRect.contains (x, y));
}

bool PianoRollEditor::isOutsideNoteRows (float y) const
{
    const int n = static_cast<int> (rowNoteTable.size());
    // Folded rows start and end at whatever notes the table holds, so both limits come from it.
    // The upper edge counts as inside and the lower edge as outside.
    const int top = rowsFolded ? rowToPitch (0) : 127;
    if (y < noteNumberToY (top))
        return true;
    // The lower bound of 0 keeps the row index from becoming -1 when the table is empty.
    const int bottom = rowsFolded ? rowToPitch (std::max (0, n - 1)) : 0;
    return y >= noteNumberToY (bottom) + getRowHeight();
}

double PianoRollEditor::yToPitchCentred (float y) const
{
    if (rowsFolded)
        return yToNoteNumber (y);
    const float rh = static_cast<float> (getHeight() - headerHeight) / (128.0f / zoomY);
    // The added half makes the middle of a row give its whole note: row position 67.5 gives 60,
    // where yToPitch would give 59.5. Folded rows yield whole notes instead.
    return 127.0 - ((y - static_cast<float> (headerHeight)) / rh + scrollRows) + 0.5;
}

double PianoRollEditor::clampTransposeForNote (int noteId, double delta) const
{
    for (const auto& n : noteCache)
        if (n.id == noteId)
            return juce::jlimit (static_cast<double> (-n.nn), static_cast<double> (127 - n.nn), delta);
    return delta;
}

bool PianoRollEditor::isSegmentSelected (int noteId, int segmentIndex) const
{
    return selectedSegments.count ({ noteId, segmentIndex }) != 0;
}

// ---- edit mode ------------------------------------------------------------------------------

void PianoRollEditor::setEditLane (int mode)
{
    editMode = mode;
    bool flag = false;
    // Entering mode 12 records the view's start and scroll, and whether follow was off. Entering
    // it again overwrites that record.
    if (mode == 12)
    {
        editModeNoFollow = uiFollow == 0;
        editModeSavedStart = viewStartBeat;
        editModeSavedRows = scrollRows;
    }
    else
    {
        flag = mode == 3 || mode == 4;
    }
    // Edit modes 3 and 4 make the playback engine hold the notes being edited.
    if (processor != nullptr)
        processor->engine.holdEditedNotes.store (flag);
}

void PianoRollEditor::clearEditLane()
{
    // Drops the mode and releases the engine's hold; the view recorded for mode 12 is not restored
    // here.
    editMode = 0;
    if (processor != nullptr)
        processor->engine.holdEditedNotes.store (false);
}

// ---- notes and selection --------------------------------------------------------------------

void PianoRollEditor::ensurePitchPoints (int noteId)
{
    for (const auto& n : noteCache)
    {
        if (n.id != noteId)
            continue;
        // Notes that already have pitch points are left as they are, and an id missing from the
        // cache does nothing.
        if (n.PP.empty())
            sequence->ensurePitchCurveEnds (noteId);
        return;
    }
}

void PianoRollEditor::clearEditFlash()
{
    editFlashKind = 0;
    editFlashVisible = false;
    editFlash = {};
}

void PianoRollEditor::applyBrushDesignToSelection()
{
    // The picker's target may lie outside the selection, so it is handled first and then skipped
    // in the loop to avoid a second pass.
    applyBrushDesignToNote (colourPickerTarget);
    for (const int id : selectedNoteIds)
        if (id != colourPickerTarget)
            applyBrushDesignToNote (id);
}

void PianoRollEditor::applyColoursToSelection (Argb colourA, Argb colourB)
{
    // Covers the same notes as applyBrushDesignToSelection but changes nothing except the two
    // colours.
    sequence->setNoteColours (colourPickerTarget, colourA, colourB);
    for (const int id : selectedNoteIds)
        if (id != colourPickerTarget)
            sequence->setNoteColours (id, colourA, colourB);
}

void PianoRollEditor::selectNoteWithTwins (int noteId)
{
    selectedNoteIds.insert (noteId);
    // The second set lets selectNotesAlongStroke pass over notes this stroke has already taken.
    strokeSelectedIds.insert (noteId);
}

void PianoRollEditor::selectNoteAt (float x, float y)
{
    const int id = findNoteAt (x, y, true, false);
    if (id >= 0)
        selectNoteWithTwins (id);
}

void PianoRollEditor::selectNotesAlongStroke (float x, float y)
{
    if (strokeActive)
    {
        const float distance = std::hypot (x - strokeLastX, y - strokeLastY);
        // Samples the path about every 3 pixels so that a fast drag does not jump over notes: 10
        // pixels give 4 samples. The lower limit of 1 avoids a division by zero when the pointer
        // has not moved, and beyond 1200 pixels the samples spread out.
        const int n = juce::jlimit (1, 400, static_cast<int> (std::ceil (distance / 3.0f)));
        // Starts at 1 because the previous call has already tested the stroke's last position.
        for (int i = 1; i <= n; ++i)
        {
            const float f = static_cast<float> (i) / static_cast<float> (n);
            const int id = findNoteAt (strokeLastX + (x - strokeLastX) * f, strokeLastY + (y - strokeLastY) * f, true,
                                        false);
            if (id >= 0 && strokeSelectedIds.count (id) == 0)
            {
                selectNoteWithTwins (id);
                repaint();
            }
        }
    }
    else
    {
        selectNoteAt (x, y);
    }
    strokeLastX = x;
    strokeLastY = y;
    // The next call continues from this position, so strokeActive must be false again before a new
    // stroke begins, or the two would be joined.
    strokeActive = true;
}

// ---- loop -----------------------------------------------------------------------------------

float PianoRollEditor::getLoopEndX() const
{
    const double ppb = (getWidth() - keyboardWidth) / (static_cast<double> (timelineBeats) / zoomX);
    const auto xOf = [this, ppb] (double b) { return static_cast<float> (keyboardWidth + (b - viewStartBeat) * ppb); };

    // An automatic end with a ghosted marker sits 16 pixels to the right of the wrap start, a
    // distance that does not change with zoom.
    if (! loopEndManual && loopMarkerGhosted)
        return xOf (loopWrapStart) + 16.0f;
    if (loopMarkerGhosted)
    {
        if (loopEndBeat > 0.0)
            return xOf (loopEndBeat);
        // A manual end that has no beat yet takes the end of the last note, rounded up to a whole
        // bar: with four-beat bars, 9 becomes 12. Without notes it is four bars.
        const double bar = getBeatsPerBar();
        double end = 4.0 * bar;
        if (! noteCache.empty())
        {
            double last = 0.0;
            for (const auto& n : noteCache)
                last = std::max (last, n.start + n.len);
            end = std::ceil (last / bar) * bar;
        }
        return xOf (end);
    }
    return xOf (getPlaybackEndBeat());
}

// ---- curve points and small records ---------------------------------------------------------

void clampBezierHandles (CCPoint& p)
{
    // The handles are offsets from the point's value, so the limits keep value plus offset within
    // 0 to 1. A value of 0.8 allows -0.8 to 0.2.
    p.hiy = juce::jlimit (-p.v, 1.0 - p.v, p.hiy);
    p.hoy = juce::jlimit (-p.v, 1.0 - p.v, p.hoy);
}

float brushDetailToTolerance (float detail)
{
    if (detail < 0.0f)
        return 0.02f;
    // Squaring gives finer control at the low end: 0.5 yields 0.515 and 1 yields 2. Larger details
    // count as 1.
    const float d = std::min (detail, 1.0f);
    return 0.02f + 1.98f * d * d;
}

double mapLevelCurve (double level, double floorDb, double knee, double gamma)
{
    // Maps -90 to 0 dB onto 0 to 1, the scale that level is compared on, so a floor of -45 dB
    // becomes 0.5.
    const double f = juce::jlimit (0.0, 1.0, (floorDb + 90.0) / 90.0);
    if (level < f)
        return 0.0;
    const double r = 1.0 - f;
    // The minimum divisors guard against a floor of 0 dB or a knee of 0. With level 0.75, floor
    // 0.5, knee 0.5 and gamma 1, t is 0.5 and u is 1, so the result is 0.5.
    const double t = juce::jlimit (0.0, 1.0, (level - f) / std::max (r, 0.001));
    const double u = juce::jlimit (0.0, 1.0, (level - f) / std::max (r * knee, 0.0001));
    const double s = u * u * (3.0 - 2.0 * u) * t;
    if (s <= 0.003)
        return 0.0;
    return std::pow (s, 1.0 / std::max (gamma, 0.1));
}

std::vector<std::pair<double, double>> tileChopRhythm (double period, const std::vector<std::pair<double, double>>& pairs,
                                                       double gapPercent, double s, double length)
{
    std::vector<std::pair<double, double>> slices;
    // A period near zero would make the loop below run for an enormous number of rounds, or
    // without end.
    if (pairs.empty() || period < 0.001)
        return slices;
    for (double r = 0.0; r < length; r += period)
    {
        for (const auto& [onset, end] : pairs)
        {
            const double d = r + onset;
            if (d >= length)
                continue;
            // The slice is cut at the length before the gap shortens it. With period 4, one pair
            // from 0 to 1, a gap of 50, s of 8 and length 6, the slices are 8 to 8.5 and 12 to
            // 12.5. The minimum of 0.01 keeps a slice even at a full gap.
            const double len = (1.0 - gapPercent / 100.0) * (std::min (length, r + end) - d);
            slices.emplace_back (d + s, d + s + std::max (0.01, len));
        }
    }
    return slices;
}

void SequenceEditScope::take (NoteSequence& s)
{
    // Ends any update still held, so each beginUpdate is matched before the pointer is replaced.
    // The sequence must outlive the hold, since a plain pointer is kept.
    release();
    s.beginUpdate();
    seq = &s;
    active = true;
}

void SequenceEditScope::release()
{
    // The active flag makes a second release harmless, although the pointer itself is not cleared.
    if (active && seq != nullptr)
        seq->endUpdate();
    active = false;
}

} // namespace tq
