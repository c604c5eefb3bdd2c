// Drawing of the curve pad: plot grid and reference diagonal, the threshold handles with their
// crossing lines, the area under the curve up to the input, the curve, the hold or input
// readout, bend handles, points, the SNAP/FREE button, the level strip and the axis labels.

#include "voice/panel/CurvePad.h"

#include "app/UiStyle.h"
#include "voice/panel/PanelColours.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// A dashed horizontal or vertical line (every dashed line of the pad is one): the dashes are
// filled as one list of rectangles, the pixels a stroked line with flat ends covers.
void drawDashed (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float dash, float gap, float width)
{
    // The longer axis decides the direction, and the other coordinate is taken from the start
    // point alone, so a slanted line would come out straight.
    const bool vertical = std::abs (to.x - from.x) < std::abs (to.y - from.y);
    const float start = vertical ? from.y : from.x, end = vertical ? to.y : to.x;
    const float across = vertical ? from.x : from.y;
    const float direction = end >= start ? 1.0f : -1.0f, length = std::abs (end - start);
    juce::RectangleList<float> dashes;
    // The step dash + gap must be above zero or the loop would not end. With length 8, dash 3 and
    // gap 3 the dashes cover 0 to 3 and 6 to 8: the last one is cut at the end of the line. A line
    // of no length draws nothing.
    for (float at = 0.0f; at < length; at += dash + gap)
    {
        const float a = start + direction * at, b = start + direction * std::min (at + dash, length);
        // A line may run up or left, so the rectangle starts at the smaller end and keeps a
        // positive extent.
        const float lo = std::min (a, b), extent = std::abs (b - a);
        dashes.addWithoutMerging (vertical ? juce::Rectangle<float> (across - width / 2.0f, lo, width, extent)
                                           : juce::Rectangle<float> (lo, across - width / 2.0f, extent, width));
    }
    g.fillRectList (dashes);
}

const juce::Colour kGreen { 0xFF22C55E };
const juce::Colour kYellow { 0xFFEAB308 };
const juce::Colour kPale { 0xFFE2E8F0 };

} // namespace

