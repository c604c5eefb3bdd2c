/*
 * Paints the Quantize panel and turns presses, drags and keys into edits of one settings struct.
 * Each paint first lays out the control rectangles in units, and the mouse and tooltip code
 * converts pixels to units and tests those same rectangles, so no control can be hit before the
 * first paint. An edit goes through notifyChange, which hands the settings to the owner and
 * repaints. The owner reports back through showResult, whose stored numbers feed the ringed pills
 * and the chord line. Apply and Cancel only call the owner; the panel keeps no earlier settings to
 * go back to.
 */
#include "tools/dialogs/QuantizeDialog.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"

#include <cmath>

namespace tq
{
namespace
{

// The order is a contract: pill 0 is Auto, and pill i above 0 stands for kDivisions[i - 1], so
// "1/16" at index 3 gives division 4. gridPillOf is the way back.
const juce::StringArray kGridLabels { "Auto", "1/4", "1/8", "1/16", "1/32" };
// The index of a label here is stored unchanged in settings.tupletMode, so reordering the labels
// changes what a click means.
const juce::StringArray kTupletLabels { "Str", "Trip", "Auto" };
const juce::StringArray kAnchorLabels { "None", "Middle", "End" };
constexpr int kDivisions[] = { 1, 2, 4, 8 };

// Cells touch without a gap. With x 106 and width 50 they start at 106, 156, 206 and so on; a
// point on a shared edge belongs to the right-hand cell, because contains leaves out the right
// edge.
std::vector<juce::Rectangle<float>> pillCells (float x, float y, float width, int count)
{
    std::vector<juce::Rectangle<float>> cells;
    for (int i = 0; i < count; ++i)
        cells.push_back ({ x + width * static_cast<float> (i), y, width, 24.0f });
    return cells;
}

// Copies as many cells as both sides have; targets beyond the end of the vector keep their old
// rectangles.
template <size_t N>
void store (std::array<juce::Rectangle<float>, N>& target, const std::vector<juce::Rectangle<float>>& cells)
{
    for (size_t i = 0; i < N && i < cells.size(); ++i)
        target[i] = cells[i];
}

// Gives the first match, or -1 for none. Rectangles that have not been laid out are empty and
// contain no point, so they also give -1.
template <size_t N>
int indexContaining (const std::array<juce::Rectangle<float>, N>& rects, juce::Point<float> p)
{
    for (size_t i = 0; i < N; ++i)
        if (rects[i].contains (p))
            return static_cast<int> (i);
    return -1;
}

} // namespace

// The floor of 0.5 also keeps every division by this scale, as in toUnits and the layout, away
// from zero.
float QuantizeDialog::unitScale()
{
    return std::max (AppSettings::getInstance().getUiScale(), 0.5f);
}

juce::Rectangle<int> QuantizeDialog::designBounds()
{
    const float k = unitScale();
    // The products are cut to whole pixels: a scale of 1.25 gives 710 x 375.
    return { 0, 0, static_cast<int> (568.0f * k), static_cast<int> (300.0f * k) };
}

QuantizeDialog::QuantizeDialog()
{
    setWantsKeyboardFocus (true);
    // The hover looks are read from the mouse position during paint, so the panel has to repaint
    // when the mouse enters or leaves.
    setRepaintsOnMouseActivity (true);
    setSize (designBounds().getWidth(), designBounds().getHeight());
}

QuantizeDialog::~QuantizeDialog() = default;

TimingPanelFonts QuantizeDialog::fonts()
{
    return { [] (float size) { return makeScaledPanelFont (makeJuraMediumFont (size)); },
             [] (float size) { return makeScaledPanelFont (makeJuraSemiBoldFont (size)); } };
}

float QuantizeDialog::pillWidthFor (const juce::StringArray& labels)
{
    const auto f = fonts();
    float widest = 0.0f;
    // Both faces are measured, so the width does not depend on which pill is chosen and the row
    // stays put when the choice moves. A widest label of 31.2 units gives 32 + 20 = 52.
    for (const auto& label : labels)
        widest = std::max ({ widest, f.medium (12.5f).getStringWidthFloat (label), f.semiBold (12.5f).getStringWidthFloat (label) });
    return std::ceil (widest) + 20.0f;
}

int QuantizeDialog::gridPillOf (int division)
{
    switch (division)
    {
        case 1: return 1;
        case 2: return 2;
        case 4: return 3;
        default: return 4;
    }
}

int QuantizeDialog::selectedPill (bool endRow) const
{
    // The Auto flag wins over the stored division, which stays in the settings while Auto is on.
    if (endRow ? settings.inferEnd : settings.inferStart)
        return 0;
    return gridPillOf (endRow ? settings.endDivision : settings.startDivision);
}

int QuantizeDialog::ringedPill (bool endRow) const
{
    // A ring appears only in Auto, and comes from the division last reported to showResult, not
    // from the settings: a reported 4 rings pill 3, "1/16".
    if (! (endRow ? settings.inferEnd : settings.inferStart))
        return -1;
    return gridPillOf (endRow ? shownEndDivision : shownStartDivision);
}

int QuantizeDialog::selectedAnchor() const
{
    // Middle wins should both flags be set; mouseDown sets at most one of them.
    return settings.anchorMiddle ? 1 : (settings.anchorEnd ? 2 : 0);
}

void QuantizeDialog::notifyChange()
{
    // The callback comes before the repaint. showResult does not repaint by itself, so a result
    // the owner stores during this call is drawn by the repaint below.
    if (onChange)
        onChange (settings);
    repaint();
}

void QuantizeDialog::layoutHitRects()
{
    // Runs at the start of each paint, so the hit areas follow the current size, scale and font
    // widths. W and H are the panel's size back in units.
    const float k = unitScale();
    const float W = static_cast<float> (getWidth()) / k, H = static_cast<float> (getHeight()) / k;
    const float P = pillWidthFor (kGridLabels), Q = pillWidthFor (kTupletLabels), R = pillWidthFor (kAnchorLabels);
    // The tuplet pills end 16 units from the right edge, but start no nearer than 76 units after
    // the five grid pills, which leaves room for their caption. With W 568, P 48 and Q 40: max
    // (432, 422) = 432.
    const float T = std::max (W - 16.0f - 3.0f * Q, 106.0f + 5.0f * P + 76.0f);
    closeRect = { W - 38.0f, 10.0f, 22.0f, 22.0f };
    // Apply ends 16 units from the right edge, and Cancel ends 8 units to the left of Apply.
    cancelRect = { W - 178.0f, H - 38.0f, 76.0f, 22.0f };
    applyRect = { W - 94.0f, H - 38.0f, 78.0f, 22.0f };
    store (startPills, pillCells (106.0f, 64.0f, P, 5));
    store (endPills, pillCells (106.0f, 98.0f, P, 5));
    store (tupletPills, pillCells (T, 64.0f, Q, 3));
    store (anchorPills, pillCells (106.0f, 219.0f, R, 3));
    knobRects = { juce::Rectangle<float> (106.0f, 142.0f, 54.0f, 54.0f), juce::Rectangle<float> (238.0f, 142.0f, 54.0f, 54.0f) };
}

juce::Point<float> QuantizeDialog::toUnits (juce::Point<float> pixels) const
{
    return pixels / unitScale();
}

int QuantizeDialog::knobAt (juce::Point<float> p) const
{
    // Knobs react 8 units beyond their squares: START covers x 98 to 168 and END 230 to 300, so
    // the two never overlap. The result counts from 1 because 0 means no knob, as in activeKnob.
    for (int i = 0; i < 2; ++i)
        if (knobRects[static_cast<size_t> (i)].expanded (8.0f).contains (p))
            return i + 1;
    return 0;
}

juce::String QuantizeDialog::tooltipAt (juce::Point<float> p) const
{
    if (closeRect.contains (p) || cancelRect.contains (p))
        return "Close and restore everything (Esc)";
    if (applyRect.contains (p))
        return "Commit as one undo step (Enter)";
    for (const bool endRow : { false, true })
    {
        const int i = indexContaining (endRow ? endPills : startPills, p);
        const juce::String what = endRow ? "ends" : "starts";
        if (i == 0)
            return "One division inferred for all " + what
                   + " - the coarsest that explains them. The ringed pill shows what it picked.";
        // The pill index is also the label index here; Auto has already returned above.
        if (i > 0)
            return "Pull note " + what + " to " + kGridLabels[i] + " gridlines";
    }
    switch (indexContaining (tupletPills, p))
    {
        case 0: return "Straight subdivisions only";
        case 1: return "Triplet subdivisions only";
        case 2: return "Each note picks straight or triplet. Straight is favoured - triplets only win when clearly closer.";
        default: break;
    }
    switch (knobAt (p))
    {
        case 1:
            return "Moves the whole note toward the grid by its start. A note that scoops into its pitch anchors on the "
                   "arrival. 100% lands exactly on the line.";
        case 2:
            return "Additionally pulls the note's END to the END GRID above, stretching the note. Ends usually want a finer "
                   "grid than starts. Start 0 + End up = only the tails move.";
        default: break;
    }
    switch (indexContaining (anchorPills, p))
    {
        case 0: return "Anchor nothing: the whole note slides to the grid, keeping the length it was played with.";
        case 1:
            return "Anchor each note's midpoint where it sits. Pull the start and the first half stretches to fit while the "
                   "second half stays exactly as played - and the mirror for the end.";
        case 2:
            return "Anchor the end wherever the END knob put it. The start still moves and the note stretches, but the end "
                   "no longer rides along with it.";
        default: return {};
    }
}

juce::String QuantizeDialog::getTooltip()
{
    return tooltipAt (toUnits (getMouseXYRelative().toFloat()));
}

// ---- mouse and keys ----------------------------------------------------------------------

void QuantizeDialog::mouseDown (const juce::MouseEvent& e)
{
    // Each press starts with no drag running, so moving the mouse after pressing a button or a
    // pill changes nothing.
    activeKnob = 0;
    windowDragging = false;
    const auto p = toUnits (e.position);
    if (closeRect.contains (p) || cancelRect.contains (p))
    {
        if (onCancel)
            onCancel();  // may delete this
        return;
    }
    if (applyRect.contains (p))
    {
        if (onApply)
            onApply();
        return;
    }
    for (const bool endRow : { false, true })
    {
        const int i = indexContaining (endRow ? endPills : startPills, p);
        if (i < 0)
            continue;
        auto& infer = endRow ? settings.inferEnd : settings.inferStart;
        auto& division = endRow ? settings.endDivision : settings.startDivision;
        // Auto sets only the flag and leaves the division as it was. Any other pill clears the
        // flag and stores its division: "1/8" is i = 2, so kDivisions[1] = 2.
        infer = i == 0;
        if (i > 0)
            division = kDivisions[i - 1];
        notifyChange();
        return;
    }
    if (const int i = indexContaining (tupletPills, p); i >= 0)
    {
        settings.tupletMode = i;
        notifyChange();
        return;
    }
    if (const int i = indexContaining (anchorPills, p); i >= 0)
    {
        // Both flags are written on each click, so at most one stays set and "None" clears both.
        settings.anchorMiddle = i == 1;
        settings.anchorEnd = i == 2;
        notifyChange();
        return;
    }
    if (const int knob = knobAt (p); knob != 0)
    {
        activeKnob = knob;
        // The drag works from the press position and the value at that moment, not from step to
        // step, so rounding cannot build up and a pointer that overshoots an end must come back
        // before the value moves.
        dragStartY = e.position.y;
        dragStartValue = knob == 1 ? settings.startStrength : settings.endStrength;
        return;
    }
    // A press that hits no control moves the panel. The limits keep at least 40 pixels of its
    // height and 60 of its width on screen.
    constrainer.setMinimumOnscreenAmounts (40, 60, 40, 60);
    dragger.startDraggingComponent (this, e);
    windowDragging = true;
}

void QuantizeDialog::mouseDrag (const juce::MouseEvent& e)
{
    if (windowDragging)
    {
        dragger.dragComponent (this, e, &constrainer);
        return;
    }
    if (activeKnob == 0)
        return;
    // Moving up raises the value by 0.008 per unit, so 125 units span the whole range. From 0.5, a
    // move of 25 units up gives 0.7; at scale 2 that takes 50 pixels.
    const float v = juce::jlimit (0.0f, 1.0f, dragStartValue + (dragStartY - e.position.y) / unitScale() * 0.008f);
    (activeKnob == 1 ? settings.startStrength : settings.endStrength) = v;
    notifyChange();
}

void QuantizeDialog::mouseUp (const juce::MouseEvent&)
{
    activeKnob = 0;
    windowDragging = false;
}

bool QuantizeDialog::keyPressed (const juce::KeyPress& key)
{
    return handleTimingPanelKey (key, onCancel, onApply);
}

// ---- painting ----------------------------------------------------------------------------

void QuantizeDialog::drawSectionLabel (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text) const
{
    g.setFont (fonts().medium (13.0f));
    g.setColour (getTheme().getAccentColour());
    g.drawText (text, r, juce::Justification::centredLeft, true);
}

void QuantizeDialog::drawDivider (juce::Graphics& g, float y) const
{
    const float W = static_cast<float> (getWidth()) / unitScale();
    drawTimingDivider (g, 16.0f, W - 16.0f, y, 1.0f, 1.0f);
}

void QuantizeDialog::drawPillRow (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& cells,
                                  const juce::StringArray& labels, int selected, int ringed) const
{
    TimingPillRow row { cells, labels, selected, ringed, -1, true, true };
    // A relative mouse position exists even when the mouse is elsewhere, so hovering also needs
    // isMouseOver.
    if (isMouseOver())
    {
        const auto m = toUnits (getMouseXYRelative().toFloat());
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].contains (m))
                row.hovered = static_cast<int> (i);
    }
    drawTimingPillRow (g, row, 1.0f, fonts());
}

