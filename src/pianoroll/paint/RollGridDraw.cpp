// The note-area grid: row bands by bar group, octave separators, row, bar and beat lines and
// the dimming before the start bar; the other layers are in RollGridLayers.cpp.

#include "pianoroll/paint/RollGridDraw.h"

#include "app/AppSettings.h"
#include "app/ExactOpaque.h"
#include "app/Theme.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "ui/RollColours.h"
#include "pianoroll/paint/RollGridLayers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tq
{

// Paints the note-area grid back to front and keeps it in a cached image. drawGrid hashes the
// view, theme and grid settings into a key, and drawThroughLayerCache uses that key to choose
// between copying the image, drawing directly and building a new image. All drawing paths end in
// renderGrid, which puts its measurements into one RollGridFrame and shares it with the layer
// functions. The small ramp and alpha rules here also serve those layers, so changing one shifts
// several kinds of line together. The apron around the grid is painted separately and is not part
// of the cached image.
void GridKeyHash::add (double v) noexcept
{
    std::uint64_t bits = 0;
    std::memcpy (&bits, &v, sizeof bits);
    add (bits);
}

float gridRamp (float ppb, float a, float b)
{
    // The negated test also sends NaN to 0. With a = 14 and b = 24, 19 px gives 0.5; if a equals b
    // the upper test answers first, so nothing divides by zero.
    if (! (ppb >= a))
        return 0.0f;
    return ppb >= b ? 1.0f : (ppb - a) / (b - a);
}

float gridBarAlpha (float o)
{
    // The square root lifts faint grids: below o = 0.49 the term 0.7 * sqrt(o) is the larger one,
    // above it o itself. For o = 0.25 that is 0.35, and times 1.55 about 0.54. Negative o ends at
    // 0.
    const float r = std::sqrt (std::max (o, 0.0f));
    return juce::jlimit (0.0f, 1.0f, 1.55f * std::max (0.7f * r, o));
}

float gridBeatAlpha (float ppb, float o)
{
    // Same lift as for bar lines but without the 1.55 gain, so beats stay fainter than bars. At 19
    // px a beat and o = 0.25 the result is 0.5 * 0.35 = 0.175.
    const float r = std::sqrt (std::max (o, 0.0f));
    return juce::jlimit (0.0f, 1.0f, gridRamp (ppb, 14.0f, 24.0f) * std::max (0.7f * r, o));
}

int gridBarGroupBars (double beatsPerBar, double ppb)
{
    // With 4 beats a bar at 3 px each, 4 bars span 48 px, so g doubles to 8, which spans exactly
    // 96 and stops. The cap of 64 ends the loop when the zoom is tiny or zero.
    int g = 4;
    while (g * beatsPerBar * ppb < 96.0 && g < 64)
        g *= 2;
    return g;
}

namespace
{
// The grid-text colour pushed further from the background: darker on light skins, lighter on dark.
juce::Colour furtherFromBackground (const Theme& theme, juce::Colour c)
{
    // Works on one channel: 100 becomes 80 on a light skin, and 255 - 155 * 0.8 = 131 on a dark
    // one. Alpha is passed through unchanged.
    const auto f = [&theme] (juce::uint8 ch)
    {
        return static_cast<juce::uint8> (theme.isLightSkin() ? ch * 0.8f : 255.0f - (255.0f - ch) * 0.8f);
    };
    return juce::Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()), c.getAlpha());
}

// A factor above 1 can strengthen a translucent colour; the clamp keeps the product a valid alpha.
juce::Colour withAlphaScaled (juce::Colour c, float factor)
{
    return c.withAlpha (juce::jlimit (0.0f, 1.0f, c.getFloatAlpha() * factor));
}
} // namespace

