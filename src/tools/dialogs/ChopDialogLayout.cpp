// The Chop Generator panel's layout, painting and mouse: the presets button, the mode and
// curve tabs, the division and feel chips and the readout are painted; the rhythm list rows
// are RhythmListContent.

#include "tools/dialogs/ChopDialog.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

#include <cmath>

namespace tq
{
namespace
{

// Truncates rather than rounds, so 54 at scale 1.25 gives 67, not 67.5. Sums of scaled parts can
// therefore differ from the scaled sum; painting code that must line up with resized has to repeat
// the same calls or read the stored rectangles.
int units (float u, float s)
{
    return static_cast<int> (u * s);
}

// The tables are indexed by chip number, divisionFeel, chop.mode and curveTab in turn, so their
// order has to follow the meaning of those values.
const char* const kDivisionNames[] = { "1/4", "1/8", "1/16", "1/32" };
const char* const kFeelNames[] = { "Norm", "Trip", "Dot" };
const char* const kModeNames[] = { "Slices", "Rhythm" };
const char* const kCurveNames[] = { "SPEED", "GAP", "VELOCITY" };

// How one row of segments looks.
struct SegmentStyle
{
    // The defaults suit the chip rows; paint overrides some of them for the mode and curve tabs.
    // The two scales multiply the colour channels of an active segment, for the bottom of its
    // gradient and for its outline.
    bool shadow = true;
    float corner = 2.5f;
    float bottomScale = 1.0f / 1.4f;
    float outlineScale = 2.0f / 3.0f;
    juce::uint8 textShadowAlpha = 0x59;
};

// Rows are filled with positional braces, so the field order is part of how callers use this
// struct: reordering the three flags would still compile and swap their meaning.
struct Segment
{
    juce::Rectangle<float> r;
    juce::String text;
    juce::Colour colour;
    bool active = false, hovered = false, enabled = true;
    juce::Font font;
};

// Draws a row as one joined strip. The segments must be given left to right, since the first and
// last ones define the strip's extent and which corners are rounded.
void paintSegments (juce::Graphics& g, const std::vector<Segment>& row, const SegmentStyle& style)
{
    if (row.empty())
        return;
    // The union of the two end segments spans everything between them, so a single shadow lies
    // under the whole strip and no seams show between segments.
    const auto all = row.front().r.getUnion (row.back().r);
    if (style.shadow)
    {
        g.setColour (juce::Colour (0x55000000));
        g.fillRoundedRectangle (all.translated (0.0f, 3.0f), style.corner);
    }
    for (size_t i = 0; i < row.size(); ++i)
    {
        const auto& seg = row[i];
        const auto r = seg.r;
        const bool first = i == 0, last = i + 1 == row.size();
        juce::Path path;
        // The four flags choose the rounded corners in the order top left, top right, bottom left,
        // bottom right. The first segment rounds its left side, the last its right side, middle
        // ones stay square, and a lone segment is rounded all round.
        path.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), style.corner, style.corner, first, last,
                                  first, last);
        if (seg.active)
        {
            g.setGradientFill (juce::ColourGradient (scaleColourChannels (seg.colour, 1.0f / 1.1f), 0.0f, r.getY(),
                                                     scaleColourChannels (seg.colour, style.bottomScale), 0.0f, r.getBottom(),
                                                     false));
            g.fillPath (path);
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.fillRect (r.getX() + 1.0f, r.getY(), r.getWidth() - 2.0f, 1.2f);
            g.setColour (scaleColourChannels (seg.colour, style.outlineScale));
        }
        else
        {
            // A disabled segment ignores hovering, so a chip that cannot be chosen does not light
            // up under the mouse.
            const bool light = seg.hovered && seg.enabled;
            g.setGradientFill (juce::ColourGradient (juce::Colour (light ? 0xE00C1220 : 0xE0080C14), 0.0f, r.getY(),
                                                     juce::Colour (light ? 0xF0060C18 : 0xF0040810), 0.0f, r.getBottom(), false));
            g.fillPath (path);
            g.setColour (juce::Colour (0x15FFFFFF));
            g.fillRect (r.getX() + 1.0f, r.getY(), r.getWidth() - 2.0f, 1.0f);
            g.setColour (juce::Colour (seg.enabled ? 0xFF475569 : 0xFF23262E));
        }
        g.strokePath (path, juce::PathStrokeType (0.8f));
        // The divider goes on each segment's left edge, after the outline, so it covers the place
        // where two neighbouring outlines meet. The first segment has no neighbour there and gets
        // none.
        if (! first)
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRect (r.getX(), r.getY(), 1.0f, r.getHeight());
        }
        g.setFont (seg.font);
        // A dark copy one pixel lower is drawn first; the real text then goes over it, so the
        // order matters.
        g.setColour (juce::Colours::black.withAlpha (style.textShadowAlpha));
        g.drawText (seg.text, r.translated (0.0f, 1.0f), juce::Justification::centred, false);
        g.setColour (seg.active ? juce::Colours::white : seg.enabled ? juce::Colour (0xFF94A3B8) : juce::Colour (0xFF3A4152));
        g.drawText (seg.text, r, juce::Justification::centred, false);
    }
}

