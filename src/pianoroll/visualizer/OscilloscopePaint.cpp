// The Visualizer's drawing: the chrome, the Wave view with its cached trace, the control row
// and status line, the resize grip and the colour picker. Every paint stores the hit areas.

#include "pianoroll/visualizer/Oscilloscope.h"
#include "model/NoteSpelling.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <optional>
#include <tuple>

namespace tq
{
namespace
{
// Whether the rectangle's edges lie on whole component pixels and whole device pixels.
bool liesOnWholePixels (juce::Rectangle<float> r, float pixelScale)
{
    // Applied once at scale 1 for component pixels and once at the device scale. At a device scale
    // of 1.5 an edge at 8 lands on 12 and passes, while an edge at 9 lands on 13.5 and fails.
    const auto whole = [&r] (float scale)
    {
        const auto on = [scale] (float v) { return std::abs (v * scale - std::round (v * scale)) < 1.0e-3f; };
        return on (r.getX()) && on (r.getY()) && on (r.getRight()) && on (r.getBottom());
    };
    return pixelScale >= 1.0f && whole (1.0f) && whole (pixelScale);
}

void pill (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour fill, juce::Colour text, const juce::String& label,
           const juce::Font& font, std::optional<juce::Colour> outline = std::nullopt)
{
    g.setColour (fill);
    g.fillRoundedRectangle (r, radius);
    if (outline)
    {
        g.setColour (*outline);
        g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);
    }
    g.setColour (text);
    g.setFont (font);
    g.drawText (label, r, juce::Justification::centred, false);
}

// The show flag picks between a ring with a faint filled centre and a dashed ring. The diameter
// comes from the shorter side: an 18 by 16 area at scale 1 gives 16 - 5 - 1 = 10 pixels, which
// leaves room for the stroke.
void drawBackgroundGlyph (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, float s, bool show)
{
    const float d = std::min (r.getWidth(), r.getHeight()) - 5.0f * s - 1.0f;
    const auto circle = juce::Rectangle<float> (d, d).withCentre (r.getCentre());
    g.setColour (c);
    if (show)
    {
        g.drawEllipse (circle, 1.2f * s);
        g.setColour (c.withMultipliedAlpha (0.35f));
        g.fillEllipse (circle.reduced (1.2f * s));
        return;
    }
    juce::Path p;
    p.addEllipse (circle);
    juce::Path dashed;
    const float dashes[] = { 2.2f * s, 1.8f * s };
    juce::PathStrokeType (1.2f * s).createDashedStroke (dashed, p, dashes, 2);
    g.fillPath (dashed);
}
} // namespace