// A value that changes what renderGrid or its layers draw has to be added here, otherwise the
// cache keeps showing the old picture. The order of the adds is part of the hash.
std::uint64_t PianoRollEditor::computeGridCacheKey() const
{
    const auto& theme = getTheme();
    const auto& settings = AppSettings::getInstance();
    const double bpb = getBeatsPerBar();
    GridKeyHash k;
    k.add (viewStartBeat);
    k.add (scrollRows);
    k.add (zoomX);
    k.add (zoomY);
    k.add (uiGridOp);
    k.add (theme.gridTone);
    k.add (bpb);
    // The beat where the dimming before the start bar ends, computed as in renderGrid.
    k.add (bpb * (loopStartBar - 1.0));
    k.add (timeSigDenominator != 0 ? 4.0 / timeSigDenominator : 0.0);
    k.add (timelineBeats);
    k.add (getWidth());
    k.add (getHeight());
    k.add (headerHeight);
    k.add (keyboardWidth);
    k.add (getRollContentArea().getBottom());
    const auto flag = [] (bool b, int bit) { return static_cast<std::uint64_t> (b ? 1 : 0) << bit; };
    // Small fields are packed into one word: grid choice in bits 0-15, divisions in 16-31, root in
    // 32-39, mode in 40-47, flags from 48. Adding 1 maps the automatic choice -1 to 0, and the
    // masks stop negative values from spilling into their neighbours. A further flag would take
    // bit 53.
    k.add ((static_cast<std::uint64_t> (uiGridFixed + 1) & 0xffffu) | ((static_cast<std::uint64_t> (edoDivisions) & 0xffffu) << 16)
           | ((static_cast<std::uint64_t> (scaleRoot) & 0xffu) << 32) | ((static_cast<std::uint64_t> (scaleMode) & 0xffu) << 40)
           | flag (scaleHighlight, 48) | flag (flatBackground, 49) | flag (uiGridDotted, 50) | flag (uiTriplet, 51)
           | flag (uiGridVis, 52));
    k.add (settings.scaleWashBrightness);
    // Resolved colours are hashed, so a changed accent or shade is noticed even if the theme index
    // stays the same. The background must be among them, because it is baked into opaque images
    // and drawThroughLayerCache does not compare it.
    for (const auto c : { getThemeGridColour (theme), getThemeShadeStrong (theme), getThemeShadeLight (theme),
                          getThemeBackgroundShadeC (theme), getThemeShadeDark (theme), getThemeGridTextColour (theme),
                          getThemeGridLineColour (theme), getThemeGridTextColourDim (theme), theme.getAccentColour(),
                          theme.getBackgroundColour() })
        k.add (static_cast<std::uint64_t> (c.getARGB()));
    k.add (grooveSettings.swing);
    k.add (grooveSettings.amount);
    k.add (grooveSettings.shape);
    k.add (grooveSettings.division);
    // The open dialog counts because drawGridGrooveLines then draws thicker, stronger lines.
    k.add (static_cast<std::uint64_t> (grooveSettings.enabled) | flag (grooveDialogOpen, 1));
    k.add (theme.current);
    // With folded rows the pitch of each row comes from a table, so its length and contents decide
    // where bands and tints fall.
    if (rowsFolded)
    {
        k.add (static_cast<std::uint64_t> (rowNoteTable.size()));
        for (const int n : rowNoteTable)
            k.add (n);
    }
    k.add (static_cast<std::uint64_t> (scalePredictor));
    k.add (focusedNoteId);
    // The interval highlight follows the focused note's pitch and colour, which can change while
    // its id stays the same. An unused custom colour counts as 0, so editing it does not discard
    // the image.
    if (scalePredictor && focusedNoteId >= 0)
        for (const auto& n : noteCache)
            if (n.id == focusedNoteId)
            {
                k.add (n.getExactPitch());
                k.add (static_cast<std::uint64_t> (n.customCol ? n.colA : 0u));
            }
    return k.get();
}