void QuantizeDialog::drawKnob (juce::Graphics& g, juce::Rectangle<float> r, float value) const
{
    drawTimingKnob (g, r, value, 0.0f, 1.0f);
    g.setFont (fonts().semiBold (12.0f));
    g.setColour (juce::Colours::white);
    // The text's y is fixed rather than taken from the rectangle: 162 is the knob top of 142 plus
    // 20, which centres 14 units of text in 54. Moving the knobs in layoutHitRects means changing
    // it too.
    g.drawText (juce::String (static_cast<int> (std::lround (value * 100.0f))) + "%", r.getX(), 162.0f, 54.0f, 14.0f,
                juce::Justification::centred, false);
}

void QuantizeDialog::drawButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool primary) const
{
    const bool hovered = isMouseOver() && r.contains (toUnits (getMouseXYRelative().toFloat()));
    drawTimingButton (g, r, text, primary, true, hovered, fonts());
}

juce::String QuantizeDialog::chordNotesText (int runs, int smallestRun, int largestRun, int moved, int notes)
{
    // Runs of equal size show one number, others a range. For 2 runs of 3 to 4 notes with 5 of 12
    // moved: "Chord lock holds 2 runs of 3-4 notes to their smallest shift: 5 of 12 notes move".
    const juce::String sizes = smallestRun == largestRun ? juce::String (smallestRun)
                                                         : juce::String (smallestRun) + "-" + juce::String (largestRun);
    return "Chord lock holds " + juce::String (runs) + (runs == 1 ? " run of " : " runs of ") + sizes + " notes to "
           + (runs == 1 ? "its" : "their") + " smallest shift: " + juce::String (moved) + " of " + juce::String (notes)
           + (notes == 1 ? " note moves" : " notes move");
}