// Paints back to front: background, chrome, view, hover strip, grip, picker. With the controls
// hidden it takes a shorter route that draws the view over the full bounds and returns early.
void Oscilloscope::paint (juce::Graphics& g)
{
    const float s = scale();
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const bool hovered = mouseOverWindow();
    // Clearing first means that a control not drawn in this pass leaves an empty rectangle, which
    // contains no point, instead of a stale area from an earlier layout.
    hits = {};

    if (controlsHidden)
    {
        // The transparent background makes paintWave keep its trace in an image with alpha and
        // makes paintView skip the grid, so what lies behind the component can show through.
        hits.viewArea = getLocalBounds().toFloat();
        paintView (g, hits.viewArea, juce::Colours::transparentBlack);
        // While locked, the label replaces the move handle and the background toggle, whose hit
        // areas therefore stay empty.
        if (locked)
        {
            const auto font = makeSairaSemiBoldFont (9.0f);
            const float tw = font.getStringWidthFloat ("LOCKED") + 6.0f * s;
            g.setColour (juce::Colour (0xAAF59E0B));
            g.setFont (font);
            g.drawText ("LOCKED", juce::Rectangle<float> (w - 4.0f * s - tw, 4.0f * s, tw, 14.0f * s), juce::Justification::centredRight, false);
        }
        else if (hovered)
        {
            hits.moveHandle = { 4.0f * s, 4.0f * s, 18.0f * s, 18.0f * s };
            const auto p = clock->pointerPosition (*this);
            const auto c = juce::Colour (hits.moveHandle.contains (p) ? 0x88FFFFFFu : 0x33FFFFFFu);
            const auto centre = hits.moveHandle.getCentre();
            juce::Path arrows;
            for (int k = 0; k < 4; ++k)
            {
                // k = 0 to 3 gives right, left, down and up, as y grows downwards on screen.
                const auto dir = juce::Point<float> (k == 0 ? 1.0f : k == 1 ? -1.0f : 0.0f, k == 2 ? 1.0f : k == 3 ? -1.0f : 0.0f);
                const auto tip = centre + dir * 6.0f * s;
                arrows.startNewSubPath (centre);
                arrows.lineTo (tip);
                const auto side = juce::Point<float> (-dir.y, dir.x) * 2.2f * s;
                arrows.startNewSubPath (tip - dir * 2.2f * s + side);
                arrows.lineTo (tip);
                arrows.lineTo (tip - dir * 2.2f * s - side);
            }
            g.setColour (c);
            g.strokePath (arrows, juce::PathStrokeType (1.2f * s));
            hits.backgroundToggle = { w - 28.0f * s, h - 24.0f * s, 20.0f * s, 18.0f * s };
            const bool overToggle = hits.backgroundToggle.contains (p);
            drawBackgroundGlyph (g, hits.backgroundToggle, juce::Colour (overToggle ? 0xAAFFFFFFu : 0x44FFFFFFu), s, true);
        }
        return;
    }

    // The Wave view's opaque trace image covers every pixel of its area when the area lies on
    // whole pixels: nothing under it needs filling.
    const juce::Rectangle<float> viewArea { 8.0f * s, 32.0f * s, w - 16.0f * s, std::max (0.0f, h - 40.0f * s) };
    // The 4 pixel minimum matches the early return in paintWave. If the two differed, a tiny area
    // could be cut out of the background fill and then left unpainted.
    const bool traceCovers = viewMode == wave && viewArea.getWidth() >= 4.0f && viewArea.getHeight() >= 4.0f
                             && liesOnWholePixels (viewArea, g.getInternalContext().getPhysicalPixelScaleFactor());
    {
        // The saved state ends with this block, which lifts the exclusion so that the view can
        // later paint into the same area.
        juce::Graphics::ScopedSaveState save (g);
        if (traceCovers)
            g.excludeClipRegion (viewArea.toNearestInt());
        g.fillAll (juce::Colour (0xFF0A1520));
    }
    g.setColour (juce::Colour (0x30FFFFFF));
    g.drawRect (getLocalBounds(), 1);
    paintChrome (g, hovered);

    hits.viewArea = viewArea;
    if (! traceCovers)
    {
        g.setColour (juce::Colour (0xFF060E18));
        g.fillRect (hits.viewArea);
    }
    paintView (g, hits.viewArea, juce::Colour (0xFF060E18));

    // An open picker keeps the strip up after the pointer has left the window. The strip is laid
    // over the lower part of the view, whose size does not change with hovering.
    if (hovered || pickerOpen)
    {
        // Wave and XY have a control row above the status line. At scale 1 the 46 pixel band holds
        // the row from 3 to 23 and the status line from 26 to 42; the 24 pixel band has the status
        // line alone, from 4 to 20.
        const bool tall = viewMode == wave || viewMode == xy;
        const float band = (tall ? 46.0f : 24.0f) * s;
        const juce::Rectangle<float> strip (0.0f, h - band, w, band);
        g.setColour (juce::Colour (0xE0060A12));
        g.fillRect (strip);
        g.setColour (juce::Colour (0x18FFFFFF));
        g.fillRect (strip.getX(), strip.getY(), strip.getWidth(), 1.0f);
        const juce::Rectangle<float> row (8.0f * s, strip.getY() + 3.0f * s, w - 16.0f * s, 20.0f * s);
        if (viewMode == xy)
            paintXYSliders (g, row);
        else if (tall)
            paintControlRow (g, row);
        paintStatusLine (g, { 12.0f * s, h - 4.0f * s - 16.0f * s, w - 24.0f * s, 16.0f * s });
    }
    paintGrip (g);
    if (pickerOpen)
        paintPicker (g);
}

