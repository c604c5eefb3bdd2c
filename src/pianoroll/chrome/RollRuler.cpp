// The ruler: background, sub-beat ticks, beat and bar numbers, then its lower strip with the
// ticks, the scrub line, the ruler cursor, the red range with its close button and the
// trigger cues (RollRulerCues.cpp).

#include "pianoroll/chrome/RollRuler.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "ui/RollColours.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Paints the ruler in two phases that share ruler.ticks. drawBeatNumbers empties the list, draws
// the background and labels and collects the ticks; drawTimelineBar then covers the lower strip
// and paints those ticks on top, so it has to run second. The free functions work out tick levels,
// fades, label texts and label spacing from plain numbers, without touching the editor. Positions
// are in quarter-note beats throughout, whatever the time signature. fillChromeSlots registers
// both phases along with the other chrome painters.
std::vector<RulerTickLevel> rulerTickLevels (bool triplet, int divs, float ppb)
{
    // Alpha rises in a straight line with zoom and is held between base and hi. For the thirds, 80
    // pixels per beat or less gives 0.15, 130 gives 0.15 + 0.3 * 50 / 100 = 0.3, and 180 or more
    // gives 0.45.
    const auto fade = [ppb] (float base, float span, float from, float over, float hi)
    { return juce::jlimit (base, hi, base + span * (ppb - from) / over); };

    std::vector<RulerTickLevel> levels;
    if (! std::isfinite (ppb))
        return levels;
    if (triplet)
    {
        if (divs > 2 && ppb >= 12.0f)
            levels.push_back ({ { 1.0 / 3.0, 2.0 / 3.0 }, fade (0.15f, 0.3f, 80.0f, 100.0f, 0.45f), 4.0f });
        // Only the odd sixths are listed, because 2/6 and 4/6 are the thirds of the level above,
        // which is present whenever this one is.
        if (divs >= 6 && ppb >= 24.0f)
            levels.push_back ({ { 1.0 / 6.0, 3.0 / 6.0, 5.0 / 6.0 }, fade (0.1f, 0.25f, 180.0f, 180.0f, 0.35f), 3.0f });
    }
    else
    {
        if (divs > 3 && ppb >= 16.0f)
            levels.push_back ({ { 0.25, 0.5, 0.75 }, fade (0.15f, 0.3f, 130.0f, 130.0f, 0.45f), 4.0f });
        // Only the odd eighths, for the same reason: the even ones are already quarter ticks.
        if (divs >= 8 && ppb >= 32.0f)
            levels.push_back ({ { 0.125, 0.375, 0.625, 0.875 }, fade (0.1f, 0.25f, 220.0f, 260.0f, 0.35f), 3.0f });
    }
    return levels;
}

namespace
{
// The 1-based bar and beat of a position p (beats from the first bar's start).
juce::String barDotBeat (double p, int num, int den)
{
    // In 6/8 a bar is 6 * 4 / 8 = 3 quarter beats and a counted beat is 0.5. Position 4 is then in
    // bar index 1, one quarter past its start, which is index 2, and reads "2.3".
    const double bpb = num * 4.0 / den;
    const double bar = std::floor (p / bpb);
    const double index = std::round ((p - bar * bpb) / (4.0 / den));
    // Rounding just before a bar line can give an index equal to num; the minimum holds it on the
    // last beat. In 4/4, position 3.9 rounds to index 4 and reads "1.4", not "1.5".
    const int beat = index < 0.0 ? 1 : static_cast<int> (std::min (static_cast<double> (num), index + 1.0));
    return juce::String (static_cast<juce::int64> (bar) + 1) + "." + juce::String (beat);
}

// Either value at zero would lead to a division by zero in the bar arithmetic.
bool validSignature (int num, int den) { return num > 0 && den > 0; }
} // namespace

// The offset moves the count to the loop's first bar. In 4/4 with an offset of 8, beat 1 is
// position 9 and reads "3.2". A bad signature or a position that isn't finite gives an empty
// label.
juce::String rulerBeatLabel (double beat, double startOffset, int num, int den)
{
    if (! validSignature (num, den) || ! std::isfinite (beat + startOffset))
        return {};
    return barDotBeat (beat + startOffset, num, den);
}

juce::String rulerBarLabel (int bar, double startBar, int num, int den)
{
    if (! validSignature (num, den) || ! std::isfinite (startBar))
        return {};
    const double bpb = num * 4.0 / den;
    const double p = bar * bpb + bpb * (startBar - 1.0);
    // A start inside a bar needs the beat as well: in 4/4 with startBar 2.5, bar 0 is at position
    // 6 and reads "2.3". A startBar of 3 gives plain "3". The 0.01 absorbs small rounding above a
    // whole number.
    if (startBar - std::floor (startBar) > 0.01)
        return barDotBeat (p, num, den);
    return juce::String (static_cast<juce::int64> (std::floor (p / bpb)) + 1);
}

