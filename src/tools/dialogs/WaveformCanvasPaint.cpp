// The canvas's drawing: grid, range lines, labels, curve, handles, hold ring and link toggle.

#include "tools/dialogs/WaveformCanvas.h"

#include "app/UiStyle.h"
#include "model/CurveEval.h"
#include "ui/RollColours.h"

#include <cmath>

namespace tq
{
namespace
{

int roundInt (float x)
{
    return juce::roundToInt (x);
}

int textWidth (const juce::Font& f, const juce::String& text)
{
    return static_cast<int> (std::ceil (f.getStringWidthFloat (text)));
}

// The middle line brightest, then every quarter (when a quarter is at least quarterMinimum
// lines), then even lines, then odd ones.
float gridLineAlpha (int i, int n, int quarterMinimum, float oddAlpha)
{
    if (n / 2 > 0 && i == n / 2)
        return 0.14f;
    // quarterMinimum must be at least 1, or fewer than four lines would take a remainder by zero.
    if (n / 4 >= quarterMinimum && i % (n / 4) == 0)
        return 0.10f;
    return i % 2 == 0 ? 0.06f : oddAlpha;
}

int fontHeight (const juce::Font& f)
{
    return static_cast<int> (std::ceil (f.getHeight()));
}

} // namespace

const char* const WaveformCanvas::kHandleHint = "Handle: hold = break / join   double-click = remove   Shift = lock axis";

void WaveformCanvas::paintGrid (juce::Graphics& g, float s) const
{
    const int W = getWidth(), H = getHeight();
    const juce::Colour white = juce::Colours::white;
    const int cols = gridColumns;
    // Only inner lines are drawn, so a count of 1 or less draws none and never reaches the
    // division.
    for (int i = 1; i <= cols - 1; ++i)
    {
        g.setColour (white.withAlpha (gridLineAlpha (i, cols, 1, 0.035f)));
        g.fillRect (static_cast<int> (static_cast<double> (i) * W / cols), 0, 1, H);
    }
    // the rows use a stricter quarter test and a brighter odd line than the columns
    const int rows = std::max (1, gridRows);
    for (int j = 1; j <= rows - 1; ++j)
    {
        g.setColour (white.withAlpha (gridLineAlpha (j, rows, 2, 0.04f)));
        // Uses the same margins as yForValue, so the rows lie where a Shift-drag snaps. At height
        // 200 with 8 rows, row 2 is at 145, which is the value -0.5 in a range of -1..1.
        g.fillRect (0, static_cast<int> (0.95 * H - 0.9 * H * j / rows), W, 1);
    }
    const float dashes[] = { 3.0f * s, 4.0f * s };
    g.setColour (white.withAlpha (static_cast<juce::uint8> (0x33)));
    // Dashed lines mark the limits of the range, just inside the margins.
    for (const double v : { maxValue, minValue })
    {
        const float y = yForValue (v);
        g.drawDashedLine ({ 0.0f, y, static_cast<float> (W), y }, dashes, 2, 1.0f);
    }
}

void WaveformCanvas::paintLabels (juce::Graphics& g, float s) const
{
    if (topLabel.isEmpty() && bottomLabel.isEmpty())
        return;
    const int W = getWidth(), H = getHeight();
    const auto font = makeSairaSemiBoldFont (9.0f);
    const int fh = fontHeight (font);
    g.setFont (font);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x66)));
    const int x = roundInt (5.0f * s);
    // Keeps the right-hand 26 scaled px free for the link toggle; at scale 1 and width 200 the
    // label gets at most 165. A longer text is cut with an ellipsis.
    const int topWidth = std::min (textWidth (font, topLabel) + 2,
                                   std::max (0, static_cast<int> (W - 26.0f * s) - roundInt (4.0f * s) - roundInt (5.0f * s)));
    g.drawText (topLabel, x, roundInt (3.0f * s), topWidth, fh, juce::Justification::centredLeft, true);
    const int bottomWidth = std::min (textWidth (font, bottomLabel) + 2, std::max (0, W - roundInt (4.0f * s) - roundInt (5.0f * s)));
    g.drawText (bottomLabel, x, H - roundInt (3.0f * s) - fh, bottomWidth, fh, juce::Justification::centredLeft, true);
}

void WaveformCanvas::paintPoints (juce::Graphics& g, float s) const
{
    const int n = static_cast<int> (points.size());
    // Selecting either end shows the handles of both, so the two sides of the join can be
    // compared.
    const bool endSelected = selectionValid() && (selectedIndex == 0 || selectedIndex == n - 1);
    for (int i = 0; i < n; ++i)
    {
        const auto& p = points[static_cast<size_t> (i)];
        const auto at = pointPosition (p);
        const bool isEnd = i == 0 || i == n - 1;
        if ((i == selectedIndex || (endSelected && isEnd)) && p.hasHandles())
        {
            for (const int side : { -1, 1 })
            {
                const auto end = handleEnd (p, side);
                g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x80)));
                // A dashed arm marks handles that move separately, a solid one a mirrored pair.
                if (p.broken)
                {
                    const float dashes[] = { 4.0f * s, 3.0f * s };
                    g.drawDashedLine ({ at, end }, dashes, 2, 1.0f * s);
                }
                else
                {
                    g.drawLine ({ at, end }, 1.0f * s);
                }
                fillDiamondMarker (g, end, 3.9f * s, juce::Colour (0x80ffffff), 0.85f, 1.0f * s);
            }
        }
        const bool selected = i == selectedIndex;
        const float d = (selected ? 8.0f : 6.0f) * s;
        const juce::Colour c = selected ? juce::Colours::white : curveColour;
        g.setColour (c);
        g.drawEllipse (at.x - d * 0.5f, at.y - d * 0.5f, d, d, 1.6f * s);
        const float dot = 0.42f * d;
        g.fillEllipse (at.x - dot * 0.5f, at.y - dot * 0.5f, dot, dot);
    }
}