// The tests run from cheapest to dearest: direct drawing, image hit, changed key, small repaint,
// then build. While scrolling or zooming changes the key on each paint, the layer is drawn
// straight to the context and no image is built.
void drawThroughLayerCache (juce::Graphics& g, RollGridCache& cache, std::uint64_t key, juce::Point<int> size, bool direct,
                            juce::Rectangle<int> shownArea, juce::Colour background,
                            const std::function<void (juce::Graphics&)>& render)
{
    const float scale = juce::jlimit (1.0f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // Rounded up so that a partly covered last pixel has a place: 801 px at scale 1.25 is 1001.25,
    // giving 1002. At least 1, since an image needs a positive size.
    const int iw = std::max (1, static_cast<int> (std::ceil (size.x * scale)));
    const int ih = std::max (1, static_cast<int> (std::ceil (size.y * scale)));

    if (direct)
    {
        // Remembering the key here lets the first cached paint after direct mode build the image
        // at once if nothing has changed.
        cache.lastKey = key;
        render (g);
        return;
    }

    // Only the shown area holds layer pixels: blending the rest is skipped.
    const auto drawImage = [&]
    {
        if (g.getClipBounds().isEmpty())
            return;
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shownArea);
        g.setOpacity (1.0f);  // an image is drawn at the alpha of the current colour
        // An opaque (RGB) image is copied row by row.
        exactDrawOpaqueImageTransformed (g, cache.image, scale == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (1.0f / scale));
    };
    // A layer drawn over an opaque background fill is baked onto it in an RGB image, which the
    // renderer copies onto an opaque window instead of blending it.
    const bool opaque = background.isOpaque();
    const auto format = opaque ? juce::Image::RGB : juce::Image::ARGB;
    // A new size or a switch between opaque and translucent background makes the old image
    // unusable. A fresh cache fails here too, so its initial key of 0 cannot count as a hit.
    const bool sized = cache.image.isValid() && cache.image.getWidth() == iw && cache.image.getHeight() == ih
                       && cache.image.getFormat() == format;
    if (sized && key == cache.cachedKey && scale == cache.cachedScale)
    {
        drawImage();
        return;
    }
    // First paint with this key: note it and draw directly. An older image is kept, and is used
    // again if its key returns.
    if (key != cache.lastKey)
    {
        cache.lastKey = key;
        render (g);
        return;
    }
    // A repaint of a small part of the layer draws that part; the image is made by a paint that
    // shows most of the layer.
    const auto part = g.getClipBounds().getIntersection (shownArea);
    // Areas are multiplied in 64 bits to avoid overflow. For a shown area of 800 x 600, a 400 x
    // 300 repaint gives 240000 < 480000 and is drawn directly; 400 x 600 is exactly half and goes
    // on to build.
    if (static_cast<std::int64_t> (part.getWidth()) * part.getHeight() * 2
        < static_cast<std::int64_t> (shownArea.getWidth()) * shownArea.getHeight())
    {
        render (g);
        return;
    }

    // The pixels are left uninitialised here because the clear below covers both new and reused
    // images.
    if (! sized)
        cache.image = juce::Image (format, iw, ih, false);
    // If no image could be made, the layer still appears by direct drawing, and the next paint
    // tries again.
    if (! cache.image.isValid())
    {
        cache.cachedKey = 0;
        render (g);
        return;
    }
    // A reused image still holds the previous layer, so it must be wiped before translucent lines
    // are drawn over it.
    cache.image.clear (cache.image.getBounds(), opaque ? background : juce::Colours::transparentBlack);
    {
        // The inner scope ends this context before the image is drawn, so its output is complete
        // by then.
        juce::Graphics ig (cache.image);
        // The callback draws in the same logical coordinates as on screen; the transform maps them
        // to the image's physical pixels.
        ig.addTransform (juce::AffineTransform::scale (scale));
        render (ig);
    }
    // Recorded after rendering, so that the key and scale describe finished pixels.
    cache.cachedKey = key;
    cache.cachedScale = scale;
    ++cache.builds;
    drawImage();
}

void PianoRollEditor::drawGrid (juce::Graphics& g)
{
    // The paint fills the background just before the grid; only the note area holds grid pixels.
    drawThroughLayerCache (g, gridCache, computeGridCacheKey(), { getWidth(), getHeight() },
                           AppSettings::getInstance().useSoftwareRenderer,
                           { keyboardWidth, headerHeight, getWidth() - keyboardWidth, getHeight() - headerHeight },
                           getTheme().getBackgroundColour(), [this] (juce::Graphics& c) { renderGrid (c); });
}

