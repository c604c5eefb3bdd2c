// The Visualizer's XY, Chord and Groove drawing, the XY sliders and each view's status line.
// Every paint stores the hit areas of the controls it draws.

#include "pianoroll/visualizer/Oscilloscope.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"

#include <cmath>

namespace tq
{

namespace
{
const juce::Colour kSlate (0xFF94A3B8);

// A label followed 2 s later by a slider track 6 s high with its filled part; returns the track.
juce::Rectangle<float> labelledSlider (juce::Graphics& g, juce::Rectangle<float> line, const juce::Font& font, const char* label,
                                       float width, float filled, juce::Colour accent, float s)
{
    g.setFont (font);
    g.setColour (kSlate);
    const float labelW = font.getStringWidthFloat (label) + 6.0f * s;
    g.drawText (label, juce::Rectangle<float> (line.getX(), line.getY(), labelW, line.getHeight()), juce::Justification::centredLeft, false);
    const juce::Rectangle<float> track (line.getX() + labelW + 2.0f * s, line.getY() + 5.0f * s, width, 6.0f * s);
    g.setColour (juce::Colour (0x30FFFFFF));
    g.fillRect (track);
    g.setColour (accent.withAlpha (0.8f));
    // filled is a width in component pixels, not a fraction, and is not limited here; the callers
    // work it out and set its minimum.
    g.fillRect (track.withWidth (filled));
    return track;
}

// Text drawn at x in the line; returns its right edge.
float textAt (juce::Graphics& g, juce::Rectangle<float> line, const juce::Font& font, const juce::String& text, float x, juce::Colour c)
{
    const float tw = font.getStringWidthFloat (text);
    g.setColour (c);
    g.drawText (text, juce::Rectangle<float> (x, line.getY(), tw + 1.0f, line.getHeight()), juce::Justification::centredLeft, false);
    return x + tw;
}
} // namespace

// Wave is the fallback for the view modes not named here, and the one view that uses the
// background. An opaque background means the controls are shown, and brings the grid; with the
// controls hidden paint passes transparent black.
void Oscilloscope::paintView (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour background)
{
    if (viewMode == xy)
        paintXY (g, area);
    else if (viewMode == chord)
        paintChord (g, area);
    else if (viewMode == groove)
        drawGrooveClock (g, grooveState, area, traceColour, clock->highResolutionMs(), fadeSeconds, scale());
    else
    {
        paintWave (g, area, background);
        if (background.isOpaque())
            paintWaveGrid (g, area);
    }
}

// Draws the path directly when persistence is practically zero, otherwise through an image that
// holds the fading trail. Axes and diagonals are drawn over the result and stay out of the image,
// so they neither fade nor accumulate.
void Oscilloscope::paintXY (juce::Graphics& g, juce::Rectangle<float> area)
{
    const int w = static_cast<int> (area.getWidth()), h = static_cast<int> (area.getHeight());
    if (w < 4 || h < 4)
        return;
    const auto colour = hasCustomColour ? customColour : traceColour;
    const float glow = xySettings.glow;
    if (xySettings.persist < 0.001f)
    {
        dropTrail();
        strokeXYPath (g, xyPath, area, colour, glow);
    }
    else
    {
        const float pixelScale = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const int iw = std::max (1, juce::roundToInt (area.getWidth() * pixelScale));
        const int ih = std::max (1, juce::roundToInt (area.getHeight() * pixelScale));
        bool fresh = false;
        // A new size clears the trail, as the old image is not rescaled. The fresh flag then gets
        // the current path drawn without waiting for another frame.
        if (! xyTrailImage.isValid() || xyTrailImage.getWidth() != iw || xyTrailImage.getHeight() != ih)
        {
            xyTrailImage = juce::Image (juce::Image::ARGB, iw, ih, true);
            fresh = true;
        }
        // Fading is tied to xyFrame, so repeated paints of one frame leave the trail as it is.
        if (fresh || xyFrame != xyDrawnFrame)
        {
            xyDrawnFrame = xyFrame;
            // The square root spreads the setting over two frames: with persist at 0.81 a new
            // frame keeps 0.9 of the trail, and after two frames 0.81 is left. The fade precedes
            // the stroke so that the newest path has full strength.
            xyTrailImage.multiplyAllAlphas (std::sqrt (xySettings.persist));
            juce::Graphics ig (xyTrailImage);
            // The image is in device pixels while the path is laid out in component units, so the
            // context is scaled. The area passed below starts at zero because the image has its
            // own origin.
            ig.addTransform (juce::AffineTransform::scale (pixelScale));
            strokeXYPath (ig, xyPath, { 0.0f, 0.0f, area.getWidth(), area.getHeight() }, colour, glow);
        }
        g.drawImage (xyTrailImage, area);
    }
    g.setColour (juce::Colour (0x10FFFFFF));
    g.fillRect (area.getX(), std::floor (area.getCentreY()), area.getWidth(), 1.0f);
    g.fillRect (std::floor (area.getCentreX()), area.getY(), 1.0f, area.getHeight());
    g.setColour (juce::Colour (0x08FFFFFF));
    g.drawLine ({ area.getTopLeft(), area.getBottomRight() }, 0.5f);
    g.drawLine ({ area.getBottomLeft(), area.getTopRight() }, 0.5f);
}

void Oscilloscope::paintChord (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (chordFigure.points.empty())
    {
        g.setFont (makeSairaRegularFont (11.0f));
        g.setColour (juce::Colour (0x55FFFFFF));
        g.drawText ("Play or select notes", area, juce::Justification::centred, false);
        return;
    }
    drawChordFigure (g, chordFigure, area, traceColour, scale());
}

void Oscilloscope::paintXYSliders (juce::Graphics& g, juce::Rectangle<float> row)
{
    const float s = scale();
    const auto accent = getTheme().getAccentColour();
    const auto font = makeSairaSemiBoldFont (8.5f);
    // Two gaps of 4 units come off before the division by three: a 308 pixel row at scale 1 gives
    // sliders of 100 pixels.
    const float sw = (row.getWidth() - 8.0f * s) / 3.0f, sh = 14.0f * s;
    for (int i = 0; i < 3; ++i)
    {
        const juce::Rectangle<float> r (row.getX() + i * (sw + 4.0f * s), row.getCentreY() - sh * 0.5f, sw, sh);
        hits.xySliders[static_cast<size_t> (i)] = r;
        g.setColour (juce::Colour (0x15FFFFFF));
        g.fillRoundedRectangle (r, 3.0f * s);
        // The fraction is limited to 0..1, so an out-of-range setting cannot push the bar past the
        // slider. The bar has 2 units of margin at both ends.
        const float barW = std::max (0.0f, (sw - 4.0f * s) * juce::jlimit (0.0f, 1.0f, xySettings.fraction (i)));
        const juce::Rectangle<float> bar (r.getX() + 2.0f * s, r.getCentreY() - 5.0f * s, barW, 10.0f * s);
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x38)));
        g.fillRoundedRectangle (bar, 2.0f * s);
        g.setColour (accent);
        // The handle is 4 units wide and centred on the bar's end, so with the 2 unit margins it
        // stays inside the slider at 0 and at 1.
        g.fillRect (juce::Rectangle<float> (4.0f * s, 12.0f * s).withCentre ({ bar.getRight(), r.getCentreY() }));
        g.setFont (font);
        g.setColour (juce::Colour (0xBBFFFFFF));
        g.drawText (xySettings.text (i), r, juce::Justification::centred, false);
    }
}