bool QuantizeDialog::showResult (const QuantizeResult& result, int notes)
{
    // The two arrays are paired by index, so a new value has to go to the same place in both.
    const std::array<std::int32_t, 8> now { result.startDivisionUsed, result.endDivisionUsed, result.chordNotes,
                                             result.chordRuns, result.smallestRun, result.largestRun,
                                             result.movedNotes, notes };
    std::array<std::int32_t*, 8> shown { &shownStartDivision, &shownEndDivision, &shownChordNotes, &shownChordRuns,
                                         &shownSmallestRun, &shownLargestRun, &shownMovedNotes, &shownNotes };
    bool changed = false;
    // The loop does not stop at the first difference, since each field must be brought up to date.
    // The caller learns whether a repaint is worthwhile.
    for (size_t i = 0; i < now.size(); ++i)
        if (*shown[i] != now[i])
        {
            *shown[i] = now[i];
            changed = true;
        }
    return changed;
}

void QuantizeDialog::paint (juce::Graphics& g)
{
    layoutHitRects();
    const float k = unitScale();
    const auto accent = getTheme().getAccentColour();
    // The background takes pixel bounds, so it is drawn before the transform; everything after the
    // transform is in units. Swapping the two would scale the background twice.
    drawTimingPanel (g, getLocalBounds().toFloat());
    g.addTransform (juce::AffineTransform::scale (k));
    const float W = static_cast<float> (getWidth()) / k;
    const auto asVector = [] (const auto& rects) { return std::vector<juce::Rectangle<float>> (rects.begin(), rects.end()); };

    g.setFont (fonts().semiBold (20.0f));
    g.setColour (juce::Colours::white);
    g.drawText ("Quantize", 16.0f, 10.0f, 200.0f, 24.0f, juce::Justification::centredLeft, true);
    drawTimingGrip (g, W / 2.0f, 1.0f);
    drawTimingCloseCross (g, closeRect, isMouseOver() && closeRect.contains (toUnits (getMouseXYRelative().toFloat())), fonts());
    g.setFont (fonts().medium (11.0f));
    g.setColour (accent);
    g.drawText ("Live preview on selection  |  Shift+Q opens this  |  Q repeats it", 16.0f, 36.0f, W - 32.0f, 14.0f,
                juce::Justification::centredLeft, true);
    drawDivider (g, 58.0f);

    drawSectionLabel (g, { 16.0f, 64.0f, 160.0f, 24.0f }, "START GRID");
    drawPillRow (g, asVector (startPills), kGridLabels, selectedPill (false), ringedPill (false));
    // The caption hangs on the first tuplet pill, so it follows when wide grid pills push that row
    // to the right.
    drawSectionLabel (g, { tupletPills[0].getX() - 60.0f, 64.0f, 48.0f, 24.0f }, "TUPLET");
    drawPillRow (g, asVector (tupletPills), kTupletLabels, settings.tupletMode, -1);
    drawSectionLabel (g, { 16.0f, 98.0f, 160.0f, 24.0f }, "END GRID");
    drawPillRow (g, asVector (endPills), kGridLabels, selectedPill (true), ringedPill (true));
    drawDivider (g, 132.0f);

    const char* const knobNames[] = { "START", "END" };
    for (int i = 0; i < 2; ++i)
    {
        const auto r = knobRects[static_cast<size_t> (i)];
        drawKnob (g, r, i == 0 ? settings.startStrength : settings.endStrength);
        g.setFont (fonts().medium (11.5f));
        g.setColour (accent);
        g.drawText (knobNames[i], r.getX() - 12.0f, 199.0f, 78.0f, 14.0f, juce::Justification::centred, false);
    }
    if (shownChordNotes > 0)
    {
        // Notes that start together move by one shift: say how many, and what moved.
        g.setFont (fonts().medium (11.0f));
        g.setColour (accent);
        // The box starts 18 units after the END knob and ends 16 units before the right edge. The
        // text may wrap to three lines, and the scale of 1.0 keeps it from being squeezed
        // sideways.
        g.drawFittedText (chordNotesText (shownChordRuns, shownSmallestRun, shownLargestRun, shownMovedNotes, shownNotes),
                          juce::Rectangle<float> (310.0f, 144.0f, W - 326.0f, 48.0f).toNearestInt(),
                          juce::Justification::centredLeft, 3, 1.0f);
    }
    drawSectionLabel (g, { 16.0f, 219.0f, 160.0f, 24.0f }, "ANCHOR");
    drawPillRow (g, asVector (anchorPills), kAnchorLabels, selectedAnchor(), -1);
    drawButton (g, cancelRect, "Cancel", false);
    drawButton (g, applyRect, "Apply", true);
}

} // namespace tq