// The view button is placed from the left edge. The other three run inwards from the right edge,
// the toggle placed from the close button and the swatch from the toggle, so moving the close
// button carries both along.
void Oscilloscope::paintChrome (juce::Graphics& g, bool hovered)
{
    const float s = scale();
    const float w = static_cast<float> (getWidth());
    const auto p = clock->pointerPosition (*this);
    const auto accent = getTheme().getAccentColour();

    const auto buttonFont = makeSairaSemiBoldFont (10.0f);
    const auto label = getViewModeName (viewMode) + "  " + juce::String::charToString (static_cast<juce::juce_wchar> (0x25BE));
    hits.viewButton = { 8.0f * s, 6.0f * s, buttonFont.getStringWidthFloat (label) + 18.0f * s, 20.0f * s };
    const bool overView = hovered && hits.viewButton.contains (p);
    pill (g, hits.viewButton, 3.0f * s, juce::Colour (overView ? 0x26FFFFFFu : 0x14FFFFFFu), juce::Colours::white.withAlpha (0.92f), label,
          buttonFont, accent.withAlpha (overView ? 0.8f : 0.5f));

    hits.closeButton = { w - 28.0f * s, 6.0f * s, 20.0f * s, 20.0f * s };
    g.setColour (juce::Colour (0x66FFFFFF));
    g.setFont (makeSairaSemiBoldFont (12.0f));
    g.drawText (juce::String::charToString (static_cast<juce::juce_wchar> (0x2715)), hits.closeButton, juce::Justification::centred, false);

    hits.backgroundToggle = { hits.closeButton.getX() - 24.0f * s, 8.0f * s, 18.0f * s, 16.0f * s };
    drawBackgroundGlyph (g, hits.backgroundToggle, juce::Colour (hits.backgroundToggle.contains (p) ? 0xDDFFFFFFu : 0x88FFFFFFu), s, false);

    hits.swatch = { hits.backgroundToggle.getX() - 22.0f * s, 8.0f * s, 16.0f * s, 16.0f * s };
    g.setColour (hasCustomColour ? customColour : accent);
    g.fillRect (hits.swatch);
    g.setColour (pickerOpen ? juce::Colours::white : juce::Colour (0x66FFFFFF));
    g.drawRect (hits.swatch, 1.0f);
}

// Keeps the fading trace in an image at device resolution and copies it to the area. A new
// waveFrame fades the old content and adds the new trace; a repaint of the same frame, for example
// on hovering, just copies the image.
void Oscilloscope::paintWave (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour background)
{
    if (area.getWidth() < 4.0f || area.getHeight() < 4.0f)
        return;
    // A scale below 1 is raised to 1, so the image is not coarser than the component's own pixels.
    // An area of 300 by 120 at scale 2 gives 600 by 240.
    const float pixelScale = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int iw = std::max (1, juce::roundToInt (area.getWidth() * pixelScale));
    const int ih = std::max (1, juce::roundToInt (area.getHeight() * pixelScale));
    const bool opaque = background.isOpaque();
    bool fresh = false;
    // The format is part of the test because the opaque and transparent routes need RGB and ARGB
    // images. Replacing the image drops the old trail, and fresh forces a redraw even if waveFrame
    // has not moved.
    if (! traceImage.isValid() || traceImage.getWidth() != iw || traceImage.getHeight() != ih || traceImageOpaque != opaque)
    {
        traceImage = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, iw, ih, true);
        traceImageOpaque = opaque;
        fresh = true;
    }
    // A new image starts out black and would take several frames to fade to the background, so it
    // is filled at once. A changed background colour also refills, which removes the old trail.
    if (opaque && (fresh || drawnBackground != background))
    {
        juce::Graphics ig (traceImage);
        ig.fillAll (background);
        drawnBackground = background;
    }
    // Guarding by frame ties the fade rate to new data; otherwise extra repaints would make the
    // trail vanish sooner.
    if (fresh || drawnFrame != waveFrame)
    {
        drawnFrame = waveFrame;
        // Both routes keep about 55 % of the old trace: 0x73 is 115, and fadeOpaqueImage then
        // keeps (256 - 115) / 256 = 0.551. After five frames roughly 5 % is left.
        if (opaque)
            fadeOpaqueImage (traceImage, background.withAlpha (static_cast<juce::uint8> (0x73)));
        else
            traceImage.multiplyAllAlphas (0.55f);
        juce::Graphics ig (traceImage);
        // Drawn after the fade so that the newest trace has full strength. Sizes are in image
        // pixels, so the stroke widths are device pixels as well.
        renderWaveTrace (ig, snapshot, iw, ih, traceColour, window.windowStart, window.windowLength, window.snapMarker);
    }
    g.setOpacity (1.0f);  // an image takes the opacity of the colour set last
    g.drawImage (traceImage, area);
}

