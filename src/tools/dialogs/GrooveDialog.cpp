/*
 * Runs the groove panel: it edits one settings object through four knobs and two rows of pills,
 * and reports each edit and button press through callbacks. Painting also fixes the geometry,
 * since it computes the rectangles that the mouse and tooltip code test, so a region can be hit
 * only after a paint. A press picks a button, a pill, a knob or, failing those, a drag of the
 * whole panel. Knob changes go into the settings first and are then announced by notifyChange.
 * Cancelling only calls its callback; the settings held here are not rolled back.
 */
#include "tools/dialogs/GrooveDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

#include <cmath>

namespace tq
{
namespace
{

// Converts design units to pixels, truncating: at a scale of 1.25, 286 units give 357 pixels, not
// 357.5. Each length is truncated on its own, so sums of converted lengths can differ by a pixel
// from the converted sum.
int units (float n)
{
    return static_cast<int> (n * getUiScaleFactor());
}

// A plain char pointer given to juce::String is taken as ASCII, so text with multi-byte characters
// has to be marked as UTF-8.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// Both arrays are indexed by knob id minus 1. Their order has to match the ids, because paint and
// knobAt turn an index into an id by adding 1.
const char* const kKnobNames[] = { "SWING", "TIGHTEN", "ACCENT", "TAIL" };
const float kKnobX[] = { 34.0f, 146.0f, 258.0f, 370.0f };

} // namespace

GrooveDialog::GrooveDialog()
{
    // Key presses reach keyPressed only while the panel can hold the keyboard focus. The next line
    // keeps the hover looks current, as paint reads the mouse position itself.
    setWantsKeyboardFocus (true);
    setRepaintsOnMouseActivity (true);
    setSize (units (520), units (286));
}

GrooveDialog::~GrooveDialog() = default;

// The one route by which a changed setting leaves the panel. The new value must already be in
// settings, because the callback receives the whole object and the repaint reads it.
void GrooveDialog::notifyChange()
{
    if (onChange)
        onChange (settings);
    repaint();
}

float GrooveDialog::knobValue (int knob) const
{
    switch (knob)
    {
        case swingKnob: return settings.swing;
        // The tighten knob is stored as shape and the tail knob as tailFollow; setKnobValue must
        // keep the same pairing.
        case tightenKnob: return settings.shape;
        case accentKnob: return settings.accent;
        case tailKnob: return settings.tailFollow;
        default: return 0.0f;
    }
}

void GrooveDialog::setKnobValue (int knob, float value)
{
    switch (knob)
    {
        case swingKnob: settings.swing = value; break;
        case tightenKnob: settings.shape = value; break;
        case accentKnob: settings.accent = value; break;
        case tailKnob: settings.tailFollow = value; break;
        default: break;
    }
}

// Maps a setting to the knob's travel from 0 to 1. Swing covers -1 to 1.5, a span of 2.5, so 0
// sits at 0.4 and 1 at 0.8. Accent and tail cover -1 to 1 with 0 in the middle, and tighten is
// already 0 to 1.
float GrooveDialog::knobPosition (int knob, const GrooveSettings& g)
{
    switch (knob)
    {
        case swingKnob: return juce::jlimit (0.0f, 1.0f, (g.swing + 1.0f) / 2.5f);
        case tightenKnob: return g.shape;
        case accentKnob: return g.accent * 0.5f + 0.5f;
        case tailKnob: return g.tailFollow * 0.5f + 0.5f;
        default: return 0.0f;
    }
}

// Where a value of zero lies on the travel. These numbers must equal what knobPosition gives for
// zero, so a change to a knob's range has to be made in both places.
float GrooveDialog::knobZero (int knob)
{
    switch (knob)
    {
        case swingKnob: return 0.4f;
        case tightenKnob: return 0.0f;
        default: return 0.5f;
    }
}

juce::String GrooveDialog::readoutText (int knob, float value)
{
    const auto percent = juce::String (static_cast<int> (std::lround (value * 100.0f))) + "%";
    // Negative values bring their own minus sign. Tighten gets no plus because it has no negative
    // side to be told apart from.
    if (knob != tightenKnob && value > 0.0005f)
        return "+" + percent;
    return percent;
}

juce::String GrooveDialog::mpcText (float swing)
{
    // Swing 0 stands for an even 50 percent split and each full unit adds a sixth of 100: 1 gives
    // 66.7, 1.5 gives 75.0 and -1 gives 33.3. Values within 0.001 of zero read as straight.
    if (std::abs (swing) > 0.001f)
        return utf8 ("\xe2\x89\x88 MPC ") + juce::String (50.0 + static_cast<double> (swing) * 100.0 / 6.0, 1);
    return "straight";
}

juce::String GrooveDialog::rangeTooltip (const juce::String& description, const juce::String& lowest,
                                         const juce::String& highest, const juce::String& note)
{
    return description + "\n\nLowest:  " + lowest + "\nHighest:  " + highest + "\n\n" + note;
}

// Each knob accepts presses 8 units beyond its 58-unit square, making 74 units. Neighbours start
// 112 units apart, so the enlarged areas do not overlap and the first match is the only one.
int GrooveDialog::knobAt (juce::Point<int> p) const
{
    for (int i = 0; i < 4; ++i)
        if (knobRects[static_cast<size_t> (i)].expanded (units (8)).contains (p))
            return i + 1;
    return noKnob;
}

juce::String GrooveDialog::tooltipAt (juce::Point<int> p) const
{
    if (closeRect.contains (p) || cancelRect.contains (p))
        return "Close and put everything back (Esc)";
    if (keepRect.contains (p))
        return "Keep the groove running: the grid stays swung, notes sit in the pocket, and new notes are born in it. "
               "Re-open any time to change or remove it.";
    if (bakeRect.contains (p))
    {
        // The Bake button keeps a tooltip while there are no notes, to explain why it does
        // nothing.
        if (! hasNotes)
            return "Nothing to bake yet - there are no notes on the roll. The groove still runs on the grid, and anything "
                   "you draw is born in it.";
        return "Bake: the notes stay exactly where they are and the groove is forgotten, so the grid springs back to "
               "straight and the notes carry the feel themselves.";
    }
    if (gridPills[0].contains (p))
        return "Swing the 8th offbeats - the jazz and shuffle feel. Applying 8th swing to a 16th part is the classic "
               "mistake: it sounds like someone tripping over.";
    if (gridPills[1].contains (p))
        return "Swing the 16ths - what MPC, Maschine and FL swing by default, and where modern bounce lives";
    switch (knobAt (p))
    {
        case swingKnob:
            return rangeTooltip ("How far the groove's offbeats move against the downbeats, which never move at all. This is "
                                 "the swing itself.",
                                 "-100% - offbeats land EARLY, the rushed or reverse feel (MPC 33)",
                                 "+150% - a hard shuffle well past the triplet (MPC 75)",
                                 "0 is straight and has a detent. +100% is the exact triplet, MPC 66 - the classic swing "
                                 "everything else is measured against. Double-click to reset.");
        case tailKnob:
            return rangeTooltip ("How much of a note's END travels with its start when the groove moves it.",
                                 "-100% - the end is pulled back a further step, finishing EARLIER than you played it: the "
                                 "shortest, most clipped reading of the note",
                                 "+100% - the end follows and the note keeps its length (the whole note simply slides)",
                                 "0 is the centre and has a detent: the end holds exactly where you played it, so a note "
                                 "pushed late is trimmed instead of overhanging the next one. Go negative on legato lines "
                                 "that still bleed at 0. Double-click to reset.");
        case accentKnob:
            return rangeTooltip ("Velocity, the other half of groove: how hard the offbeats are played. Downbeats are never "
                                 "touched.",
                                 "-100% - offbeats duck away and the downbeats dominate",
                                 "+100% - offbeats are leant on, the pushed and syncopated feel",
                                 "Swing moves the offbeats, accent hits them harder. Together they are what most people "
                                 "actually mean by groove.");
        case tightenKnob:
            return rangeTooltip ("What happens to notes that are NOT sitting exactly on the groove's grid - how strongly "
                                 "each one belongs to its nearest step.",
                                 "0% - the push is shared smoothly, so an off-grid note keeps a proportional amount of it "
                                 "(a true timeline warp)",
                                 "100% - a note anywhere inside a step takes that step's FULL push, which is how groove "
                                 "templates behave",
                                 "Only does anything on material that is already off the grid - on a perfectly quantized "
                                 "part the two ends look identical.");
        default: return {};
    }
}

juce::String GrooveDialog::getTooltip()
{
    // Reads the pointer position when JUCE asks, which lets a single component give a different
    // tooltip for each region.
    return tooltipAt (getMouseXYRelative());
}

// ---- mouse and keys ----------------------------------------------------------------------

void GrooveDialog::mouseDown (const juce::MouseEvent& e)
{
    // Each press starts with no knob and no window drag. The branches for buttons and pills return
    // without setting either, so moving the mouse after such a press changes nothing.
    activeKnob = noKnob;
    windowDragging = false;
    const auto p = e.getPosition();
    if (closeRect.contains (p) || cancelRect.contains (p))
    {
        if (onCancel)
            onCancel();  // may delete this
        return;
    }
    // With no notes the press is still consumed, so it does not fall through to dragging the
    // window. While the selection is the target this rectangle is empty and cannot be hit.
    if (bakeRect.contains (p))
    {
        if (hasNotes && onBake)
            onBake();
        return;
    }
    if (keepRect.contains (p))
    {
        if (onKeepLive)
            onKeepLive();
        return;
    }
    // These pills exist only while there is a selection. Pill 0 is the whole track and pill 1 the
    // selection, and the callback runs only when the choice really changes.
    if (hasSelection)
        for (int i = 0; i < 2; ++i)
            if (applyToPills[static_cast<size_t> (i)].contains (p))
            {
                const bool toSelection = i == 1;
                if (applyToSelection != toSelection)
                {
                    applyToSelection = toSelection;
                    if (onApplyToChanged)
                        onApplyToChanged (toSelection);
                }
                repaint();
                return;
            }
    for (int i = 0; i < 2; ++i)
        if (gridPills[static_cast<size_t> (i)].contains (p))
        {
            // The first pill, 1/8 pairs, stores 2 and the second, 1/16 pairs, stores 4. The paint
            // method shows 2 as the first pill and any other value as the second.
            settings.division = i == 0 ? 2 : 4;
            notifyChange();
            return;
        }
    if (const int knob = knobAt (p); knob != noKnob)
    {
        activeKnob = knob;
        // Keeps the value and height at the start of the drag, so mouseDrag works from the total
        // distance and not from its own last result. That lets a slow drag leave the detent at
        // zero; added up step by step, small moves would be pulled back each time.
        dragStartY = e.position.y;
        dragStartValue = knobValue (knob);
        return;
    }
    // A press on nothing else moves the panel. The limits keep 40 units visible at the top and
    // bottom of the screen and 60 at the sides, so the panel can always be caught again.
    constrainer.setMinimumOnscreenAmounts (units (40), units (60), units (40), units (60));
    dragger.startDraggingComponent (this, e);
    windowDragging = true;
}

void GrooveDialog::mouseDrag (const juce::MouseEvent& e)
{
    if (windowDragging)
    {
        dragger.dragComponent (this, e, &constrainer);
        return;
    }
    if (activeKnob == noKnob)
        return;
    // Upward movement counts as positive. Dividing by the scale makes the same design distance
    // give the same change at any scale, and the floor of 0.5 rules out a division by zero.
    const float d = (dragStartY - e.position.y) / std::max (getUiScaleFactor(), 0.5f);
    const auto detent = [] (float v, float width) { return std::abs (v) < width ? 0.0f : v; };
    float v = 0.0f;
    switch (activeKnob)
    {
        // The rates differ so that each knob crosses its full range in 125 units: 2.5 / 0.02, 1 /
        // 0.008 and 2 / 0.016. From zero, one unit of swing gives 0.02, which the detent of 0.025
        // holds at 0, while two units give 0.04 and get through.
        case swingKnob: v = detent (juce::jlimit (-1.0f, 1.5f, dragStartValue + d * 0.02f), 0.025f); break;
        case tightenKnob: v = juce::jlimit (0.0f, 1.0f, dragStartValue + d * 0.008f); break;
        // Serves accent and tail, which share the range -1 to 1.
        default: v = detent (juce::jlimit (-1.0f, 1.0f, dragStartValue + d * 0.016f), 0.03f); break;
    }
    setKnobValue (activeKnob, v);
    notifyChange();
}

void GrooveDialog::mouseUp (const juce::MouseEvent&)
{
    activeKnob = noKnob;
    windowDragging = false;
}

void GrooveDialog::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (const int knob = knobAt (e.getPosition()); knob != noKnob)
    {
        // Zero lies within the range of all four knobs and is the neutral point that knobZero
        // marks.
        setKnobValue (knob, 0.0f);
        notifyChange();
    }
}