// Paint order matters: bands, separators and tints first, then lines on top, then the dimming over
// everything.
void PianoRollEditor::renderGrid (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    const float ppb = getPixelsPerBeat();
    const float rowH = getRowHeight();
    // The negated comparisons also refuse NaN. Sizes and time signature are checked here because
    // the code below divides by them or steps through loops with them.
    if (width <= keyboardWidth || height <= headerHeight || ! (ppb > 0.0f) || ! std::isfinite (ppb)
        || ! (rowH > 0.0f) || ! std::isfinite (rowH) || timeSigNumerator <= 0 || timeSigDenominator <= 0)
        return;

    const auto& theme = getTheme();
    const float w = static_cast<float> (width), h = static_cast<float> (height);
    const float kw = static_cast<float> (keyboardWidth), hh = static_cast<float> (headerHeight);
    const double bpb = getBeatsPerBar();
    const double firstBeat = std::floor (static_cast<double> (viewStartBeat));
    // One beat is added so that a beat cut by the right edge is still covered, and the end of the
    // timeline limits it.
    const double lastBeat = std::min (std::floor (static_cast<double> (timelineBeats) / zoomX + viewStartBeat) + 1.0,
                                      static_cast<double> (getTimelineLengthBeats()));
    const int rowCount = getTotalRows();
    const int firstRow = std::max (0, static_cast<int> (scrollRows));
    // With zoomY = 4 and scrollRows = 40.5, rows 40 to 73 are visited: 32 + 40.5 truncates to 72,
    // plus one for the row cut by the lower edge.
    const int lastRow = std::min (static_cast<int> (128.0f / zoomY + scrollRows) + 1, rowCount - 1);
    const float s = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // The grid stays inside the note area (a part-visible top row would reach into the header).
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (keyboardWidth, headerHeight, width - keyboardWidth, height - headerHeight);
    // Taken after the clip is reduced, so rows outside the area being repainted are skipped; the 4
    // px margin keeps rows that just touch it.
    const auto clip = g.getClipBounds().toFloat().expanded (0.0f, 4.0f);
    const bool edo = isEdoGridActive();
    const float o = uiGridOp;
    const auto rowVisible = [&clip, rowH] (float y) { return y + rowH >= clip.getY() && y <= clip.getBottom(); };
    // Rounds to whole physical pixels: at s = 1.5, 10.4 becomes 16 / 1.5 = 10.67. Neighbouring
    // bands round their common edge alike, which avoids seams.
    const auto snap = [s] (float v) { return std::round (v * s) / s; };
    const RollGridFrame frame { w, h, kw, hh, ppb, rowH, o, s, bpb, firstBeat, lastBeat, firstRow, lastRow, clip };

    drawGridEdoBands (*this, g, frame);

    // Row bands, alternating by bar group.
    if (! edo)
    {
        // Length in beats. Groups are counted from beat 0 rather than from the view, so scrolling
        // does not swap their shades.
        const double groupLength = gridBarGroupBars (bpb, ppb) * bpb;
        const juce::Colour shades[2][2] = {
            { getThemeShadeStrong (theme), getThemeBackgroundShadeC (theme) },
            { getThemeShadeLight (theme), getThemeShadeDark (theme) },
        };
        const double firstGroup = std::floor (firstBeat / groupLength);
        const double lastGroup = std::floor (lastBeat / groupLength);
        for (int row = firstRow; row <= lastRow; ++row)
        {
            const int n = rowToPitch (row);
            const float y = noteNumberToY (n);
            if (! rowVisible (y))
                continue;
            // The second modulo keeps negative pitches in 0-11: -1 gives 11.
            const int pc = ((n % 12) + 12) % 12;
            const bool black = ! flatBackground && (pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10);
            for (double j = firstGroup; j <= lastGroup; j += 1.0)
            {
                const float x0 = std::max (kw, beatToX (j * groupLength));
                const float x1 = std::min (w, beatToX ((j + 1.0) * groupLength));
                if (x1 <= x0)
                    continue;
                // The absolute value lets groups before beat 0 alternate too, since fmod of -1
                // would be -1.
                const bool odd = std::fmod (std::abs (j), 2.0) == 1.0;
                g.setColour (shades[black ? 1 : 0][odd ? 1 : 0]);
                g.fillRect (juce::Rectangle<float>::leftTopRightBottom (snap (x0), snap (y), snap (x1), snap (y + rowH)));
            }
        }
    }

    // Octave separators under the C and F rows.
    if (! edo && ! flatBackground)
    {
        const auto base = getThemeShadeStrong (theme);
        // Mixing towards the opposite brightness keeps the line visible on light and dark shades;
        // C gets 13 percent, F 7.
        const auto mix = base.getBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white;
        for (int row = firstRow; row <= lastRow; ++row)
        {
            const int n = rowToPitch (row);
            const int pc = ((n % 12) + 12) % 12;
            if (n <= 0 || (pc != 0 && pc != 5))
                continue;
            // The lower edge of the row, where it meets the next lower pitch.
            const float y = noteNumberToY (n) + rowH;
            if (y < hh || y > h)
                continue;
            g.setColour (base.interpolatedWith (mix, pc == 0 ? 0.13f : 0.07f));
            g.fillRect (kw, std::floor (y), w - kw, 1.0f);
        }
    }

    drawGridRowTints (*this, g, frame);

    if (uiGridVis)
    {
        // Row lines, one row further so that the last row's lower edge shows.
        if (! edo)
        {
            g.setColour (withAlphaScaled (getThemeGridColour (theme), o * 0.55f));
            const int lastLine = std::min (static_cast<int> (128.0f / zoomY + scrollRows) + 2, rowCount);
            for (int row = firstRow; row <= lastLine; ++row)
                if (const float y = noteNumberToY (rowToPitch (row)); y >= hh && y <= h)
                    g.fillRect (kw, std::floor (y), w - kw, 1.0f);
        }

        const auto verticalLine = [&] (float x, int thickness)
        {
            // Centres the line on the middle of its logical pixel, then rounds the left edge to a
            // physical one. For x = 100.3, s = 2 and thickness 4 it covers 99.5 to 101.5.
            const float left = std::round ((std::floor (x) + 0.5f) * s - thickness / 2.0f) / s;
            g.fillRect (left, hh, thickness / s, h - hh);
        };

        // Bar lines: every fourth bar stronger; the others fade in between 5 and 10 px a beat.
        const float barFade = gridRamp (ppb, 5.0f, 10.0f);
        const auto text = getThemeGridTextColour (theme);
        // The strong colour leaves out barFade, so every fourth bar stays visible when zoomed far
        // out and the others have faded.
        const auto strong = withAlphaScaled (furtherFromBackground (theme, text), std::min (1.0f, 1.1f * gridBarAlpha (o)));
        const auto plain = withAlphaScaled (text, gridBarAlpha (o) * barFade);
        // Widths in physical pixels for strong bars, plain bars and beats: 2, 1, 1 at scale 1; 3,
        // 2, 1 at 1.5; 4, 3, 2 at 2.
        const int strongT = std::max (1, static_cast<int> (std::floor (2.0f * s + 0.25f)));
        const int plainT = std::max (1, static_cast<int> (std::floor (1.5f * s + 0.25f)));
        const int beatT = std::max (1, static_cast<int> (std::floor (s + 0.25f)));
        const bool beatLines = gridDivisionsPerBeat() > 0 && gridRamp (ppb, 14.0f, 24.0f) > 0.01f && timeSigNumerator > 1;
        const auto beatColour = withAlphaScaled (getThemeGridLineColour (theme), gridBeatAlpha (ppb, o));
        const double lastBar = std::floor (lastBeat / bpb);
        // Starts at the bar containing the first beat, even if its own line lies left of the view,
        // because its later beats may be visible.
        for (double bar = std::floor (firstBeat / bpb); bar <= lastBar; bar += 1.0)
        {
            const double barStart = bar * bpb;
            if (const float x = beatToX (barStart); x >= kw && x <= w)
            {
                const bool isStrong = std::fmod (std::abs (bar), 4.0) == 0.0;
                if (isStrong || barFade > 0.01f)
                {
                    g.setColour (isStrong ? strong : plain);
                    verticalLine (x, isStrong ? strongT : plainT);
                }
            }
            if (beatLines)
            {
                g.setColour (beatColour);
                // k = 0 is the bar line itself. Positions are in quarter-note beats, so in 6/8 the
                // lines fall 0.5, 1.0, up to 2.5 after the bar start.
                for (int k = 1; k < timeSigNumerator; ++k)
                    if (const float x = beatToX (barStart + k * 4.0 / timeSigDenominator); x >= kw && x <= w)
                        verticalLine (x, beatT);
            }
        }
    }

    drawGridSubdivisionLines (*this, g, frame);
    drawGridDottedLines (*this, g, frame);
    drawGridGrooveLines (*this, g, frame);

    // Dimmed before the start bar.
    if (const double e = bpb * (loopStartBar - 1.0); e > 0.0)
    {
        const float x0 = std::max (kw, beatToX (0.0));
        const float x1 = std::min (w, beatToX (e));
        if (x1 > x0)
        {
            g.setColour (juce::Colour (0x50000000u));
            g.fillRect (x0, hh, x1 - x0, h - hh);
        }
    }
}