// An empty rectangle is never hit, which is how chips cleared for rhythm mode stay dead to the
// mouse. The right and bottom edges are excluded, so a point on the border of two chips belongs to
// one of them.
bool hit (const juce::Rectangle<float>& r, juce::Point<float> p)
{
    return ! r.isEmpty() && r.contains (p);
}

} // namespace

// ---- layout ------------------------------------------------------------------------------

void ChopDialog::resized()
{
    // Lays the panel out from top to bottom, each y built on the one before, so inserting a row
    // shifts everything below it. The width is taken as given, while the height follows from the
    // content and is set at the end.
    const float s = getUiScaleFactor();
    const int W = getWidth();
    const int m = units (12, s), u4 = units (4, s), u6 = units (6, s), u24 = units (24, s), u32 = units (32, s),
              u48 = units (48, s), u50 = units (50, s), u52 = units (52, s), u80 = units (80, s);

    presetsButtonRect = { m, units (54, s), W - 2 * m - u4 - u52, u24 };
    presetSaveButton.setBounds (W - u52 - m, units (54, s), u52, u24);

    const int y0 = units (54, s) + u4 + u24;
    modeTabRects[0] = { m, y0 + 2, 80, 28 };
    modeTabRects[1] = { m + 80, y0 + 2, 80, 28 };
    scanButton.setBounds (W - 2 * u48 - u4 - m, y0 + units (16, s), u48, units (22, s));
    openButton.setBounds (W - u48 - m, y0 + units (16, s), u48, units (22, s));

    const int y1 = y0 + units (42, s);
    const int y2 = y1 + u6;
    int yr = 0;
    // Cleared on each pass so that after a switch to rhythm mode no old chip rectangles are left
    // to paint or click; paintSliceRow and hit both rely on them being empty.
    divisionChipRects = {};
    feelChipRects = {};
    readoutRect = {};
    if (chop.mode == 0)
    {
        yr = y2 + u48;
        const float x0 = 92.0f * s + static_cast<float> (m);
        const float chipH = 22.0f * s;
        // The division chips share what is left after the feel chips, three of 44 units making the
        // 132, and a gap of 10. At scale 1 and width 500, x0 is 104 and each chip is (488 - 104 -
        // 10 - 132) / 4 = 60.5 wide; the feel chips then run from 356 to 488, exactly the right
        // margin.
        const float divW = (static_cast<float> (W - m) - x0 - 10.0f * s - 132.0f * s) / 4.0f;
        for (int i = 0; i < 4; ++i)
            divisionChipRects[static_cast<size_t> (i)] = { x0 + static_cast<float> (i) * divW, static_cast<float> (y2), divW, chipH };
        const float feelX = x0 + 4.0f * divW + 10.0f * s;
        for (int i = 0; i < 3; ++i)
            feelChipRects[static_cast<size_t> (i)] = { feelX + static_cast<float> (i) * 44.0f * s, static_cast<float> (y2), 44.0f * s,
                                                       chipH };
        // Starts below the 22 unit chips and ends 40 units under y2, inside the 48 units reserved
        // before the slider row.
        readoutRect = { m, y2 + units (26, s), W - 2 * m, units (14, s) };
    }
    else
    {
        rhythmView.setBounds (m, y2, W - 2 * m, units (90, s));
        yr = y2 + u4 + units (90, s);
        // Must follow the setBounds call, because the rows take their width from the view.
        rhythmContent.layOut (rhythmView.getWidth());
    }

    // What remains between the label and the value box, less a small gap. At scale 1 and width 500
    // it is 342, so the slider runs from 92 to 434 and the value box starts at 438.
    const int sliderW = W - (2 * m + u80 + u50 + u4);
    // The slices and rate controls get identical bounds, since one row serves both modes; they
    // must not be visible together.
    slicesLabel.setBounds (m, yr, u80, u32);
    rateLabel.setBounds (m, yr, u80, u32);
    slicesSlider.setBounds (m + u80, yr, sliderW, u32);
    rateSlider.setBounds (m + u80, yr, sliderW, u32);
    slicesValue.setBounds (W - u50 - m, yr, u50, u32);
    rateValue.setBounds (W - u50 - m, yr, u50, u32);

    const int y3 = yr + u32 + u4;
    const int y4 = y3 + u6;
    gapLabel.setBounds (m, y4, u80, u32);
    gapSlider.setBounds (m + u80, y4, sliderW, u32);
    gapValue.setBounds (W - u50 - m, y4, u50, u32);

    const int yt = y4 + u32 + u4 + units (2, s);
    const int A = W - 2 * m, B = A / 3;
    // The last tab takes the remainder of the division by three, so the strip ends flush with the
    // canvases. For a width A of 476, B is 158, the third tab starts 316 in and is 160 wide.
    const int third = std::min (A, 2 * B);
    curveTabRects[0] = { m, yt, B, u24 };
    curveTabRects[1] = { m + B, yt, B, u24 };
    curveTabRects[2] = { m + third, yt, A - third, u24 };
    const int h = static_cast<int> (static_cast<float> (units (60, s)) * 1.6f);
    // All three canvases lie on top of each other, directly under the tabs, so changing the tab
    // moves nothing.
    for (auto* canvas : { &speedCanvas, &gapCanvas, &velocityCanvas })
        canvas->setBounds (m, yt + u24, A, h);

    const int y5 = yt + u24 + h + u6;
    const int yb = y5 + u6;
    const int u36 = units (36, s), G = units (100, s);
    followButton.setBounds (m, yb, units (120, s), u36);
    // These three are placed from the right margin inwards. At scale 1 and width 500 they start at
    // 176, 282 and 388, with gaps of 6, and the last ends at 488.
    saveButton.setBounds (W - 2 * u6 - 3 * G - m, yb, G, u36);
    bakeButton.setBounds (W - m - u6 - 2 * G, yb, G, u36);
    cancelButton.setBounds (W - m - G, yb, G, u36);
    // Kept for paint, which draws the lines one pixel below these positions.
    separatorRows = { y1, y3, y5 };

    // At scale 1 this comes to 438 in slice mode and 484 in rhythm mode, where the list needs 46
    // more. setSize calls resized again; the second pass computes the same height, so the
    // comparison is what ends the recursion.
    const int height = yb + u36 + units (12, s);
    if (height != getHeight())
        setSize (W, height);
}