bool GrooveDialog::keyPressed (const juce::KeyPress& key)
{
    // The shared key handler gets the same callbacks as the Cancel and Keep buttons. Cancelling
    // may delete this panel, so nothing here may touch a member after the call.
    return handleTimingPanelKey (key, onCancel, onKeepLive);
}

// ---- painting ----------------------------------------------------------------------------

void GrooveDialog::layoutHitRects()
{
    // Runs at the start of each paint, so the regions follow the current size and interface scale.
    // The pill cells are not set here but in drawPillRow.
    const int W = getWidth(), H = getHeight();
    closeRect = { W - units (36), units (10), units (22), units (22) };
    cancelRect = { W - units (250), H - units (32), units (70), units (22) };
    // Baking is not offered when only the selection is the target. The empty rectangle contains no
    // point, which switches off both the click and the tooltip without further checks.
    const bool selectionChosen = hasSelection && applyToSelection;
    bakeRect = selectionChosen ? juce::Rectangle<int>() : juce::Rectangle<int> (W - units (172), H - units (32), units (70), units (22));
    keepRect = { W - units (94), H - units (32), units (80), units (22) };
    for (int i = 0; i < 4; ++i)
        knobRects[static_cast<size_t> (i)] = { units (kKnobX[i]), units (126), units (58), units (58) };
}