// Fills the empty space below the last row, before beat 0 and above the first row, each with a
// shadow fading away from the grid and a thin edge line. The strips above and below also span the
// keyboard column; the left one starts beside it.
void PianoRollEditor::drawScrollApron (juce::Graphics& g)
{
    const float rowH = getRowHeight();
    if (getWidth() <= 0 || getHeight() <= 0 || ! (rowH > 0.0f) || ! std::isfinite (rowH))
        return;

    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const float kw = static_cast<float> (keyboardWidth), hh = static_cast<float> (headerHeight);
    // While the expression panel is open or still moving, the fill must stop at the content area
    // instead of running beneath the panel.
    const float bottomLimit = (expressionPanelOpen || expressionPanelProgress > 0.001) ? getRollContentArea().getBottom() : h;
    const float t = std::min (2.0f * rowH, 28.0f);
    const auto bg = getTheme().getBackgroundColour();
    const auto darken = [] (juce::uint8 c) { return static_cast<juce::uint8> (c * 0.7407407f); };
    const juce::Colour fill (darken (bg.getRed()), darken (bg.getGreen()), darken (bg.getBlue()), bg.getAlpha());
    const auto edge = bg.contrasting (0.5f).withAlpha (static_cast<juce::uint8> (41));
    const juce::Colour shade (0x46000000u);
    // The gradient runs from the dark point at the grid's edge to the clear point; the area limits
    // where it is painted.
    const auto shadow = [&g, shade] (juce::Point<float> dark, juce::Point<float> clear, juce::Rectangle<float> area)
    {
        g.setGradientFill (juce::ColourGradient (shade, dark, shade.withAlpha (0.0f), clear, false));
        g.fillRect (area);
    };

    const float bottom = noteNumberToY (rowToPitch (getTotalRows() - 1)) + rowH;
    if (bottom < bottomLimit)
    {
        g.setColour (fill);
        g.fillRect (0.0f, bottom, w, bottomLimit - bottom);
        shadow ({ 0.0f, bottom }, { 0.0f, bottom + t }, { 0.0f, bottom, w, t });
        g.setColour (edge);
        g.fillRect (0.0f, bottom, w, 1.0f);
    }

    const float xb = beatToX (0.0);
    // The strip's width is capped at the window, for when beat 0 lies beyond the right edge.
    if (const float a = std::min (w, xb) - kw; xb > kw && a > 0.0f)
    {
        g.setColour (juce::Colour (0x73000000u));
        g.fillRect (kw, hh, a, h - hh);
        // Cut at the keyboard: with 10 px of strip and t = 20, it starts at kw and is 10 px wide,
        // while the gradient keeps its full length.
        shadow ({ xb, 0.0f }, { xb - t, 0.0f }, { std::max (xb - t, kw), hh, std::min (xb - kw, t), h - hh });
        g.setColour (edge);
        g.fillRect (xb - 1.0f, hh, 1.0f, h - hh);
    }

    const float top = noteNumberToY (rowToPitch (0));
    if (top > hh)
    {
        g.setColour (fill);
        g.fillRect (0.0f, hh, w, top - hh);
        shadow ({ 0.0f, top }, { 0.0f, top - t }, { 0.0f, top - t, w, t });
        g.setColour (edge);
        g.fillRect (0.0f, top - 1.0f, w, 1.0f);
    }
}

} // namespace tq