void CurvePad::paint (juce::Graphics& g)
{
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    const auto area = plotArea();
    const float m = area.getX(), w = area.getWidth(), h = area.getHeight(), R = area.getRight(), B = area.getBottom();

    drawDarkField (g, { 0.0f, 0.0f, W, H }, juce::Colour());

    g.setColour (juce::Colour (0x22334155));
    // Truncating puts each one-pixel line on a whole pixel, so it is not smeared over two. With m
    // = 12 and w = 100 the first line falls at 24.5 and is drawn at 24. The size tests skip the
    // lines when the plot has collapsed.
    for (int i = 1; i <= 7 && h > 0.0f; ++i)
        g.fillRect (juce::Rectangle<float> (std::trunc (w * static_cast<float> (i) / 8.0f + m), 0.0f, 1.0f, h));
    for (int j = 1; j <= 3 && w > 0.0f; ++j)
        g.fillRect (juce::Rectangle<float> (m, std::trunc (h * static_cast<float> (j) / 4.0f), w, 1.0f));

    g.setColour (juce::Colour (0x3364748B));
    g.drawLine (m + 4.0f, B - 4.0f, R - 4.0f, 4.0f, 1.0f);

    // The level is read once and handed down, so the fill, readout, dot and strip of one frame
    // agree. The value -1 means that no level function is bound; 0 is a silent input, which still
    // gets its dot and strip.
    const float d = getInputLevel ? std::clamp (getInputLevel(), 0.0f, 1.0f) : -1.0f;

    // Drawn before the curve so that the shading stays beneath it. The getter alone is enough
    // here, so handles that cannot be set are still shown.
    if (getHandleValue)
        paintHandles (g);

    if (d > 0.001f)
    {
        juce::Path under;
        under.startNewSubPath (toPixel (0.0f, 0.0f));
        // The 41 samples are spread over 0 to d rather than over the whole axis, so the fill ends
        // exactly at the input: with d = 0.5 they lie 0.0125 apart. The outline then drops to the
        // floor at d and closes along it.
        for (int k = 0; k <= 40; ++k)
        {
            const float x = static_cast<float> (k) * d / 40.0f;
            under.lineTo (toPixel (x, evaluate (x)));
        }
        under.lineTo (toPixel (d, 0.0f));
        under.closeSubPath();
        g.setColour (juce::Colour (0x3822C55E));
        g.fillPath (under);
    }

    if (! points.empty())
    {
        juce::Path curve;
        curve.startNewSubPath (toPixel (points[0].x, points[0].y));
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            const auto& a = points[i];
            const auto& b = points[i + 1];
            // Every segment gets 16 short lines whatever its width, so a narrow bent segment stays
            // as smooth as a wide one. Only y passes through bendShape; x is linear in t, so a
            // bend cannot make the curve run backwards.
            for (int l = 1; l <= 16; ++l)
            {
                const float t = static_cast<float> (l) / 16.0f;
                curve.lineTo (toPixel (a.x + (b.x - a.x) * t, a.y + bendShape (t, a.bend) * (b.y - a.y)));
            }
        }
        g.setColour (kGreen);
        g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    paintReadout (g, d);

    g.setColour (juce::Colour (0xFF64748B));
    // The size is cast to int before comparing, so an empty list or a single point gives no
    // handles. Points are painted afterwards and cover a diamond that lies under them.
    for (int i = 0; i + 1 < static_cast<int> (points.size()); ++i)
    {
        const auto c = segmentHandlePosition (i);
        juce::Path diamond;
        diamond.startNewSubPath (c.x, c.y - 3.4f);
        diamond.lineTo (c.x + 3.4f, c.y);
        diamond.lineTo (c.x, c.y + 3.4f);
        diamond.lineTo (c.x - 3.4f, c.y);
        diamond.closeSubPath();
        g.fillPath (diamond);
    }

    for (const auto& p : points)
    {
        const auto r = juce::Rectangle<float> (8.0f, 8.0f).withCentre (toPixel (p.x, p.y));
        g.setColour (kPale);
        g.fillEllipse (r);
        g.setColour (juce::Colour (0xFF0F172A));
        g.drawEllipse (r, 1.0f);
    }

    const auto snap = snapButtonArea();
    g.setColour (juce::Colour (snapToGrid ? 0x5522C55E : 0xFF252530));
    g.fillRoundedRectangle (snap, 3.0f);
    g.setFont (makeSairaSemiBoldFont (8.0f));
    g.setColour (juce::Colour (snapToGrid ? 0xFFA7F3D0 : 0xFF94A3B8));
    g.drawText (snapToGrid ? "SNAP" : "FREE", snap, juce::Justification::centred, true);

    // Drawn after the points so that a point cannot hide it. While a value is held, paintReadout
    // returns before its own input dot, and this one still marks the live input.
    if (d >= 0.0f)
    {
        g.setColour (kYellow);
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (toPixel (d, evaluate (d))));
    }

    paintLevelStrip (g, d);

    if (showAxes)
        paintAxisLabels (g);
}