// The factor 0.45 equals the amplitude in renderWaveTrace, so the outer lines mark sample values
// of 1 and -1, and the two must change together. At a height of 200 they lie 90 pixels from the
// centre. The grid goes over the cached image, not into it, and so does not fade or build up.
void Oscilloscope::paintWaveGrid (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float cy = area.getCentreY(), h = area.getHeight();
    g.setColour (juce::Colour (0x0CFFFFFF));
    for (float k : { 0.25f, 0.5f, 0.75f, 1.0f })
    {
        g.fillRect (area.getX(), std::floor (cy - 0.45f * h * k), area.getWidth(), 1.0f);
        g.fillRect (area.getX(), std::floor (cy + 0.45f * h * k), area.getWidth(), 1.0f);
    }
    for (int k = 1; k < 8; ++k)
        g.fillRect (std::floor (area.getX() + area.getWidth() * k / 8.0f), area.getY(), 1.0f, h);
    g.setColour (juce::Colour (0x1AFFFFFF));
    g.fillRect (area.getX(), std::floor (cy), area.getWidth(), 1.0f);
}

// Draws the four lock modes at the right and, depending on the mode, Learn, the snap divisions or
// Low and High. Free mode adds nothing. The unused hit areas stay empty, as paint has cleared
// them.
void Oscilloscope::paintControlRow (juce::Graphics& g, juce::Rectangle<float> row)
{
    const float s = scale();
    const auto accent = getTheme().getAccentColour();
    const auto lockFont = makeSairaSemiBoldFont (8.5f);
    float pillWidth = 44.0f * s;
    for (const auto* t : kLockModeTexts)
        pillWidth = std::max (pillWidth, lockFont.getStringWidthFloat (t) + 12.0f * s);
    const float ph = 16.0f * s, py = row.getCentreY() - ph * 0.5f;
    // Four pills and three gaps are measured back from the right edge: with a width of 44 at scale
    // 1 that is 4 * 44 + 3 * 3 = 185 pixels.
    float x = row.getRight() - (4.0f * pillWidth + 3.0f * 3.0f * s);
    const float firstPill = x;
    for (int i = 0; i < 4; ++i, x += pillWidth + 3.0f * s)
    {
        const juce::Rectangle<float> r (x, py, pillWidth, ph);
        hits.lockPills[static_cast<size_t> (i)] = r;
        // The numeric value of lockMode is the index here, so the enumerators and kLockModeTexts
        // must keep the same order.
        const bool on = static_cast<int> (lockMode) == i;
        if (on)
            pill (g, r, 3.0f * s, accent.withAlpha (static_cast<juce::uint8> (76)), juce::Colours::white, kLockModeTexts[i], lockFont, accent);
        else
            pill (g, r, 3.0f * s, juce::Colour (0x22FFFFFF), juce::Colour (0x88FFFFFF), kLockModeTexts[i], lockFont);
    }

    if (lockMode == WaveLock::midi)
    {
        // Learning takes precedence over a tracked note. A tracked id without a note number still
        // gets the highlighted pill but keeps the LEARN text.
        const bool tracking = trackedNoteId >= 0 && ! learning;
        juce::String text = "LEARN";
        if (tracking && trackedNoteNumber >= 0)
            text = noteNameOf ? noteNameOf (trackedNoteNumber) : sharpNoteName (trackedNoteNumber);
        const float lw = std::max (lockFont.getStringWidthFloat (text) + 12.0f * s, 48.0f * s);
        hits.learn = { firstPill - 6.0f * s - lw, py, lw, ph };
        if (learning)
        {
            const float t = static_cast<float> (clock->millisecondCounter());
            // Pulses the opacity between 0.4 and 0.8; with 0.008 radians per millisecond a cycle
            // lasts about 785 ms.
            const float a = (std::sin (t * 0.008f) * 0.5f + 0.5f) * 0.4f + 0.4f;
            pill (g, hits.learn, 3.0f * s, accent.withAlpha (static_cast<juce::uint8> (76)), accent.withAlpha (a), text, lockFont,
                  accent.withAlpha (a));
        }
        else if (tracking)
            pill (g, hits.learn, 3.0f * s, accent.withAlpha (0.2f), accent, text, lockFont, accent);
        else
            pill (g, hits.learn, 3.0f * s, juce::Colour (0x15FFFFFF), juce::Colour (0x88FFFFFF), text, lockFont);
    }
    else if (lockMode == WaveLock::snap)
    {
        const auto font = makeSairaSemiBoldFont (8.0f);
        float sx = row.getX();
        for (int i = 0; i < 5; ++i)
        {
            const float sw = std::max (font.getStringWidthFloat (kSnapDivisionTexts[i]) + 8.0f * s, 32.0f * s);
            const juce::Rectangle<float> r (sx, py, sw, ph);
            hits.snapPills[static_cast<size_t> (i)] = r;
            const bool on = snapDivision == i;
            pill (g, r, 3.0f * s, on ? accent.withAlpha (static_cast<juce::uint8> (64)) : juce::Colour (0x15FFFFFF),
                  on ? juce::Colours::white : juce::Colour (0x77FFFFFF), kSnapDivisionTexts[i], font);
            sx += sw + 2.0f * s;
        }
    }
    else if (lockMode == WaveLock::follow)
    {
        const auto font = makeSairaSemiBoldFont (9.0f);
        const float fh = 18.0f * s, fy = row.getCentreY() - fh * 0.5f;
        const float lowW = std::max (font.getStringWidthFloat ("Low") + 12.0f * s, 44.0f * s);
        const float highW = std::max (font.getStringWidthFloat ("High") + 12.0f * s, 44.0f * s);
        hits.lowPill = { row.getX(), fy, lowW, fh };
        hits.highPill = { row.getX() + lowW + 3.0f * s, fy, highW, fh };
        for (const auto& [r, text, on] : { std::tuple { hits.lowPill, "Low", ! followHighest }, std::tuple { hits.highPill, "High", followHighest } })
            pill (g, r, 3.0f * s, on ? accent.withAlpha (static_cast<juce::uint8> (64)) : juce::Colour (0x15FFFFFF),
                  on ? juce::Colours::white : juce::Colour (0x77FFFFFF), text, font);
    }
}