// ---- painting ----------------------------------------------------------------------------

int ChopDialog::activeDivisionChip() const
{
    // The value is cut to a whole number so it can be compared with the chip counts. The loop goes
    // on after a match, which lets the later chip win when counts are equal. With no match the
    // result is -1, which equals no chip index, so none is drawn as active.
    const int slices = static_cast<int> (slicesSlider.getValue());
    int active = -1;
    for (int i = 0; i < 4; ++i)
    {
        const int count = chopDivisionCount (noteLengthBeats, divisionFeel, i);
        if (chopDivisionEnabled (count) && count == slices)
            active = i;
    }
    return active;
}

void ChopDialog::paintSliceRow (juce::Graphics& g) const
{
    // The second test covers painting before the first layout, when the rectangles are still
    // empty.
    if (chop.mode != 0 || divisionChipRects[0].isEmpty())
        return;
    const float s = getUiScaleFactor();
    const int m = units (12, s);
    // Read back from the chips rather than computed again, so the caption stays on their line if
    // the layout above changes.
    const float y2 = divisionChipRects[0].getY();
    g.setFont (makeJuraMediumFont (11.0f));
    g.setColour (juce::Colour (0xFF64748B));
    g.drawText ("DIVIDE INTO", juce::Rectangle<float> (static_cast<float> (m), y2, 88.0f * s, 22.0f * s),
                juce::Justification::centredLeft, false);

    const auto accent = getTheme().getAccentColour();
    const int active = activeDivisionChip();
    std::vector<Segment> divisions;
    for (int i = 0; i < 4; ++i)
    {
        const bool enabled = chopDivisionEnabled (chopDivisionCount (noteLengthBeats, divisionFeel, i));
        // Active and enabled come from the same count function and arguments as in
        // activeDivisionChip, so a disabled chip can never be the active one.
        divisions.push_back ({ divisionChipRects[static_cast<size_t> (i)], kDivisionNames[i], accent, i == active,
                               i == hoveredDivision, enabled, makeJuraSemiBoldFont (11.0f) });
    }
    paintSegments (g, divisions, {});
    std::vector<Segment> feels;
    for (int i = 0; i < 3; ++i)
        feels.push_back ({ feelChipRects[static_cast<size_t> (i)], kFeelNames[i], accent, i == divisionFeel, i == hoveredFeel, true,
                           makeJuraSemiBoldFont (11.0f) });
    paintSegments (g, feels, {});

    g.setFont (makeJuraMediumFont (10.5f));
    g.setColour (juce::Colour (0xFF64748B));
    g.drawText (chopReadoutText (noteLengthBeats, static_cast<int> (slicesSlider.getValue()), tempoBpm), readoutRect,
                juce::Justification::centredLeft, true);
}

