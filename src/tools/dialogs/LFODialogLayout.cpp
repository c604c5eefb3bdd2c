// The LFO Generator panel's layout, painting and mouse: the tabs, the grid steppers, the speed
// anchor selector and the title bar are painted areas; the presets box look is HouseComboLnF.

#include "tools/dialogs/LFODialog.h"

#include "app/Theme.h"
#include "app/ToolRegistry.h"
#include "app/UiStyle.h"
#include "tools/timing/LfoGeneratorSettings.h"

#include <cmath>

namespace tq
{
namespace
{

// Each length is cut to whole pixels on its own, so sums are built from the cut values: at a scale
// of 1.25, 22 units give 27 and 4 give 5.
int units (float u, float s)
{
    return static_cast<int> (u * s);
}

// Every index other than 0 and 1 gets the second accent colour; the speed anchor selector asks for
// index 2 to match its tab.
juce::Colour tabColour (int index)
{
    const auto& theme = getTheme();
    return index == 0 ? theme.getAccentColour() : index == 1 ? theme.getPlayColour() : theme.getAccent2Colour();
}

// The rectangle with corner 3 rounded only on the outer side of the row (left of the first
// segment, right of the last).
juce::Path segmentPath (juce::Rectangle<int> r, bool roundLeft, bool roundRight)
{
    juce::Path p;
    const auto f = r.toFloat();
    // The four flags stand for top left, top right, bottom left and bottom right, which is why the
    // left and right pair appears twice.
    p.addRoundedRectangle (f.getX(), f.getY(), f.getWidth(), f.getHeight(), 3.0f, 3.0f, roundLeft, roundRight, roundLeft,
                           roundRight);
    return p;
}

// The gradient runs from the top to the bottom of the segment's own rectangle, so r must be the
// rectangle the path was built from. An active segment gains colour towards the bottom, from 10 to
// 45 percent.
void fillSegment (juce::Graphics& g, const juce::Path& path, juce::Rectangle<int> r, juce::Colour colour, bool active)
{
    const auto f = r.toFloat();
    if (active)
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.1f), 0.0f, f.getY(), colour.withAlpha (0.45f), 0.0f,
                                                 f.getBottom(), false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0080C14), 0.0f, f.getY(), juce::Colour (0xF0040810), 0.0f,
                                                 f.getBottom(), false));
    g.fillPath (path);
}

} // namespace

// ---- layout ------------------------------------------------------------------------------