TimingPanelFonts GrooveDialog::fonts()
{
    // The shared drawing functions take font makers, not finished fonts, so they can ask for
    // whatever size they need.
    return { [] (float size) { return makeJuraMediumFont (size); }, [] (float size) { return makeJuraSemiBoldFont (size); } };
}

void GrooveDialog::drawSectionLabel (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text) const
{
    g.setFont (makeJuraMediumFont (13.0f));
    g.setColour (getTheme().getAccentColour());
    g.drawText (text, r, juce::Justification::centredLeft, true);
}

void GrooveDialog::drawDivider (juce::Graphics& g, int y) const
{
    // Below this width the left and right margins would cross and the line would run backwards.
    if (getWidth() > units (28))
        drawTimingDivider (g, static_cast<float> (units (14)), static_cast<float> (getWidth() - units (14)),
                           static_cast<float> (y), static_cast<float> (units (2)) / 2.0f, 1.0f);
}

// Draws the row and also stores its cells for hit testing, so what is clicked always matches what
// was last drawn.
void GrooveDialog::drawPillRow (juce::Graphics& g, juce::Rectangle<int> r, const juce::StringArray& labels, int selected,
                                std::array<juce::Rectangle<int>, 2>& cells) const
{
    TimingPillRow row;
    row.labels = labels;
    row.selected = selected;
    const int n = labels.size();
    const auto mouse = getMouseXYRelative();
    for (int i = 0; i < n; ++i)
    {
        // Both edges come from the same formula, so a cell ends exactly where the next begins and
        // rounding leaves no gap. A width of 101 split in two gives 0 to 50 and 50 to 101.
        const int x0 = r.getX() + r.getWidth() * i / n, x1 = r.getX() + r.getWidth() * (i + 1) / n;
        const juce::Rectangle<int> cell (x0, r.getY(), x1 - x0, r.getHeight());
        // Only two cells can be stored; the test keeps a longer label list from writing past the
        // array.
        if (i < static_cast<int> (cells.size()))
            cells[static_cast<size_t> (i)] = cell;
        row.cells.push_back (cell.toFloat());
        if (isMouseOver() && cell.contains (mouse))
            row.hovered = i;
    }
    // At least one pixel, as units(1) truncates to 0 when the scale is below 1.
    drawTimingPillRow (g, row, static_cast<float> (std::max (1, units (1))), fonts());
}