void CurvePad::paintHandles (juce::Graphics& g)
{
    const auto area = plotArea();
    const float m = area.getX(), w = area.getWidth(), R = area.getRight(), B = area.getBottom();
    // Asking the window system for the pointer on every paint would cost a round trip to it;
    // the pad's own mouse events say where the pointer is over the pad.
    const bool hovering = hoverPosition.has_value();
    // The far-off position makes both pointer tests below fail while the mouse is elsewhere, so no
    // separate check is needed there.
    const float px = hovering ? static_cast<float> (hoverPosition->x) : -1.0e6f;
    const float py = hovering ? static_cast<float> (hoverPosition->y) : -1.0e6f;

    const float yOn = toPixel (0.0f, std::clamp (getHandleValue (0), 0.0f, 1.0f)).y;
    const float yOff = toPixel (0.0f, std::clamp (getHandleValue (1), 0.0f, 1.0f)).y;
    // Pixel y grows downwards, so the larger y belongs to the smaller threshold. Sorting the two
    // lines keeps the darker shade below both and the lighter one between them, whichever handle
    // is higher.
    const float lower = std::max (yOn, yOff), upper = std::min (yOn, yOff);
    g.setColour (withAlphaOf (juce::Colours::black, 0.34f));
    g.fillRect (juce::Rectangle<float> (m, lower, w, B - lower));
    g.setColour (withAlphaOf (juce::Colours::black, 0.16f));
    g.fillRect (juce::Rectangle<float> (m, upper, w, std::abs (yOn - yOff)));

    for (int k = 0; k < 2; ++k)
    {
        const auto colour = k == 0 ? kGreen : kYellow;
        const float y = k == 0 ? yOn : yOff;
        // ON sits above its line and OFF below, so the labels stay apart when the thresholds meet.
        // Each changes side near the edge it would run over: with B = 100, ON at y = 50 gets 38
        // but at y = 10 gets 12, and OFF at y = 95 gets 83. On a very short plot, where both edges
        // are near, ON stays above.
        float ly;
        if (k == 0)
            ly = (y < 13.0f && ! (y > B - 13.0f)) ? y + 2.0f : y - 12.0f;
        else
            ly = y > B - 13.0f ? y - 12.0f : y + 2.0f;
        const float lx = y > B - 26.0f ? m + 4.0f : R - 46.0f;
        auto& label = handleLabelAreas[static_cast<size_t> (k)];
        // The stored area is larger than the triangle and text by 3 pixels at the sides and 4
        // above and below. It must be set before the hover test, which reads it for this frame's
        // position.
        label = { lx - 3.0f, ly - 4.0f, 48.0f, 19.0f };
        // A dragged handle stays lit even when the pointer leaves it. Otherwise the pointer must
        // be within 6 pixels of the line's height, or inside the label.
        const bool hot = k == draggedHandle || std::abs (py - y) < 6.0f || label.contains (px, py);

        const float t = hot ? 2.0f : 1.0f;
        g.setColour (withAlphaOf (colour, hot ? 0.95f : 0.3f));
        g.fillRect (juce::Rectangle<float> (m + 2.0f, y - t / 2.0f, w - 4.0f, t));

        // The inverse gives the input at which the curve reaches the threshold, and the dashed
        // line drops from there to the floor. The 12 and 6 repeat the inset of the unit square:
        // with m = 0, w = 212 and c = 0.5 the line stands at 106.
        const float c = inverse (getHandleValue (k));
        const float xc = (w - 12.0f) * c + m + 6.0f;
        g.setColour (withAlphaOf (colour, hot ? 0.55f : 0.18f));
        drawDashed (g, { xc, y }, { xc, B }, 3.0f, 3.0f, 1.0f);

        const float yc = ly + 5.5f;
        // The base lies below the tip for ON and above it for OFF, so the triangles point up and
        // down.
        const float base = k == 0 ? yc + 2.5f : yc - 2.5f;
        const float tip = k == 0 ? yc - 3.5f : yc + 3.5f;
        juce::Path triangle;
        triangle.addTriangle (lx, base, lx + 7.0f, base, lx + 3.5f, tip);
        g.setColour (withAlphaOf (colour, hot ? 0.95f : 0.55f));
        g.fillPath (triangle);

        g.setFont (makeSairaSemiBoldFont (9.0f));
        g.drawText (k == 0 ? "ON" : "OFF", juce::Rectangle<float> (lx + 10.0f, ly, 32.0f, 11.0f),
                    juce::Justification::centredLeft, true);
    }
}