// Paints the background and everything that is not a child component, using the rectangles stored
// by the last resized. It changes no state, so whatever alters a painted value has to call
// repaint.
void ChopDialog::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const int W = getWidth(), m = units (12, s);
    const auto b = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF20E1220), 0.0f, b.getY(), juce::Colour (0xF2060A12), 0.0f,
                                             b.getBottom(), false));
    g.fillRoundedRectangle (b, 5.0f);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (b.reduced (0.5f), 5.0f, 1.0f);

    const auto titleFont = makeJuraSemiBoldFont (20.0f);
    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    g.drawText ("Chop Generator", 12, units (3, s), W - 24, units (26, s), juce::Justification::centredLeft, true);
    // The title starts at x 12, so adding 24 to its width leaves 12 pixels between title and hint.
    const int hintX = static_cast<int> (titleFont.getStringWidthFloat ("Chop Generator") + 24.0f);
    g.setFont (makeJuraMediumFont (11.0f));
    g.setColour (juce::Colour (0xFF64748B));
    // The 50 units kept free on the right clear the grip dots, whose leftmost edge is 46 units
    // from the panel's right side. The maximum stops the width going negative on a narrow panel.
    g.drawText (shortcutHintText(), hintX, units (11, s), std::max (0, W - hintX - units (50, s)), units (14, s),
                juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0x40FFFFFF));
    // Six dots, three across and two down. The offsets are centres measured from the right and top
    // edges, hence the radius of 2 units taken off before drawing a circle 4 units wide.
    for (const float gx : { 44.0f, 34.0f, 24.0f })
        for (const float gy : { 12.0f, 20.0f })
            g.fillEllipse (static_cast<float> (W) - gx * s - 2.0f * s, gy * s - 2.0f * s, 4.0f * s, 4.0f * s);

    g.setFont (makeJuraMediumFont (10.0f));
    g.setColour (juce::Colour (0xFF94A3B8));
    g.drawText ("Click: add  |  Right: del  |  Shift: snap", 12, units (30, s), W - 24, units (14, s),
                juce::Justification::centredLeft, true);

    // presets button
    const auto accent = getTheme().getAccentColour();
    const auto pr = presetsButtonRect.toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0080C14), 0.0f, pr.getY(), juce::Colour (0xF0040810), 0.0f,
                                             pr.getBottom(), false));
    g.fillRoundedRectangle (pr, 2.5f);
    g.setColour (presetsMenuOpen ? accent : juce::Colour (0xFF475569));
    g.drawRoundedRectangle (pr, 2.5f, 0.8f);
    g.setFont (makeJuraMediumFont (13.0f));
    g.setColour (juce::Colour (0xFFCBD5E1));
    // The 24 pixels trimmed on the right keep a long preset name off the chevron, which spans from
    // 16 to 8 pixels before the button's right edge.
    g.drawText (presetName.isEmpty() ? juce::String ("Presets...") : presetName,
                pr.withTrimmedLeft (10.0f).withTrimmedRight (24.0f), juce::Justification::centredLeft, true);
    const float cx = pr.getRight() - 12.0f, cy = pr.getCentreY();
    juce::Path chevron;
    chevron.startNewSubPath (cx - 4.0f, cy - 2.25f);
    chevron.lineTo (cx, cy + 2.25f);
    chevron.lineTo (cx + 4.0f, cy - 2.25f);
    g.setColour (accent);
    g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    paintSliceRow (g);

    std::vector<Segment> modes;
    // Hover is fixed to false here and for the curve tabs, because mouseMove tracks only the
    // chips.
    for (int i = 0; i < 2; ++i)
        modes.push_back ({ modeTabRects[static_cast<size_t> (i)].toFloat(), kModeNames[i], accent, i == chop.mode, false, true,
                           makeJuraSemiBoldFont (11.0f) });
    SegmentStyle modeStyle;
    modeStyle.textShadowAlpha = 0x66;
    paintSegments (g, modes, modeStyle);

    g.setColour (juce::Colour (0xFF252530));
    // The positions are zero until resized has run, and the test keeps lines from being drawn at
    // the top in that state.
    for (const int row : separatorRows)
        if (row > 0)
            g.fillRect (m, row + 1, W - 2 * m, 1);

    const auto& theme = getTheme();
    // Each curve tab has its own theme colour, in the order of curveTab, unlike the chips and mode
    // tabs, which share the accent.
    const juce::Colour tabColours[] = { accent, theme.getAccent2Colour(), theme.getPlayColour() };
    std::vector<Segment> tabs;
    for (int i = 0; i < 3; ++i)
    {
        const bool on = i == curveTab;
        tabs.push_back ({ curveTabRects[static_cast<size_t> (i)].toFloat(), kCurveNames[i], tabColours[i], on, false, true,
                          on ? makeJuraSemiBoldFont (12.0f) : makeJuraMediumFont (12.0f) });
    }
    SegmentStyle tabStyle;
    tabStyle.shadow = false;
    tabStyle.corner = 3.0f;
    tabStyle.bottomScale = 1.0f / 1.45f;
    tabStyle.outlineScale = 1.0f / 1.55f;
    paintSegments (g, tabs, tabStyle);
}

