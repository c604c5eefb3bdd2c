// The repeat span over the selected notes: the "[" and "]" brackets on dashed lines, the
// duplicate handle right of the span and, while the handle is dragged, the ghost copies and
// the count pill. It records the three handles' rectangles the press and hover test.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

juce::Colour scaled (juce::Colour c, float f)
{
    const auto ch = [f] (juce::uint8 v) { return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (v * f))); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

// Shrinks each channel's distance to white to the share `keep`: 1 leaves the colour alone and 0
// gives white. At 0.6896551 a channel of 100 becomes 255 - 155 * 0.6896551, rounded to 148. A keep
// within 0 to 1 stays in range without clamping.
juce::Colour lightened (juce::Colour c, float keep)
{
    const auto ch = [keep] (juce::uint8 v) { return static_cast<juce::uint8> (juce::roundToInt (255.0f - (255.0f - v) * keep)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

juce::Colour rgb (int r, int g, int b) { return juce::Colour (static_cast<juce::uint8> (r), static_cast<juce::uint8> (g), static_cast<juce::uint8> (b)); }

// Two filled bars, an arrow and two outlined bars stand for notes and their copies. The shapes
// reach from cx - 11 to cx + 13, so their middle lies one pixel right of cx.
void drawDuplicateIcon (juce::Graphics& g, float cx, float cy, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (cx - 11.0f, cy - 4.5f, 7.0f, 3.2f, 1.0f);
    g.fillRoundedRectangle (cx - 9.5f, cy + 1.5f, 7.0f, 3.2f, 1.0f);
    juce::Path arrow;
    arrow.startNewSubPath (cx - 1.5f, cy);
    arrow.lineTo (cx + 2.5f, cy);
    arrow.startNewSubPath (cx + 0.5f, cy - 2.2f);
    arrow.lineTo (cx + 2.8f, cy);
    arrow.lineTo (cx + 0.5f, cy + 2.2f);
    g.strokePath (arrow, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
    g.drawRoundedRectangle (cx + 4.5f, cy - 4.5f, 7.0f, 3.2f, 1.0f, 1.0f);
    g.drawRoundedRectangle (cx + 6.0f, cy + 1.5f, 7.0f, 3.2f, 1.0f, 1.0f);
}

} // namespace

juce::String repeatSpanPillText (int copies)
{
    if (copies == 0)
        return "drag left / right";
    // The sign turns into a word, so -3 reads as "before " with the number 3. fromUTF8 is needed
    // because the plain char constructor of juce::String expects ASCII.
    return (copies < 0 ? "before " : "") + juce::String::fromUTF8 ("\xc3\x97") + juce::String (std::abs (copies));
}

void PianoRollEditor::drawRepeatSpan (juce::Graphics& g)
{
    auto& span = releaseState.repeatSpan;
    // Emptied before the first return, so a hidden span leaves no old rectangle to press or hover.
    span.duplicateBounds = span.startBounds = span.endBounds = {};
    trackRepeatSpanRange();
    const auto& r = hits.repeatSpan;
    // The comparisons are negated so that a NaN bound returns as well as an empty or reversed
    // range.
    if (! canShowRepeatSpan() || r.ids.empty() || ! (r.start < r.end) || ! (r.lastStart < r.lastEnd))
        return;

    const auto content = getRollContentArea();
    const float kw = static_cast<float> (keyboardWidth), ppb = getPixelsPerBeat(), rowH = getRowHeight();
    const float hH = static_cast<float> (headerHeight);
    // At 40 pixels per beat and a view starting at beat 2, beat 4 lies 80 pixels right of the
    // keyboard.
    const float xs = kw + ppb * static_cast<float> (r.start - viewStartBeat);
    const float xe = kw + ppb * static_cast<float> (r.end - viewStartBeat);
    const auto bounds = getSelectionBounds();
    // The selection and the span can end at different beats; the handle goes beyond whichever
    // reaches further right.
    const float right = std::max (beatToX (bounds.endBeat), xe);
    const float left = std::min (beatToX (bounds.startBeat), xs);
    // The low pitch gives the lower edge. Both edges sit 0.15 of a row inside the outer rows, 3
    // pixels at a row height of 20.
    const float yBottom = hH + static_cast<float> (pitchToRow (bounds.lowPitch) - scrollRows) * rowH + 0.85f * rowH;
    const float yTop = hH + static_cast<float> (pitchToRow (bounds.highPitch) - scrollRows) * rowH + 0.15f * rowH;
    // The 50 pixels cover the handle, which ends 45 pixels right of `right`, so it stays visible
    // after the notes have scrolled off to the left.
    if (content.getX() > right + 50.0f || left > content.getRight() || yBottom < content.getY() || yTop > content.getBottom())
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (content.toNearestInt());
    const auto a = getTheme().getAccentColour();

    // ghost copies
    if (span.drag == 3 && span.copies != 0)
    {
        // A span of 4 beats with copies at -2 shifts the ghosts by -4 and -8 beats.
        const double step = (r.end - r.start) * (span.copies < 0 ? -1.0 : 1.0);
        // One layer holds all the ghosts, so overlapping copies don't add up to a stronger tint.
        // It must end before the brackets are drawn, or they would fade too.
        g.beginTransparencyLayer (0.4f);
        for (int i = 1; i <= std::abs (span.copies); ++i)
            for (const auto& note : noteCache)
                if (std::binary_search (r.ids.begin(), r.ids.end(), note.id))
                {
                    // Drawn from a shifted copy, leaving the cached note as it is. The binary
                    // search above relies on r.ids being in ascending order.
                    NoteData copy = note;
                    copy.start += i * step;
                    drawNoteBody (g, copy, false);
                }
        g.endTransparencyLayer();
    }

    // brackets on dashed lines
    const float yb = std::max (yTop - 17.0f, content.getY() + 7.5f + 3.0f);
    const float dashes[] = { 4.0f, 3.0f };
    g.setColour (a.withAlpha (static_cast<juce::uint8> (140)));
    for (const float x : { xs, xe })
    {
        juce::Path line, dashed;
        // The line starts at the bracket box's lower edge. The limit on yb keeps that box 3 pixels
        // below the top of the content when the notes reach higher.
        line.startNewSubPath (x, yb + 7.5f);
        line.lineTo (x, yBottom + 6.0f);
        // createDashedStroke returns the outline of the dashes, 4 pixels on and 3 off, so the
        // result is filled rather than stroked.
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, line, dashes, 2);
        g.fillPath (dashed);
    }
    const bool darkText = perceivedBrightness (a) > 0.55f;
    // During a drag only the dragged part lights up; hover counts only while nothing is dragged.
    const auto lit = [&span] (int part) { return span.drag == part || (span.drag == 0 && span.hover == part); };
    for (int j = 0; j < 2; ++j)
    {
        const float x = j == 0 ? xs : xe;
        const juce::Rectangle<float> box (x - 6.5f, yb - 7.5f, 13.0f, 15.0f);
        (j == 0 ? span.startBounds : span.endBounds) = box;
        g.setColour (lit (j + 1) ? lightened (a, 0.6896551f) : a);
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (89)));
        g.drawRoundedRectangle (box, 3.0f, 0.8f);
        g.setColour (darkText ? juce::Colour (0xFF0B1020) : juce::Colours::white);
        g.setFont (makeSairaSemiBoldFont (12.0f));
        g.drawText (j == 0 ? "[" : "]", juce::Rectangle<float> (x - 6.5f, yb - 8.0f, 13.0f, 15.0f), juce::Justification::centred, false);
    }

    // the duplicate handle
    float yc = content.getY() + 14.0f;
    // The handle follows the middle of the notes but keeps its centre 14 pixels from the content's
    // top and bottom. With content from 0 to 400, a middle of 200 stays, 5 becomes 14 and 395
    // becomes 386.
    if (yc <= (yTop + yBottom) / 2.0f)
        yc = std::min (content.getBottom() - 14.0f, (yTop + yBottom) / 2.0f);
    const juce::Rectangle<float> handle (right + 15.0f, yc - 12.0f, 30.0f, 24.0f);
    span.duplicateBounds = handle;
    juce::Colour topColour, bottomColour, outline, iconColour;
    if (lit (3))
    {
        topColour = scaled (a, 0.8333333f);
        bottomColour = scaled (a, 0.64516133f);
        outline = scaled (a, 0.58823526f);
        iconColour = juce::Colours::white;
    }
    else
    {
        const auto& theme = getTheme();
        const bool dark = perceivedBrightness (theme.getBackgroundColour()) <= 0.5f;
        topColour = dark ? rgb (10, 14, 24) : rgb (226, 232, 240);
        bottomColour = theme.getDimmedCustomColour (dark ? rgb (5, 8, 16) : rgb (203, 213, 225));
        // The skin's button colour replaces only the top of the gradient. It must be in place
        // before the icon colour is chosen, which depends on the top's brightness.
        if (const auto custom = theme.getCurrentSkin().button; custom != 0)
            topColour = juce::Colour (custom);
        outline = theme.getMutedCustomColour (dark ? rgb (71, 85, 105) : rgb (148, 163, 184));
        iconColour = perceivedBrightness (topColour) > 0.5f ? rgb (30, 41, 59) : rgb (219, 228, 240);
    }
    g.setGradientFill (juce::ColourGradient::vertical (topColour, handle.getY(), bottomColour, handle.getBottom()));
    g.fillRoundedRectangle (handle, 5.0f);
    if (lit (3))
    {
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (46)));
        // Inset by the 5 pixel corner radius on both sides, so the highlight stays on the straight
        // part of the edge.
        g.fillRect (handle.getX() + 5.0f, handle.getY(), 20.0f, 1.5f);
    }
    else
    {
        const bool dark = perceivedBrightness (getTheme().getBackgroundColour()) <= 0.5f;
        g.setColour (getTheme().getOverlayColour (dark ? juce::Colours::white.withAlpha (static_cast<juce::uint8> (21))
                                                       : juce::Colours::black.withAlpha (static_cast<juce::uint8> (16))));
        g.fillRect (handle.getX() + 5.0f, handle.getY(), 20.0f, 1.0f);
    }
    g.setColour (outline);
    g.drawRoundedRectangle (handle, 5.0f, 0.8f);
    // 14 rather than 15, half the handle's width, offsets the icon's own one pixel lean to the
    // right.
    const float cx = handle.getX() + 14.0f, cy = handle.getY() + 12.0f;
    drawDuplicateIcon (g, cx, cy, iconColour);

    // the count pill
    if (span.drag == 3)
    {
        const auto text = repeatSpanPillText (span.copies);
        const auto font = makeSairaSemiBoldFont (11.5f);
        juce::GlyphArrangement glyphs;
        // Measured in the font it is drawn with, so the pill fits its text with 6 pixels either
        // side: a text 40 wide gives a pill of 52.
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        const juce::Rectangle<float> pill (handle.getX() + 36.0f, cy - 10.0f, glyphs.getBoundingBox (0, -1, true).getWidth() + 12.0f, 20.0f);
        g.setColour (juce::Colour (0xEA0F1523));
        g.fillRoundedRectangle (pill, 4.0f);
        g.setColour (a.withAlpha (static_cast<juce::uint8> (153)));
        g.drawRoundedRectangle (pill, 4.0f, 0.8f);
        g.setColour (juce::Colour (0xFFDBE4F0));
        g.setFont (font);
        g.drawText (text, pill, juce::Justification::centred, false);
    }
}

} // namespace tq