void Oscilloscope::paintGrip (juce::Graphics& g)
{
    const float s = scale();
    hits.grip = gripArea();
    const auto corner = hits.grip.getBottomRight();
    g.setColour (juce::Colour (0x44FFFFFF));
    for (float k : { 0.0f, 4.0f, 8.0f })
    {
        const float d = 14.0f * s - k * s;
        g.drawLine (corner.x - d, corner.y, corner.x, corner.y - d, 1.0f);
    }
}

// The square shows saturation and brightness, the bar shows hue, and both gradients are cached
// because filling them pixel by pixel is slow. The markers are drawn on top afterwards, so moving
// within the square does not rebuild an image.
void Oscilloscope::paintPicker (juce::Graphics& g)
{
    const float s = scale();
    const auto panel = getColourPickerBounds();
    g.setColour (juce::Colour (0xF0101824));
    g.fillRect (panel);
    g.setColour (juce::Colour (0x44FFFFFF));
    g.drawRect (panel, 1.0f);

    hits.pickerSquare = { panel.getX() + 4.0f * s, panel.getY() + 4.0f * s, 152.0f * s, 92.0f * s };
    const int sw = std::max (1, juce::roundToInt (hits.pickerSquare.getWidth())), sh = std::max (1, juce::roundToInt (hits.pickerSquare.getHeight()));
    if (! pickerSquareImage.isValid() || pickerSquareImage.getWidth() != sw || pickerSquareImage.getHeight() != sh || pickerSquareHue != pickerHue)
    {
        pickerSquareImage = juce::Image (juce::Image::RGB, sw, sh, false);
        // Saturation grows to the right and brightness falls downwards: the top left is white, and
        // with 92 rows the last has a brightness of 1 - 91 / 92 = 0.011.
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                pickerSquareImage.setPixelAt (x, y, juce::Colour::fromHSV (pickerHue, static_cast<float> (x) / sw, 1.0f - static_cast<float> (y) / sh, 1.0f));
        pickerSquareHue = pickerHue;
    }
    g.drawImage (pickerSquareImage, hits.pickerSquare);
    g.setColour (juce::Colours::white);
    const auto marker = juce::Point<float> (hits.pickerSquare.getX() + pickerSaturation * hits.pickerSquare.getWidth(),
                                            hits.pickerSquare.getY() + (1.0f - pickerBrightness) * hits.pickerSquare.getHeight());
    g.drawEllipse (juce::Rectangle<float> (8.0f * s, 8.0f * s).withCentre (marker), 1.5f);

    hits.pickerHueBar = { hits.pickerSquare.getX(), hits.pickerSquare.getBottom() + 4.0f * s, hits.pickerSquare.getWidth(), 12.0f * s };
    const int hw = std::max (1, juce::roundToInt (hits.pickerHueBar.getWidth())), hh = std::max (1, juce::roundToInt (hits.pickerHueBar.getHeight()));
    // Unlike the square, the bar looks the same whatever the current hue, so its size alone
    // decides about a rebuild.
    if (! pickerHueImage.isValid() || pickerHueImage.getWidth() != hw || pickerHueImage.getHeight() != hh)
    {
        pickerHueImage = juce::Image (juce::Image::RGB, hw, hh, false);
        for (int x = 0; x < hw; ++x)
            for (int y = 0; y < hh; ++y)
                pickerHueImage.setPixelAt (x, y, juce::Colour::fromHSV (static_cast<float> (x) / hw, 1.0f, 1.0f, 1.0f));
    }
    g.drawImage (pickerHueImage, hits.pickerHueBar);
    g.setColour (juce::Colours::white);
    g.drawRect (juce::Rectangle<float> (4.0f * s, hits.pickerHueBar.getHeight())
                    .withCentre ({ hits.pickerHueBar.getX() + pickerHue * hits.pickerHueBar.getWidth(), hits.pickerHueBar.getCentreY() }),
                1.0f);

    const auto small = makeSairaSemiBoldFont (8.0f);
    const float resetW = std::max (small.getStringWidthFloat ("Reset") + 10.0f * s, 40.0f * s);
    const float rowY = hits.pickerHueBar.getBottom() + 4.0f * s;
    hits.pickerReset = { panel.getRight() - 4.0f * s - resetW, rowY, resetW, 14.0f * s };
    pill (g, hits.pickerReset, 2.0f * s, juce::Colour (0x22FFFFFF), juce::Colour (0x88FFFFFF), "Reset", small, juce::Colour (0x88FFFFFF));

    const auto box = juce::Rectangle<float> (panel.getX() + 4.0f * s, rowY + 2.5f * s, 9.0f * s, 9.0f * s);
    g.setColour (juce::Colour (0x88FFFFFF));
    g.drawRect (box, 1.0f);
    if (colourByVolume)
    {
        g.setColour (getTheme().getAccentColour());
        g.fillRect (box.reduced (2.0f * s));
    }
    const auto label = makeSairaRegularFont (8.0f);
    g.setFont (label);
    // Dimmed while a custom colour is set, since waveTraceColour then returns that colour before
    // it looks at the volume option.
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (hasCustomColour ? 0x55 : 0xAA)));
    const juce::Rectangle<float> text (box.getRight() + 4.0f * s, rowY, label.getStringWidthFloat ("By volume") + 4.0f * s, 14.0f * s);
    g.drawText ("By volume", text, juce::Justification::centredLeft, false);
    hits.pickerByVolume = box.getUnion (text);
}

} // namespace tq