// ---- mouse -------------------------------------------------------------------------------

void ChopDialog::mouseMove (const juce::MouseEvent& e)
{
    if (chop.mode != 0)
        return;
    const auto p = e.position;
    int division = -1, feel = -1;
    for (int i = 0; i < 4; ++i)
        if (hit (divisionChipRects[static_cast<size_t> (i)], p))
            division = i;
    for (int i = 0; i < 3; ++i)
        if (hit (feelChipRects[static_cast<size_t> (i)], p))
            feel = i;
    // Repainting only on a change matters because this runs for each mouse movement and repaints
    // the whole panel.
    if (division != hoveredDivision || feel != hoveredFeel)
    {
        hoveredDivision = division;
        hoveredFeel = feel;
        repaint();
    }
}

// The first area that contains the point takes the click and the rest are skipped, so the order of
// the tests decides any overlap.
void ChopDialog::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // Tested before the drag strip, whose height does not scale: at a scale of 0.75 the button
    // would start at y 40, inside the strip's 51 pixels, and still has to open the menu.
    if (presetsButtonRect.toFloat().contains (p))
    {
        showPresetsMenu();
        return;
    }
    if (p.y <= 51.0f)
    {
        dragger.startDraggingComponent (this, e);
        // Marks that this press began on the title strip. Without it, mouseDrag would also move
        // the panel for drags begun on a chip or tab, using an offset from an earlier press.
        dragging = true;
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (curveTabRects[static_cast<size_t> (i)].toFloat().contains (p))
        {
            // A click on the current tab is still consumed, but does nothing.
            if (i != curveTab)
                setCurveTab (i);
            return;
        }
    for (int i = 0; i < 2; ++i)
        if (modeTabRects[static_cast<size_t> (i)].toFloat().contains (p))
        {
            // The mode must be stored first, since resized picks its layout from it. Calling
            // resized directly is needed because the bounds have not changed yet; it then adjusts
            // the height itself. The pattern is rebuilt last, with the new mode in place.
            chop.mode = i;
            updateModeControls();
            resized();
            settingsChanged();
            return;
        }
    if (chop.mode != 0)
        return;
    for (int i = 0; i < 3; ++i)
        if (hit (feelChipRects[static_cast<size_t> (i)], p))
        {
            // The feel only changes which counts the division chips stand for. The slice count
            // stays as it is, so a repaint is enough and the pattern is not rebuilt; the
            // highlighted chip may change or disappear.
            divisionFeel = i;
            repaint();
            return;
        }
    for (int i = 0; i < 4; ++i)
        if (hit (divisionChipRects[static_cast<size_t> (i)], p))
        {
            const int count = chopDivisionCount (noteLengthBeats, divisionFeel, i);
            // Goes through the slider, so a chip acts like a move of the slider and the
            // synchronous notification runs the slider's listeners before this returns. A disabled
            // chip swallows the click without effect.
            if (chopDivisionEnabled (count))
                slicesSlider.setValue (count, juce::sendNotificationSync);
            return;
        }
}