// Finds how many bars lie between labels so that they don't collide. A label 30 wide at scale 1
// needs 38 pixels; bars of 20 pixels are too narrow, and the first doubling gives 40, so every
// second bar is labelled. With beat numbers shown the stride stays 1.
int rulerBarStride (float labelWidth, float s, double bpb, double ppb, bool beatNumbersShown)
{
    const double need = labelWidth + 8.0 * s;
    if (beatNumbersShown || need <= bpb * ppb)
        return 1;
    for (int m = 2; m < 1024; m *= 2)
        if (need <= m * bpb * ppb)
            return m;
    // Upper limit, returned even if the labels would still be too wide.
    return 1024;
}

float rulerBeatNumberFade (float ppb, float s)
{
    if (ppb >= 24.0f * s)
        return 1.0f;
    // Runs from 0 at 14 pixels per beat to 1 at 24, both times the scale: 19 at scale 1 gives 0.5.
    return juce::jlimit (0.0f, 1.0f, (ppb - 14.0f * s) / (10.0f * s));
}

void fillRulerSpan (juce::Graphics& g, float x0, float x1, float rulerTop, float headerH, float bottom,
                    const RulerSpanStyle& style)
{
    g.setColour (style.colour.withAlpha (style.rulerAlpha));
    g.fillRect (x0, rulerTop, x1 - x0, headerH - rulerTop);
    g.setColour (style.colour.withAlpha (style.areaAlpha));
    g.fillRect (x0, headerH, x1 - x0, bottom - headerH);
    g.setColour (style.colour.withAlpha (style.edgeAlpha));
    g.fillRect (x0, rulerTop, 1.0f, bottom - rulerTop);
    // The right edge is drawn from x1 on, one pixel beyond the fill.
    g.fillRect (x1, rulerTop, 1.0f, bottom - rulerTop);
}

// ---- paint phases ---------------------------------------------------------------------------

void PianoRollEditor::fillChromeSlots()
{
    // The painters capture this editor by pointer, so the slots must not call them after it is
    // gone.
    paintSlots.fill (PaintSlot::pianoKeys, [this] (juce::Graphics& g) { drawPianoKeys (g); });
    paintSlots.fill (PaintSlot::noteStrikes, [this] (juce::Graphics& g) { drawNoteStrikes (g); });
    paintSlots.fill (PaintSlot::grid, [this] (juce::Graphics& g) { drawGrid (g); });
    paintSlots.fill (PaintSlot::scrollApron, [this] (juce::Graphics& g) { drawScrollApron (g); });
    paintSlots.fill (PaintSlot::beatNumbers, [this] (juce::Graphics& g) { drawBeatNumbers (g); });
    paintSlots.fill (PaintSlot::timelineBar, [this] (juce::Graphics& g) { drawTimelineBar (g); });
}

juce::Colour PianoRollEditor::getRulerColour() const
{
    const auto& skin = getTheme().getCurrentSkin();
    // A ruler colour of 0 means the skin sets none, and the header colour is used.
    return juce::Colour (skin.rulerBg != 0 ? skin.rulerBg : skin.header);
}