// Chord and Groove place sliders and toggles in this line and so have their own routines. Wave and
// XY share the plain form, with the status at the left and the level at the right.
void Oscilloscope::paintStatusLine (juce::Graphics& g, juce::Rectangle<float> line)
{
    if (viewMode == chord)
        return paintChordStatus (g, line);
    if (viewMode == groove)
        return paintGrooveStatus (g, line);
    g.setFont (makeSairaRegularFont (9.0f));
    g.setColour (kSlate);
    g.drawText (getStatusText(), line, juce::Justification::centredLeft, false);
    g.drawText (getLevelText(), line, juce::Justification::centredRight, false);
}

// Laid out from left to right with measured text: slider, value, SYNC, then the status text in
// what is left. A longer speed value therefore moves the SYNC button and its hit area.
void Oscilloscope::paintChordStatus (juce::Graphics& g, juce::Rectangle<float> line)
{
    const float s = scale();
    const auto accent = getTheme().getAccentColour();
    const auto font = makeSairaRegularFont (9.0f);
    const float fraction = spinSliderFraction (spinSync, spinDivision, spinSpeed);
    hits.spinSlider = labelledSlider (g, line, font, "SPIN", 70.0f * s, std::max (fraction * 70.0f * s, 2.0f * s), accent, s);
    const float valueEnd = textAt (g, line, font, spinValueText (spinSync, spinDivision, spinSpeed), hits.spinSlider.getRight() + 6.0f * s, kSlate);

    hits.syncButton = { valueEnd + 4.0f * s, line.getY() + 2.0f * s, font.getStringWidthFloat ("SYNC") + 10.0f * s, 12.0f * s };
    g.setColour (spinSync ? accent.withAlpha (0.22f) : juce::Colour (0x18FFFFFF));
    g.fillRect (hits.syncButton);
    g.setColour (spinSync ? accent : juce::Colour (0x40FFFFFF));
    g.drawRect (hits.syncButton, 1.0f);
    const auto textColour = spinSync ? accent.brighter (0.3f) : kSlate;
    g.setColour (textColour);
    g.drawText ("SYNC", hits.syncButton, juce::Justification::centred, false);

    // The interval text is right-aligned and shortened with an ellipsis before it reaches SYNC.
    const auto rest = line.withLeft (hits.syncButton.getRight() + 6.0f * s);
    if (rest.getWidth() > 0.0f)
        g.drawText (getStatusText(), rest, juce::Justification::centredRight, true);
}