void LFODialog::resized()
{
    const float s = getUiScaleFactor();
    const int W = getWidth(), H = getHeight();
    // These short names are the scaled building blocks of the whole layout. The figures in the
    // comments below assume scale 1 and a 480 by 430 panel: c 4, d 10, e 22, m 24, o 48, r 34, R
    // 56, q 58, M 26, K 30, L 38.
    const int c = units (4, s), d = units (10, s), e = units (22, s), m = units (24, s), o = units (48, s), r = units (34, s),
              R = units (56, s), q = units (58, s), M = units (26, s), K = units (30, s), L = units (38, s);
    const float tw = makeJuraSemiBoldFont (16.0f).getStringWidthFloat ("Depth (st)");
    // The label column is at least as wide as the longest caption plus a margin, so "Depth (st)"
    // is not cut if the font runs wide.
    const int l = std::max (units (72, s), static_cast<int> (tw + 8.0f * s));

    presetBox.setBounds (d, units (48, s), W - 2 * d - units (52, s) - c, e);
    saveButton.setBounds (presetBox.getRight() + c, units (48, s), units (52, s), e);

    const int t = c + o + e;
    // A is the right edge of the tab row, what remains left of the two steppers: 480 - 116 - 8 -
    // 10 = 346. Each tab is then 112 wide, and the third takes the remainder of the division so
    // that the row ends exactly at A.
    const int A = W - 2 * q - 2 * c - d;
    const int B = (A - d) / 3;
    tabRects[0] = { d, t, B, m };
    tabRects[1] = { d + B, t, B, m };
    const int x2 = std::min (A, d + 2 * B);
    tabRects[2] = { x2, t, A - x2, m };
    rowsStepperRect = { A + c, t, q, m };
    columnsStepperRect = { A + 2 * c + q, t, q, m };

    const int u = m + o + 2 * c + e;
    // The canvas takes the height left by the fixed rows: 430 - 236 = 194. It does not go below
    // 120 units, so in a panel lower than 356 the rows under it run past the bottom edge.
    const int F = std::max (units (120, s), H - units (8, s) - d - 6 * c - o - m - r - 4 * e);
    // All three canvases share one rectangle, and the visibility calls at the end decide which one
    // shows.
    for (auto* canvas : { &shapeCanvas, &depthCanvas, &speedCanvas })
        canvas->setBounds (d, u, W - 2 * d, F);
    const int B0 = u + F;

    const int G = B0 + c;
    // The tool row is placed from the right edge inwards: flips at 414 and 444, their label at
    // 380, nudges at 316 and 346, their label at 274. Moving one of them shifts those placed after
    // it.
    const int N = W - 2 * M - c - d;
    flipHButton.setBounds (N, G, M, e);
    flipVButton.setBounds (N + M + c, G, M, e);
    const int O1 = N - K - c;
    flipLabel.setBounds (O1, G, K, e);
    const int O2 = O1 - 2 * c - 2 * M;
    nudgeLeftButton.setBounds (O2 - c, G, M, e);
    nudgeRightButton.setBounds (O2 + M, G, M, e);
    const int O3 = O2 - 2 * c - L;
    nudgeLabel.setBounds (O3, G, L, e);
    // The shape buttons share what is left between the margin and the nudge label, after Saved and
    // the plus button: (274 - 40 - 56 - 22 - 10) / 8 = 18 pixels each. The 8 has to agree with the
    // number of shape buttons.
    const int S = (O3 - 10 * c - R - e - d) / 8;
    for (int i = 0; i < kLfoShapeCount; ++i)
        shapeButtons[static_cast<size_t> (i)].setBounds (d + i * (c + S), G, S, e);
    for (int k = 0; k < kLfoEnvelopeCount; ++k)
        envelopeButtons[static_cast<size_t> (k)].setBounds (d + k * (o + c), G, o, e);
    // Saved and the plus button follow the last visible icon, so they move with the tab: Saved
    // starts at 186 after the eight shapes and at 270 after the five envelopes.
    if (activeTab == 0)
    {
        savedButton.setBounds (d + 8 * (S + c), G, R, e);
        addShapeButton.setBounds (d + R + 8 * (S + c) + c, G, e, e);
    }
    else
    {
        savedButton.setBounds (d + 5 * (o + c), G, R, e);
        addShapeButton.setBounds (d + R + 5 * o + 6 * c, G, e, e);
    }
    // The anchor selector starts 12 pixels after the plus button, at 364. Each third is 35 wide,
    // and the last one takes the rest up to the right margin, 36. A narrow panel yields 0 here
    // instead of a negative width.
    const int Y = d + e + 5 * o + 9 * c + R;
    const int Z = std::max (0, (W - Y - d) / 3);
    speedAnchorRects[0] = { Y, G, Z, e };
    speedAnchorRects[1] = { Y + Z, G, Z, e };
    const int bothX = std::min (W - d, Y + 2 * Z);
    speedAnchorRects[2] = { bothX, G, W - d - bothX, e };

    const auto speedBounds = speedCanvas.getBounds();
    rateReadout.setBounds (speedBounds.getRight() - d - units (240, s), speedBounds.getBottom() - units (6, s) - units (16, s),
                           units (240, s), units (16, s));
    // The readout shares its area with the speed canvas, so it must be in front to be seen. The
    // false argument leaves the keyboard focus where it is.
    rateReadout.toFront (false);

    const int cyclesY = B0 + e + 2 * c;
    cyclesLabel.setBounds (d, cyclesY, l, e);
    cyclesSlider.setBounds (d + l, cyclesY, W - o - 2 * d - l - c, e);
    cyclesValueLabel.setBounds (W - o - d, cyclesY, o, e);
    const int depthY = B0 + 2 * e + 3 * c;
    depthLabel.setBounds (d, depthY, l, e);
    depthSlider.setBounds (d + l, depthY, W - o - 2 * d - l - c, e);
    depthValueLabel.setBounds (W - o - d, depthY, o, e);

    separatorY = B0 + 3 * e + 4 * c;

    const int buttonY = separatorY + units (8, s);
    const int bw = units (96, s), gap = units (6, s);
    // Centres the buttons that will be shown: four start at x 39, three at x 90.
    int x = hasExistingLfo ? (W - 3 * gap - 4 * bw) / 2 : (W - 2 * gap - 3 * bw) / 2;
    for (auto* b : { &applyButton, &bakeButton, &deleteButton, &cancelButton })
    {
        // Skipping Delete without advancing x lets Cancel close the gap.
        if (b == &deleteButton && ! hasExistingLfo)
            continue;
        b->setBounds (x, buttonY, bw, r);
        x += bw + gap;
    }
    deleteButton.setVisible (hasExistingLfo);

    // Visibility is decided here and nowhere else for the tab's controls, which is why
    // setActiveTab calls resized even though the size has not changed.
    const bool shape = activeTab == 0, depth = activeTab == 1, speed = activeTab == 2;
    shapeCanvas.setVisible (shape);
    for (auto& b : shapeButtons)
        b.setVisible (shape);
    for (auto* b : { &flipVButton, &flipHButton, &nudgeLeftButton, &nudgeRightButton })
        b->setVisible (shape);
    nudgeLabel.setVisible (shape);
    flipLabel.setVisible (shape);
    depthCanvas.setVisible (depth);
    speedCanvas.setVisible (speed);
    rateReadout.setVisible (speed);
    for (auto& b : envelopeButtons)
        b.setVisible (depth || speed);
    savedButton.setVisible (true);
    addShapeButton.setVisible (true);
    shapeLabel.setVisible (false);
    depthEnvLabel.setVisible (false);
    speedLabel.setVisible (false);
}