void ChopDialog::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        dragger.dragComponent (this, e, nullptr);
}

void ChopDialog::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

// ---- the rhythm list ---------------------------------------------------------------------

ChopDialog::RhythmListContent::RhythmListContent (ChopDialog& owner) : dialog (&owner) {}

// The header separates two groups, so it is left out when there are only built-in rhythms or only
// user ones, and the rows then start at 0 without a gap.
bool ChopDialog::RhythmListContent::hasUserHeader() const
{
    const auto& list = dialog->rhythmList;
    return list.getBuiltInCount() > 0 && list.size() > list.getBuiltInCount();
}

// With 5 built-in rhythms and some user ones, row 4 starts at 120 and row 5 at 5 * 30 + 20 = 170;
// the header fills 150 to 170. Painting, hit testing and the content height all use this, so they
// stay in step.
int ChopDialog::RhythmListContent::rowTop (int row) const
{
    const int shift = hasUserHeader() && row >= dialog->rhythmList.getBuiltInCount() ? kHeaderHeight : 0;
    return row * kRowHeight + shift;
}

// Points on the header or below the last row give -1, because no row's range covers them. Each
// range excludes its lower end, so neighbouring rows never both match.
int ChopDialog::RhythmListContent::rowAt (int y) const
{
    for (int i = 0; i < dialog->rhythmList.size(); ++i)
        if (y >= rowTop (i) && y < rowTop (i) + kRowHeight)
            return i;
    return -1;
}

void ChopDialog::RhythmListContent::layOut (int viewWidth)
{
    // The bottom of the last row already includes the header. For 5 built-in and 2 user rhythms
    // that is 200 + 30 = 230. An empty list skips rowTop and falls back to the minimum height of
    // 10.
    const int rows = dialog->rhythmList.size();
    const int height = rows > 0 ? rowTop (rows - 1) + kRowHeight : 0;
    setSize (std::max (100, viewWidth - 12), std::max (10, height));
}