void PianoRollEditor::drawBeatNumbers (juce::Graphics& g)
{
    // Emptied before the first return, so the timeline bar can't paint ticks from an earlier pass.
    ruler.ticks.clear();
    // The ticks are drawn in the ruler only, by the timeline bar.
    if (getWidth() <= 0 || getHeight() <= 0 || ! g.clipRegionIntersects ({ 0, headerHeight - rulerH, getWidth(), rulerH }))
        return;

    const auto& theme = getTheme();
    const float w = static_cast<float> (getWidth());
    const float kw = static_cast<float> (keyboardWidth);
    const float hh = static_cast<float> (headerHeight);
    const float rulerTop = hh - static_cast<float> (rulerH);
    const auto rulerColour = getRulerColour();
    g.setColour (rulerColour);
    g.fillRect (0.0f, rulerTop, w, static_cast<float> (rulerH));
    g.setColour (getThemeGridTextColour (theme));
    g.fillRect (kw, hh - 1.0f, w - kw, 1.0f);

    const float ppb = getPixelsPerBeat();
    if (! (ppb > 0.0f) || ! std::isfinite (ppb) || ! validSignature (timeSigNumerator, timeSigDenominator))
        return;

    const double bpb = getBeatsPerBar();
    const double firstBeat = std::floor (static_cast<double> (viewStartBeat));
    // One beat beyond the right edge, so a partly visible beat is included, but not past the end
    // of the timeline.
    const double lastBeat = std::min (std::floor (static_cast<double> (timelineBeats) / zoomX + viewStartBeat) + 1.0,
                                      static_cast<double> (getTimelineLengthBeats()));
    const double firstBar = std::floor (firstBeat / bpb);
    const double lastBar = std::floor (lastBeat / bpb);
    const double firstBarStart = firstBar * bpb;
    const int divs = gridDivisionsPerBeat();
    const auto textColour = theme.getHeaderTextColour();
    const float s = uiScale();
    const auto inside = [kw, w] (float x) { return x >= kw && x <= w; };

    // Beats are walked from the start of the first bar, which may lie left of the view, and
    // inside() drops what falls outside. The ticks are collected, not drawn, because the timeline
    // bar's strip would paint over them.
    for (const auto& level : rulerTickLevels (uiTriplet, divs, ppb))
        for (double beat = firstBarStart; beat < lastBeat; beat += 1.0)
            for (const double f : level.fractions)
                if (const float x = beatToX (beat + f); inside (x))
                    ruler.ticks.push_back ({ std::floor (x), hh - 1.0f - level.length, hh - 1.0f,
                                             textColour.withAlpha (level.alpha) });

    const double startOffset = bpb * (loopStartBar - 1.0);
    // The box is centred on x and stops short of the ruler's bottom by 5 scaled pixels, leaving
    // room for the ticks.
    const auto labelBox = [&] (float x)
    {
        return juce::Rectangle<int> (static_cast<int> (x - 20.0f * s), static_cast<int> (rulerTop),
                                     static_cast<int> (40.0f * s), rulerH - static_cast<int> (5.0f * s));
    };

    // 14 scaled pixels per beat is where the fade reaches 0, so below it the numbers would be
    // invisible anyway.
    const bool beatNumbers = divs >= 1 && ppb > 14.0f * s;
    if (beatNumbers)
    {
        const auto colour = textColour.withAlpha (0.55f * rulerBeatNumberFade (ppb, s));
        g.setColour (colour);
        g.setFont (makeJuraMediumFont (9.0f));
        for (double bar = firstBar; bar <= lastBar; bar += 1.0)
            for (int k = 1; k < timeSigNumerator; ++k)
            {
                // k starts at 1 because beat 0 is the bar line, which the bar loop labels. In 6/8,
                // k = 3 lies 1.5 quarter beats into the bar.
                const double beat = bar * bpb + k * 4.0 / timeSigDenominator;
                const float x = beatToX (beat);
                if (! inside (x))
                    continue;
                g.drawText (rulerBeatLabel (beat, startOffset, timeSigNumerator, timeSigDenominator), labelBox (x),
                            juce::Justification::centred, false);
                ruler.ticks.push_back ({ x, hh - 4.0f * s, hh, colour });
            }
    }

    const auto barColour = juce::Colour (rulerColour.getBrightness() > 0.5f ? 0xff0f172au : 0xfff1f5f9u);
    const auto font = makeJuraSemiBoldFont (10.0f);
    // The spacing is measured on the highest bar number in view. In 4/4 with loopStartBar 3 and
    // lastBar 11 that is 2 + 11 + 1 = 14.
    const double largest = std::floor (startOffset / bpb) + lastBar + 1.0;
    const int stride = rulerBarStride (font.getStringWidthFloat (juce::String (static_cast<juce::int64> (largest))),
                                       s, bpb, ppb, beatNumbers);
    g.setColour (barColour);
    g.setFont (font);
    // The first bar at or after firstBar that the stride labels (counted from bar 0).
    const double fromBar = std::ceil (firstBar / stride) * stride;
    // Starting on a multiple of the stride keeps the same bars labelled while scrolling: a first
    // bar of 5 with a stride of 4 starts at 8.
    for (double bar = fromBar; bar <= lastBar; bar += stride)
    {
        const float x = beatToX (bar * bpb);
        if (! (x >= kw && x < w - 4.0f))
            continue;
        g.drawText (rulerBarLabel (static_cast<int> (bar), loopStartBar, timeSigNumerator, timeSigDenominator),
                    labelBox (x), juce::Justification::centred, false);
        ruler.ticks.push_back ({ x, hh - 7.0f * s, hh, barColour });
    }
}