// Expects 0, 1 or 2. The repaint is needed as well as the layout, because the tabs, the steppers
// and the anchor selector are painted and not child components.
void LFODialog::setActiveTab (int tab)
{
    activeTab = tab;
    resized();
    repaint();
}

// ---- painting ----------------------------------------------------------------------------

juce::String LFODialog::titleText() const
{
    // Counts of 0 and 1 both give the plain title; the number appears from two notes on.
    if (noteCount < 2)
        return "LFO Generator";
    return "LFO Generator - " + juce::String (noteCount) + " notes";
}

juce::String LFODialog::shortcutHintText() const
{
    return getToolRegistry().quickApplyText (quickLFO);
}

void LFODialog::drawSeparator (juce::Graphics& g, int y) const
{
    // separatorY is 0 until the first layout, and no line is drawn then.
    if (y < 1)
        return;
    const int margin = 8, W = getWidth();
    if (W - margin > margin)
    {
        g.setColour (juce::Colour (0x0FFFFFFF));
        g.fillRect (margin, y, W - 2 * margin, 1);
    }
}

void LFODialog::drawGridStepper (juce::Graphics& g, juce::Rectangle<int> r, bool rows, int value) const
{
    const auto f = r.toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0080C14), 0.0f, f.getY(), juce::Colour (0xF0040810), 0.0f,
                                             f.getBottom(), false));
    g.fillRoundedRectangle (f, 3.0f);
    g.setColour (juce::Colour (0xFF475569));
    g.drawRoundedRectangle (f, 3.0f, 0.8f);

    // The halved height is a whole number, which keeps the icon and the arrows on the same centre
    // line. Every offset in this stepper is in fixed pixels, not scaled units.
    const float gx = f.getX() + 12.0f, cy = f.getY() + static_cast<float> (r.getHeight() / 2);
    g.setColour (juce::Colour (0xFF94A3B8));
    // Three bars 3.5 pixels apart around the centre, lying flat for rows and standing upright for
    // columns.
    for (int i = -1; i <= 1; ++i)
    {
        if (rows)
            g.fillRect (gx - 5.0f, cy + 3.5f * i - 0.6f, 10.0f, 1.2f);
        else
            g.fillRect (gx + 3.5f * i - 0.6f, cy - 5.0f, 1.2f, 10.0f);
    }
    g.setFont (makeJuraSemiBoldFont (11.0f));
    // The cast picks the overload that takes 0 to 255, so 217 means about 85 percent; the float
    // overload expects 0 to 1.
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (217)));
    // The number starts 20 pixels in, after the icon, and leaves 14 at the right for the arrows.
    // The arrows are centred 8 pixels from the edge, in the middle of the 16 pixel strip that
    // mouseDown treats as up and down.
    g.drawText (juce::String (value), r.getX() + 20, r.getY(), std::max (0, r.getWidth() - 34), r.getHeight(),
                juce::Justification::centred, true);
    const float dx = f.getRight() - 8.0f;
    g.setColour (juce::Colour (0xFF94A3B8));
    juce::Path up, down;
    up.addTriangle (dx - 3.2f, cy - 2.0f, dx, cy - 6.0f, dx + 3.2f, cy - 2.0f);
    down.addTriangle (dx - 3.2f, cy + 2.0f, dx, cy + 6.0f, dx + 3.2f, cy + 2.0f);
    g.fillPath (up);
    g.fillPath (down);
}