void Oscilloscope::paintGrooveStatus (juce::Graphics& g, juce::Rectangle<float> line)
{
    const float s = scale();
    const auto accent = getTheme().getAccentColour();
    const auto font = makeSairaRegularFont (9.0f);
    // Maps 0.15 to 4 seconds onto the 86 unit track: 2.075 s gives 1.925 / 3.85 = 0.5, so 43
    // pixels at scale 1. Short times are held at 4 units to stay visible.
    const float filled = std::max ((fadeSeconds - 0.15f) / 3.85f * 86.0f * s, 4.0f * s);
    hits.fadeSlider = labelledSlider (g, line, font, "FADE", 86.0f * s, filled, accent, s);
    const float valueEnd = textAt (g, line, font, juce::String (fadeSeconds, 1) + " s", hits.fadeSlider.getRight() + 6.0f * s, kSlate);

    const float boxX = valueEnd + 10.0f * s;
    const juce::Rectangle<float> box (boxX, line.getCentreY() - 4.5f * s, 9.0f * s, 9.0f * s);
    g.setColour (sustain ? accent.withAlpha (0.25f) : juce::Colour (0x18FFFFFF));
    g.fillRoundedRectangle (box, 2.0f * s);
    g.setColour (sustain ? accent : juce::Colour (0xFF64748B));
    g.drawRoundedRectangle (box, 2.0f * s, 1.0f);
    if (sustain)
    {
        juce::Path tick;
        tick.startNewSubPath (box.getRelativePoint (0.22f, 0.52f));
        tick.lineTo (box.getRelativePoint (0.44f, 0.75f));
        tick.lineTo (box.getRelativePoint (0.8f, 0.28f));
        g.setColour (accent);
        g.strokePath (tick, juce::PathStrokeType (1.4f * s));
    }
    const auto labelColour = sustain ? juce::Colour (0xFFCBD5E1) : kSlate;
    const float labelEnd = textAt (g, line, font, "SUSTAIN", box.getRight() + 4.0f * s, labelColour);
    // The toggle covers the box, the label and 4 units beyond, over the full line height, which
    // gives a larger target than the 9 unit box.
    hits.sustainToggle = { box.getX(), line.getY(), labelEnd + 4.0f * s - box.getX(), line.getHeight() };

    const auto rest = line.withLeft (labelEnd + 6.0f * s);
    // In a narrow window nothing may be left after the label; the text is then omitted.
    if (rest.getWidth() > 0.0f)
    {
        g.setColour (labelColour);
        g.drawText (getStatusText(), rest, juce::Justification::centredRight, true);
    }
}

} // namespace tq