void CurvePad::paintReadout (juce::Graphics& g, float d)
{
    const auto area = plotArea();
    const float m = area.getX(), R = area.getRight(), B = area.getBottom();
    // Both functions are tested before they are called, since calling an empty std::function
    // throws. A held value replaces the input readout entirely.
    if (isHoldActive && isHoldActive() && getHoldValue)
    {
        const float v = std::clamp (getHoldValue(), 0.0f, 1.0f);
        const float y = toPixel (0.0f, v).y;
        g.setColour (withAlphaOf (kYellow, 0.8f));
        drawDashed (g, { m, y }, { R, y }, 4.0f, 3.0f, 1.4f);
        g.setFont (makeSairaSemiBoldFont (9.0f));
        g.setColour (kYellow);
        g.drawText ("HOLD " + juce::String (padReadoutValue (v)),
                    juce::Rectangle<float> (std::nearbyint (m + 3.0f), std::nearbyint (y - 12.0f), 70.0f, 11.0f),
                    juce::Justification::centredLeft, true);
        return;
    }
    // This also catches the -1 that stands for no level function.
    if (d <= 0.001f)
        return;
    // The clamp keeps the number within 0 to 127; a value of 0.5 gives 63.5 and reads 64.
    const float v = std::clamp (evaluate (d), 0.0f, 1.0f);
    const auto q = toPixel (d, v);
    g.setColour (kPale.withAlpha (static_cast<juce::uint8> (0x8C)));
    drawDashed (g, { m, q.y }, q, 3.0f, 3.0f, 1.0f);
    drawDashed (g, q, { q.x, B }, 3.0f, 3.0f, 1.0f);
    g.setColour (kPale);
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (q));
    g.setFont (makeSairaSemiBoldFont (9.0f));
    g.drawText (juce::String (padReadoutValue (v)),
                juce::Rectangle<float> (std::nearbyint (m + 3.0f), std::nearbyint (q.y - 12.0f), 56.0f, 11.0f),
                juce::Justification::centredLeft, true);
}

void CurvePad::paintLevelStrip (juce::Graphics& g, float d)
{
    const auto area = plotArea();
    const float m = area.getX(), w = area.getWidth(), H = static_cast<float> (getHeight());
    const float hA = showAxes ? H - std::min (H, 11.0f) : H;
    // The min and max calls keep the strip from getting a negative size in a tiny pad. With H =
    // 100 and the axis labels on, hA is 89, so the strip runs from 81.5 to 87.5.
    const juce::Rectangle<float> strip (m + 6.0f, hA - std::min (hA, 9.0f) + 1.5f, std::max (0.0f, w - 12.0f),
                                        std::max (0.0f, std::min (hA, 9.0f) - 3.0f));
    g.setColour (juce::Colour (0xFF060B14));
    g.fillRoundedRectangle (strip, 2.0f);
    if (d < 0.0f)
        return;
    // The gradient spans the full strip, not the filled part, so a given level has the same colour
    // at any time. At d = 0.5 the fill ends midway between green and yellow.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF16A34A), strip.getX(), 0.0f, kYellow, strip.getRight(), 0.0f, false));
    g.fillRoundedRectangle (strip.withWidth (std::max (0.0f, strip.getWidth() * d)), 2.0f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xB2)));
    // Half the marker's width is taken off so that it is centred on the peak.
    g.fillRect (juce::Rectangle<float> (strip.getX() + strip.getWidth() * inputPeak - 0.75f, strip.getY(), 1.5f, strip.getHeight()));
}

void CurvePad::paintAxisLabels (juce::Graphics& g)
{
    const auto area = plotArea();
    const float m = area.getX(), w = area.getWidth(), h = area.getHeight(), H = static_cast<float> (getHeight());
    g.setFont (makeSairaSemiBoldFont (8.5f));
    g.setColour (juce::Colour (0xFF64748B));
    {
        // The saved state ends with this block and takes the rotation with it; without that, INPUT
        // below would be turned as well.
        juce::Graphics::ScopedSaveState saved (g);
        // The text box is laid out flat, h wide and 12 high, around the pivot (6, h / 2). The
        // quarter turn makes it fill the left margin from x = 0 to 12 over the plot's height,
        // reading upwards.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 6.0f, h / 2.0f));
        g.drawText ("OUTPUT", juce::Rectangle<float> (6.0f - h / 2.0f, h / 2.0f - 6.0f, h, 12.0f), juce::Justification::centred, true);
    }
    g.drawText ("INPUT", juce::Rectangle<float> (m, H - 11.0f, w, 11.0f), juce::Justification::centred, true);
}

} // namespace tq