void GrooveDialog::drawKnob (juce::Graphics& g, juce::Rectangle<int> r, int knob) const
{
    drawTimingKnob (g, r.toFloat(), knobPosition (knob, settings), knobZero (knob), getUiScaleFactor());
}

void GrooveDialog::drawButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, bool primary,
                               bool enabled) const
{
    // A disabled button never shows the hover look, even with the pointer over it.
    const bool hovered = enabled && isMouseOver() && r.contains (getMouseXYRelative());
    drawTimingButton (g, r.toFloat(), text, primary, enabled, hovered, fonts());
}

void GrooveDialog::paint (juce::Graphics& g)
{
    // Must come first, since the close cross, knobs and buttons below are drawn in the rectangles
    // it sets.
    layoutHitRects();
    const int W = getWidth(), H = getHeight();
    const auto accent = getTheme().getAccentColour();
    drawTimingPanel (g, getLocalBounds().toFloat());
    g.setFont (makeJuraSemiBoldFont (20.0f));
    g.setColour (juce::Colours::white);
    g.drawText ("Groove", units (14), units (10), units (200), units (24), juce::Justification::centredLeft, true);
    drawTimingGrip (g, static_cast<float> (W / 2), getUiScaleFactor());
    drawTimingCloseCross (g, closeRect.toFloat(), isMouseOver() && closeRect.contains (getMouseXYRelative()), fonts());

    if (hasSelection)
    {
        drawSectionLabel (g, { units (14), units (40), units (160), units (15) }, "APPLY TO");
        drawPillRow (g, { units (120), units (34), W - units (134), units (24) }, { "Whole track", selectionLabel },
                     applyToSelection ? 1 : 0, applyToPills);
    }
    else
    {
        // Drops the cells of an earlier selection, as the row is not drawn in this state.
        applyToPills = {};
        g.setFont (makeJuraMediumFont (11.0f));
        g.setColour (accent);
        g.drawText ("Applies to every note on this track  |  Bake writes it in", units (14), units (40), W - units (28),
                    units (14), juce::Justification::centredLeft, true);
    }
    drawDivider (g, units (74));
    drawSectionLabel (g, { units (14), units (82), units (160), units (15) }, "SWING");
    drawPillRow (g, { units (120), units (80), W - units (134), units (24) }, { "1/8 pairs", "1/16 pairs" },
                 settings.division == 2 ? 0 : 1, gridPills);
    drawDivider (g, units (118));

    for (int i = 0; i < 4; ++i)
    {
        // The loop index becomes a knob id by adding 1. The readout is centred on the knob's face:
        // it spans 148 to 162 and the knob 126 to 184, both with their middle at 155.
        const auto r = knobRects[static_cast<size_t> (i)];
        drawKnob (g, r, i + 1);
        g.setFont (makeJuraSemiBoldFont (12.0f));
        g.setColour (juce::Colours::white);
        g.drawText (readoutText (i + 1, knobValue (i + 1)), r.getX(), units (148), units (58), units (14),
                    juce::Justification::centred, false);
        g.setFont (makeJuraMediumFont (11.5f));
        g.setColour (accent);
        // The label is 24 units wider than the knob and starts 12 units further left, so it stays
        // centred under it.
        g.drawText (kKnobNames[i], r.getX() - units (12), units (188), units (82), units (14), juce::Justification::centred, false);
    }
    g.setFont (makeJuraMediumFont (10.0f));
    g.setColour (juce::Colour (0xFF64748B));
    // The box from 14 to 112 has its centre at 63, the same as the swing knob, which starts at 34
    // and is 58 wide.
    g.drawText (mpcText (settings.swing), units (14), units (203), units (98), units (13), juce::Justification::centred, false);

    if (hasChops)
    {
        g.setColour (juce::Colour (0xBFF59E0B));
        // The width ends the note 4 units before the Cancel button, which begins 250 units from
        // the right edge.
        g.drawText ("Chops keep their own slice timing", units (14), H - units (30), W - units (268), units (18),
                    juce::Justification::centredLeft, true);
    }
    const bool selectionChosen = hasSelection && applyToSelection;
    drawButton (g, cancelRect, "Cancel", false, true);
    drawButton (g, bakeRect, "Bake", false, hasNotes);
    // The same rectangle and callback serve both labels; Apply replaces Keep live when the
    // selection is the target.
    drawButton (g, keepRect, selectionChosen ? "Apply" : "Keep live", true, selectionChosen ? hasNotes : true);
}

} // namespace tq