void LFODialog::paintTabs (juce::Graphics& g) const
{
    static const char* const names[] = { "SHAPE", "DEPTH", "SPEED" };
    for (int i = 0; i < 3; ++i)
    {
        const auto r = tabRects[static_cast<size_t> (i)];
        // The rectangles are empty until the first layout, and a very narrow panel can leave them
        // without width.
        if (r.getWidth() <= 0 || r.getHeight() <= 0)
            continue;
        const auto ci = tabColour (i);
        const bool active = i == activeTab;
        const auto path = segmentPath (r, i == 0, i == 2);
        fillSegment (g, path, r, ci, active);
        if (active)
        {
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            // The light line stops 3 pixels short at both ends, the same as the corner radius, so
            // it does not stick out past a rounded corner.
            g.fillRect (static_cast<float> (r.getX() + 3), static_cast<float> (r.getY()), static_cast<float> (r.getWidth() - 6), 1.2f);
        }
        g.setColour (active ? ci.withAlpha (0.55f) : juce::Colour (0xFF475569));
        g.strokePath (path, juce::PathStrokeType (0.8f));
        // A divider follows the first two tabs; the third has no neighbour on its right.
        if (i < 2)
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.drawVerticalLine (r.getRight(), static_cast<float> (r.getY() + 2), static_cast<float> (r.getBottom() - 2));
        }
        g.setFont (active ? makeJuraSemiBoldFont (12.0f) : makeJuraMediumFont (12.0f));
        // The dark copy, one pixel lower, has to be drawn first so that it ends up as a shadow
        // under the caption.
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawText (names[i], r.translated (0, 1), juce::Justification::centred, true);
        g.setColour (active ? juce::Colours::white : juce::Colour (0xFF94A3B8));
        g.drawText (names[i], r, juce::Justification::centred, true);
    }
}

void LFODialog::paintSpeedAnchor (juce::Graphics& g) const
{
    if (activeTab != 2 || ! speedAnchorEnabled)
        return;
    static const char* const names[] = { "START", "END", "BOTH" };
    const auto colour = tabColour (2);
    for (int j = 0; j < 3; ++j)
    {
        const auto r = speedAnchorRects[static_cast<size_t> (j)];
        // mouseDown skips the same widths, so a segment that is not drawn cannot be clicked
        // either.
        if (r.getWidth() < 8)
            continue;
        // The position in the row is the stored anchor value: 0 START, 1 END, 2 BOTH. Reordering
        // the names would change the meaning of saved settings.
        const bool active = j == speedAnchor;
        const auto path = segmentPath (r, j == 0, j == 2);
        fillSegment (g, path, r, colour, active);
        g.setColour (active ? colour.withAlpha (0.55f) : juce::Colour (0xFF475569));
        g.strokePath (path, juce::PathStrokeType (0.8f));
        g.setFont (makeSairaSemiBoldFont (active ? 10.5f : 10.0f));
        g.setColour (active ? juce::Colours::white : juce::Colour (0xFF94A3B8));
        g.drawText (names[j], r, juce::Justification::centred, true);
    }
}