void PianoRollEditor::drawTimelineBar (juce::Graphics& g)
{
    // Emptied first, so the close button can't be hit while no range or no button is drawn.
    ruler.rangeCloseRect = {};
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    const float kw = static_cast<float> (keyboardWidth);
    const float hh = static_cast<float> (headerHeight);
    const float rulerTop = hh - static_cast<float> (rulerH);

    g.setColour (getRulerColour());
    g.fillRect (kw, hh - 6.0f, w - kw, 6.0f);
    g.setColour (juce::Colour (0xff1e293bu).withAlpha (0.6f));
    g.drawHorizontalLine (static_cast<int> (hh - 6.0f), kw, w);

    // Must follow the strip's fill, which would hide the lower part of the ticks. Bar ticks were
    // collected last and so land on top.
    for (const auto& t : ruler.ticks)
    {
        g.setColour (t.colour);
        g.fillRect (t.x, t.top, 1.0f, t.bottom - t.top);
    }

    if (ruler.scrubbing && ruler.scrubX >= kw)
    {
        g.setColour (getTheme().getAccentColour().withAlpha (static_cast<juce::uint8> (0xb2)));
        g.fillRect (ruler.scrubX - 0.75f, hh, 1.5f, getRollContentArea().getHeight());
    }

    if (const float x = beatToX (ruler.pastePosition); x >= kw && x <= w)
    {
        // The marker grows gently with the playhead: thickness 1 gives 0.85, 2 gives 1 and 3 gives
        // 1.15.
        const float k = (playheadThickness - 1.0f) * 0.15f + 0.85f;
        juce::Path tri;
        tri.addTriangle (x - 4.0f * k, hh - 7.0f * k, x + 4.0f * k, hh - 7.0f * k, x, hh);
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (89)));
        g.fillPath (tri, juce::AffineTransform::translation (1.0f, 1.0f));
        auto colour = juce::Colour (playheadColor);
        if (ruler.pasteDragging)
        {
            // Divides the distance to white by 1.3 and truncates: 0 becomes 58, and 255 stays as
            // it is.
            const auto lift = [] (juce::uint8 c) { return static_cast<juce::uint8> (255.0f - (255.0f - c) / 1.3f); };
            colour = juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()), colour.getAlpha());
        }
        g.setColour (colour);
        g.fillPath (tri);
        // Half the playhead's thickness, but at least one pixel: 3 gives 1.5 and 1 gives 1.
        const float lw = std::max (1.0f, playheadThickness * 0.5f);
        g.setColour (juce::Colour (playheadColor).withAlpha (ruler.pasteDragging ? 0.3f : 0.1f));
        g.fillRect (x - lw / 2.0f, hh, lw, h - hh);
    }

    if (ruler.rangeOn && ruler.rangeEnd > ruler.rangeStart)
    {
        const float x0 = std::max (kw, beatToX (ruler.rangeStart));
        const float x1 = std::min (w, beatToX (ruler.rangeEnd));
        // After clamping to the view, a range scrolled wholly out of sight has x1 at or left of x0
        // and is skipped.
        if (x1 > x0)
        {
            const juce::Colour red (0xffef4444u);
            fillRulerSpan (g, x0, x1, rulerTop, hh, h, { red, 0.35f, 0.06f, 0.5f });

            // Limited so that the button keeps 2 pixels of ruler above and below it.
            const float u = std::min (12.0f * uiScale(), static_cast<float> (rulerH) - 4.0f);
            // A narrow range gets no button, since it would cover most of the span. With u at 12
            // the visible part must be wider than 30 pixels.
            if (x1 - x0 > 2.5f * u && u > 0.0f)
            {
                // Placed from the clamped x1, so the button stays in view when the range runs past
                // the right edge.
                ruler.rangeCloseRect = { x1 - u - 2.0f, rulerTop + 2.0f, u, u };
                const auto& r = ruler.rangeCloseRect;
                g.setColour (ruler.rangeCloseHovered ? red : juce::Colour (0xb0ef4444u));
                g.fillEllipse (r);
                g.setColour (juce::Colours::white.withAlpha (ruler.rangeCloseHovered ? 1.0f : 0.9f));
                // Insets the cross by 0.3 of the button on every side: 12 pixels leave 4.8 for the
                // strokes.
                const auto in = r.reduced (0.3f * u);
                g.drawLine ({ in.getTopLeft(), in.getBottomRight() }, 1.4f);
                g.drawLine ({ in.getTopRight(), in.getBottomLeft() }, 1.4f);
            }
        }
    }

    // Drawn last, so the cues lie over the range and the cursor.
    drawTriggerCues (g);
}

} // namespace tq