void WaveformCanvas::paintHoldRing (juce::Graphics& g, float s) const
{
    if (holdMode == 0 || ! selectionValid())
        return;
    const auto& p = points[static_cast<size_t> (selectedIndex)];
    const bool onHandle = holdMode == 1;
    const auto centre = onHandle ? handleEnd (p, holdSide) : pointPosition (p);
    const float radius = (onHandle ? 9.9f : 10.0f) * s;
    float alpha = 0.75f, sweep = 0.0f;
    // A fired handle hold has already switched the pair, so its ring goes away; a fired point hold
    // keeps a full ring until a drag or release ends it.
    if (holdFired)
    {
        if (onHandle)
            return;
        alpha = 0.95f;
        sweep = juce::MathConstants<float>::twoPi;
    }
    else
    {
        const auto elapsed = static_cast<float> (clock() - holdStartTime);
        // Nothing shows for the first 120 ms, so a quick click does not flash a ring.
        if (elapsed < 120.0f)
            return;
        // The sweep fills the remaining 280 of the 400 ms in kHoldMs, so the numbers must change
        // together. At 260 ms the ring is half full.
        sweep = juce::jlimit (0.0f, 1.0f, (elapsed - 120.0f) / 280.0f) * juce::MathConstants<float>::twoPi;
    }
    juce::Path ring;
    ring.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.0f, sweep, true);
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.strokePath (ring, juce::PathStrokeType (2.0f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void WaveformCanvas::paintLinkToggle (juce::Graphics& g, float s)
{
    // Without points the bounds are emptied as well, so mouseDown finds no toggle to press.
    if (points.empty())
    {
        linkToggleBounds = {};
        return;
    }
    const float W = static_cast<float> (getWidth());
    // Stored for the hit test in mouseDown, which is why this method is not const. The pressable
    // area is this 14 px square, without the wider backing drawn around it.
    linkToggleBounds = { W - 22.0f * s, 6.0f * s, 14.0f * s, 14.0f * s };
    const auto back = linkToggleBounds.expanded (4.0f * s);
    g.setColour (juce::Colour (0xc0080c14));
    g.fillRoundedRectangle (back, 3.0f * s);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (back, 3.0f * s, 0.8f * s);
    const juce::Colour glyph = tiedEndpoints ? juce::Colour (0xff22c55e)
                                             : juce::Colour (0xff94a3b8).withAlpha (static_cast<juce::uint8> (0x99));
    drawLinkIcon (g, linkToggleBounds, glyph);
}

void WaveformCanvas::paint (juce::Graphics& g)
{
    // Later layers cover earlier ones: grid and labels, the curve, the guide and hint, the points
    // and ring, and the toggle on top.
    const float s = getUiScaleFactor();
    const int W = getWidth(), H = getHeight();
    g.fillAll (juce::Colour (0xff050508));
    paintGrid (g, s);
    paintLabels (g, s);

    if (W > 0)
    {
        juce::Path curve;
        // Dividing by W - 1 puts the last pixel column exactly at time 1: in a width of 401,
        // column 200 is 0.5. A width of 1 would otherwise divide by zero.
        const double span = W > 1 ? W - 1 : 1;
        for (int j = 0; j < W; ++j)
        {
            const float y = yForValue (evaluatePointCurveClamped (points, j / span));
            if (j == 0)
                curve.startNewSubPath (0.0f, y);
            else
                curve.lineTo (static_cast<float> (j), y);
        }
        // A single column yields only a start point, so a short line is added to give the stroke
        // some length.
        if (W == 1)
            curve.lineTo (1.0f, curve.getCurrentPosition().y);
        g.setColour (curveColour);
        g.strokePath (curve, juce::PathStrokeType (2.0f * s));
    }

    // The guide runs through the point, not the pointer, along the axis the dragged handle is
    // snapped to.
    if (dragging && dragHandle != 0 && snapGuide != 0 && selectionValid())
    {
        const auto at = pointPosition (points[static_cast<size_t> (selectedIndex)]);
        g.setColour (curveColour.withAlpha (static_cast<juce::uint8> (0x8c)));
        if (snapGuide == 1)
            g.fillRect (0.0f, at.y, static_cast<float> (W), 1.0f);
        else
            g.fillRect (at.x, 0.0f, 1.0f, static_cast<float> (H));
    }

    if (selectionValid() && points[static_cast<size_t> (selectedIndex)].hasHandles())
    {
        const auto font = makeSairaRegularFont (9.0f);
        const int tw = textWidth (font, kHandleHint);
        const int fh = fontHeight (font);
        const int pad = roundInt (3.0f * s);
        // Space kept on the left for the bottom label, which shares this line.
        int r = roundInt (14.0f * s);
        if (bottomLabel.isNotEmpty())
            r += textWidth (makeSairaSemiBoldFont (9.0f), bottomLabel);
        // The hint is shown whole or not at all, so a narrow canvas leaves it out.
        if (2 * pad + tw + 2 + r < W)
        {
            g.setFont (font);
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x52)));
            g.drawText (kHandleHint, W - 2 * pad - (tw + 2), H - pad - fh, tw + 2, fh, juce::Justification::centredRight, false);
        }
    }

    paintPoints (g, s);
    paintHoldRing (g, s);
    g.setColour (juce::Colour (0xff252530));
    g.drawRect (getLocalBounds(), 1);
    paintLinkToggle (g, s);
}

} // namespace tq