// Paints the background and everything that is not a child component; JUCE draws the children on
// top afterwards.
void LFODialog::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const int W = getWidth();
    const auto b = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF20E1220), 0.0f, b.getY(), juce::Colour (0xF2060A12), 0.0f,
                                             b.getBottom(), false));
    g.fillRoundedRectangle (b, 5.0f);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (b.reduced (0.5f), 5.0f, 1.0f);
    g.setColour (juce::Colour (0x12FFFFFF));
    g.fillRect (b.getX(), b.getY(), b.getWidth(), 1.0f);

    const auto titleFont = makeJuraSemiBoldFont (20.0f);
    const auto title = titleText();
    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    g.drawText (title, 12, units (3, s), W - 24, units (26, s), juce::Justification::centredLeft, true);
    const float tw = titleFont.getStringWidthFloat (title);

    // The hint follows the measured title: 12 pixels of left margin plus a gap of 12. A title with
    // a note count therefore pushes it to the right.
    const int x0 = static_cast<int> (tw + 24.0f);
    g.setFont (makeJuraMediumFont (11.0f));
    g.setColour (juce::Colour (0xFF64748B));
    g.drawText (shortcutHintText(), x0, units (11, s), W - x0 - 12, units (14, s), juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0x28FFFFFF));
    // Six dots in the top right corner mark the strip by which the panel can be dragged.
    for (const int gx : { W - 30, W - 22, W - 14 })
        for (const int gy : { 12, 18 })
            g.fillEllipse (static_cast<float> (gx), static_cast<float> (gy), 2.5f, 2.5f);

    g.setFont (makeJuraMediumFont (11.0f));
    g.setColour (juce::Colour (0x66FFFFFF));
    g.drawText ("Click: add  |  Right: del  |  Mid: bezier  |  Shift: snap", 12, units (30, s), W - 24, units (14, s),
                juce::Justification::centredLeft, true);

    drawSeparator (g, separatorY);
    paintTabs (g);
    paintSpeedAnchor (g);
    // The steppers show the grid of the active canvas, so their numbers change with the tab.
    const auto& canvas = activeCanvas();
    drawGridStepper (g, rowsStepperRect, true, canvas.gridRows);
    drawGridStepper (g, columnsStepperRect, false, canvas.gridColumns);
}

// ---- mouse -------------------------------------------------------------------------------