void ChopDialog::RhythmListContent::paint (juce::Graphics& g)
{
    const auto accent = getTheme().getAccentColour();
    const auto& list = dialog->rhythmList;
    const int width = getWidth();
    const auto clip = g.getClipBounds();
    for (int i = 0; i < list.size(); ++i)
    {
        const int y = rowTop (i);
        // Drawn before the clipping test on purpose of order: the header lies above its row, so it
        // can be in view while the row itself is not. With the row at 170 and the clip ending at
        // 160, the row is skipped but the header still shows.
        if (i == list.getBuiltInCount() && hasUserHeader())
        {
            g.setFont (makeJuraSemiBoldFont (9.0f));
            g.setColour (accent);
            g.drawText ("USER", 8, y - 20, 44, 20, juce::Justification::centredLeft, false);
            // The cast selects the overload that takes alpha as 0 to 255; the float one, used
            // elsewhere here, expects 0 to 1.
            g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x59)));
            g.drawHorizontalLine (y - 10, 42.0f, static_cast<float> (width - 8));
        }
        if (y > clip.getBottom() || y + kRowHeight < clip.getY())
            continue;
        // The selected index is kept in slice mode too, so the mode has to be checked before a row
        // is shown as chosen.
        const bool selected = dialog->chop.mode == 1 && i == dialog->chop.selectedRhythm;
        if (selected || i == hoveredRow)
        {
            g.setColour (selected ? accent.withAlpha (static_cast<juce::uint8> (0x40)) : juce::Colour (0x15FFFFFF));
            g.fillRoundedRectangle (2.0f, static_cast<float> (y + 1), static_cast<float> (width - 4), 28.0f, 3.0f);
        }
        const auto name = list.getName (i);
        g.setFont (makeJuraMediumFont (12.0f));
        g.setColour (selected ? juce::Colours::white : juce::Colour (0xFFCBD5E1));
        g.drawText (name.isEmpty() ? juce::String ("Preset") : name, 10, y, 120, 30, juce::Justification::centredLeft, true);

        const auto& rhythm = list.getRhythms()[static_cast<size_t> (i)];
        // Guards the divisions by the length below; a rhythm of practically no length shows just
        // its name.
        if (rhythm.lengthBeats > 0.001)
        {
            // The bar runs from x 130 to 8 pixels before the right edge. At width 338 it is 200
            // wide, so in a 4 beat rhythm a hit from beat 1 to 1.5 starts at 130 + 50 = 180 and is
            // 25 wide.
            const float gw = static_cast<float> (width - 138);
            g.setColour (juce::Colour (0xFF0F172A));
            g.fillRect (130.0f, static_cast<float> (y + 9), gw, 12.0f);
            g.setColour (selected ? accent : accent.withAlpha (0.6f));
            for (const auto& h : rhythm.hits)
            {
                const float x = 130.0f + static_cast<float> (h.onset / rhythm.lengthBeats) * gw;
                // At least one pixel, so a very short hit remains visible.
                const float w = std::max (1.0f, static_cast<float> ((h.end - h.onset) / rhythm.lengthBeats) * gw);
                g.fillRect (x, static_cast<float> (y + 10), w, 10.0f);
            }
        }
    }
}

void ChopDialog::RhythmListContent::mouseDown (const juce::MouseEvent& e)
{
    // The position is relative to this content and not to the viewport, so scrolling needs no
    // correction.
    const int row = rowAt (e.getPosition().y);
    if (row < 0)
        return;
    // Choosing a row also sets rhythm mode. Mode and index are both stored before the two calls,
    // so the controls and the rebuilt pattern see the new choice.
    dialog->chop.mode = 1;
    dialog->chop.selectedRhythm = row;
    dialog->updateModeControls();
    dialog->settingsChanged();
    repaint();
}

void ChopDialog::RhythmListContent::mouseMove (const juce::MouseEvent& e)
{
    // Over the header this gives -1, which removes the highlight just as leaving the list does.
    const int row = rowAt (e.getPosition().y);
    if (row != hoveredRow)
    {
        hoveredRow = row;
        repaint();
    }
}

void ChopDialog::RhythmListContent::mouseExit (const juce::MouseEvent&)
{
    if (hoveredRow != -1)
    {
        hoveredRow = -1;
        repaint();
    }
}

} // namespace tq