void LFODialog::mouseDown (const juce::MouseEvent& e)
{
    // Tests the painted areas in turn, and the first hit returns, so a click on a control does not
    // also start a drag of the panel.
    const auto p = e.getPosition();
    const auto hits = [p] (juce::Rectangle<int> r) { return r.getWidth() > 0 && r.getHeight() > 0 && r.contains (p); };
    // On the body of a stepper a left click adds and a right click subtracts. In the last 16
    // pixels the height decides, whichever button is used: in a stepper from y 74 to 98, a click
    // at 80 steps up and one at 90 steps down.
    const auto stepDirection = [&e, p] (juce::Rectangle<int> r) {
        if (p.x < r.getRight() - 16)
            return e.mods.isRightButtonDown() ? -1 : 1;
        return p.y < r.getY() + r.getHeight() / 2 ? 1 : -1;
    };

    auto& canvas = activeCanvas();
    if (hits (rowsStepperRect))
    {
        canvas.gridRows = stepGridCount (canvas.gridRows, stepDirection (rowsStepperRect));
        // Only the shape canvas has its rows set from the depth, so only a change on that tab has
        // to be remembered as the user's choice.
        if (activeTab == 0)
            rowsSetByHand = true;
        canvas.repaint();
        repaint();
        return;
    }
    if (hits (columnsStepperRect))
    {
        canvas.gridColumns = stepGridCount (canvas.gridColumns, stepDirection (columnsStepperRect));
        canvas.repaint();
        repaint();
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (hits (tabRects[static_cast<size_t> (i)]))
        {
            setActiveTab (i);
            return;
        }
    if (activeTab == 2 && speedAnchorEnabled)
    {
        for (int j = 0; j < 3; ++j)
        {
            const auto r = speedAnchorRects[static_cast<size_t> (j)];
            if (r.getWidth() <= 7 || ! r.contains (p))
                continue;
            // Clicking the segment that is already active does no new preview, but it still ends
            // the search.
            if (j != speedAnchor)
            {
                speedAnchor = j;
                refreshPreview();
                // After a change of anchor the readout shows the rate at full speed, whichever
                // point is selected.
                updateRateReadout (1.0);
            }
            repaint();
            return;
        }
    }
    // The drag strip is 38 fixed pixels high. At scale 1 it ends above the presets row, which
    // starts at 48.
    if (p.y < 38)
    {
        dragger.startDraggingComponent (this, e);
        dragging = true;
    }
}

void LFODialog::mouseDrag (const juce::MouseEvent& e)
{
    // A press on a control also sends drag events here, and without the flag the dragger would
    // move the panel from an old starting point.
    if (dragging)
        dragger.dragComponent (this, e, nullptr);
}

void LFODialog::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void LFODialog::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    // kept here: the roll beneath must not scroll
}

// ---- HouseComboLnF -----------------------------------------------------------------------

LFODialog::HouseComboLnF::HouseComboLnF()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF0A0F1A));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xFFCBD5E1));
    // The accent is read once, when the look is created, so the menu highlight keeps that colour;
    // drawComboBox asks the theme at each paint. The value 0x40 is about 25 percent opacity.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, getTheme().getAccentColour().withAlpha (static_cast<juce::uint8> (0x40)));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
}

void LFODialog::HouseComboLnF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                            juce::ComboBox& box)
{
    // Together with the half pixel offset below, one pixel less puts the outline on pixel centres:
    // a box 404 wide is drawn from 0.5 to 403.5. The limit keeps an empty box from getting a
    // negative size.
    const float w = static_cast<float> (std::max (0, width - 1)), h = static_cast<float> (std::max (0, height - 1));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0080C14), 0.5f, 0.5f, juce::Colour (0xF0040810), 0.5f, h + 0.5f, false));
    g.fillRoundedRectangle (0.5f, 0.5f, w, h, 2.5f);
    g.setColour (juce::Colour (0x15FFFFFF));
    g.fillRect (3.0f, 0.5f, w - 5.0f, 1.0f);
    // The true argument counts the box's children too. The text label covers much of the box, and
    // without it the outline would dim while the mouse is over the text.
    g.setColour (juce::Colour (box.isMouseOver (true) ? 0xFF64748B : 0xFF475569));
    g.drawRoundedRectangle (0.5f, 0.5f, w, h, 2.5f, 0.8f);
    // The chevron sits 12 pixels in from the right edge of the drawn frame, worked out from the
    // width; the button rectangle passed in by JUCE is not used.
    const float cx = w + 0.5f - 12.0f, cy = h / 2.0f + 0.5f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - 4.0f, cy - 2.0f);
    chevron.lineTo (cx, cy + 2.5f);
    chevron.lineTo (cx + 4.0f, cy - 2.0f);
    g.setColour (getTheme().getAccentColour());
    g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font LFODialog::HouseComboLnF::getComboBoxFont (juce::ComboBox&)
{
    return makeJuraMediumFont (13.0f);
}

juce::Font LFODialog::HouseComboLnF::getPopupMenuFont()
{
    return makeJuraMediumFont (13.0f);
}

} // namespace tq
