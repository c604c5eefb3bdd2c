// The live voice trace over the note grid: pitch and reference lines, the pressure, slide and
// pan bands, and the recorded route's level line in the open EXPRESSION panel.

#include "pianoroll/core/PianoRollEditor.h"

namespace tq
{

// Works through neighbouring pairs of trace points in paint order: pitch and reference lines
// first, then the translucent bands over them so the lines still show through, then the level line
// below the grid. A trace of fewer than two points has no pair and draws nothing.
void PianoRollEditor::drawVoiceTrace (juce::Graphics& g)
{
    const auto& trace = voiceTrace;
    if (trace.size() < 2)
        return;

    const float rowH = (getHeightF() - static_cast<float> (headerHeight)) / (128.0f / zoomY);
    const float ppb = getPixelsPerBeat();
    const auto xOf = [&] (float beat) { return static_cast<float> (keyboardWidth) + (beat - viewStartBeat) * ppb; };
    const auto yOf = [&] (float pitch)
    {
        // With rows folded, the row comes from pitchToRow; otherwise row 0 is pitch 127, so pitch
        // 60 is row 67. The half row added below puts a whole pitch at the middle of its row, and
        // a fractional one between two middles.
        const double row = rowsFolded ? pitchToRow (pitch) : 127.0 - pitch;
        return static_cast<float> (headerHeight) + static_cast<float> (row - scrollRows) * rowH + rowH / 2.0f;
    };
    const auto area = getRollContentArea();
    const float top = static_cast<float> (headerHeight);
    const float gridH = area.getBottom() - top;
    const juce::Rectangle<float> clip (area.getX(), area.getY(), area.getWidth(), getHeightF() - area.getY());

    // Compares x0 with the right edge and x1 with the left, so it relies on the earlier point
    // having the smaller beat.
    const auto horizontallyVisible = [&] (float x0, float x1)
    { return ! (x1 < clip.getX() - 2.0f || x0 > clip.getRight() + 2.0f); };
    const auto visible = [&] (float x0, float y0, float x1, float y1)
    {
        if (! horizontallyVisible (x0, x1))
            return false;
        // Drops a segment when both ends lie beyond the same edge, so a steep one crossing the
        // whole grid is kept. The 64 pixel margin leaves room for a band whose centre line is just
        // outside.
        if (y0 < top - 64.0f && y1 < top - 64.0f)
            return false;
        return ! (y0 > top + gridH + 64.0f && y1 > top + gridH + 64.0f);
    };

    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (clip.getSmallestIntegerContainer());
        for (size_t i = 1; i < trace.size(); ++i)
        {
            const auto& a = trace[i - 1];
            const auto& b = trace[i];
            // A pitch of zero or less breaks the line on both sides of that point. Written as a
            // negated test so that a NaN pitch is skipped too.
            if (! (a.pitch > 0.0f && b.pitch > 0.0f))
                continue;
            const float x0 = xOf (a.beat), x1 = xOf (b.beat), y0 = yOf (a.pitch), y1 = yOf (b.pitch);
            if (! visible (x0, y0, x1, y1))
                continue;
            if (a.referencePitch > 0.0f && b.referencePitch > 0.0f)
            {
                // Drawn before the pitch line, which therefore covers it where the two coincide. A
                // missing reference drops just this line.
                g.setColour (juce::Colour (0x6694A3B8));
                g.drawLine (x0, yOf (a.referencePitch), x1, yOf (b.referencePitch), 1.0f);
            }
            g.setColour (juce::Colour (0xCC22C55E));
            g.drawLine (x0, y0, x1, y1, 1.6f);
        }
    }
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (clip.getSmallestIntegerContainer());
        struct Band
        {
            float VoiceTracePoint::*value;
            juce::uint32 colour;
            float factor;
        };
        // Widest first, so the narrower bands stay visible on top. At value 1 and a row height of
        // 20 they are 19, 12.4 and 6.4 pixels tall.
        static const Band bands[] = { { &VoiceTracePoint::pressure, 0x4DF97316, 0.95f },
                                      { &VoiceTracePoint::slide, 0x5538BDF8, 0.62f },
                                      { &VoiceTracePoint::pan, 0x66A78BFA, 0.32f } };
        for (const auto& band : bands)
        {
            g.setColour (juce::Colour (band.colour));
            for (size_t i = 1; i < trace.size(); ++i)
            {
                const auto& a = trace[i - 1];
                const auto& b = trace[i];
                const float v0 = a.*band.value, v1 = b.*band.value;
                if (! (a.pitch > 0.0f && b.pitch > 0.0f) || v0 < 0.0f || v1 < 0.0f)
                    continue;
                const float x0 = xOf (a.beat), x1 = xOf (b.beat), y0 = yOf (a.pitch), y1 = yOf (b.pitch);
                if (! visible (x0, y0, x1, y1))
                    continue;
                // Half heights, laid above and below the pitch line: pressure 0.5 in a 20 pixel
                // row gives 4.75 each way. Neighbouring quads share the height at their common
                // point, so the band's outline is continuous.
                const float h0 = v0 * rowH * band.factor / 2.0f, h1 = v1 * rowH * band.factor / 2.0f;
                juce::Path quad;
                quad.startNewSubPath (x0, y0 - h0);
                quad.lineTo (x1, y1 - h1);
                quad.lineTo (x1, y1 + h1);
                quad.lineTo (x0, y0 + h0);
                quad.closeSubPath();
                g.fillPath (quad);
            }
        }
    }

    if (! expressionPanelOpen || voiceTraceTake < 0)
        return;
    const float laneTop = area.getY() + area.getHeight() + static_cast<float> (expressionStripHeight) + 18.0f;
    const auto laneH = static_cast<float> (expressionLaneHeight);
    if (laneH < 8.0f)
        return;
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (juce::Rectangle<float> (static_cast<float> (keyboardWidth), laneTop,
                                                static_cast<float> (getWidth() - keyboardWidth), laneH)
                            .getSmallestIntegerContainer());
    g.setColour (juce::Colour (0xAA38BDF8));
    for (size_t i = 1; i < trace.size(); ++i)
    {
        const auto& a = trace[i - 1];
        const auto& b = trace[i];
        // Pitch is not tested here, so the level runs on through stretches where the lines and
        // bands above break off. A negative level at either end leaves a gap.
        if (a.routeValue < 0.0f || b.routeValue < 0.0f)
            continue;
        const float x0 = xOf (a.beat), x1 = xOf (b.beat);
        if (! horizontallyVisible (x0, x1))
            continue;
        // Level 0 sits on the lane's bottom and 1 on its top: 0.25 in an 80 pixel lane is drawn 60
        // below laneTop. Higher levels are held at the top edge.
        g.drawLine (x0, laneTop + laneH - laneH * juce::jlimit (0.0f, 1.0f, a.routeValue), x1,
                    laneTop + laneH - laneH * juce::jlimit (0.0f, 1.0f, b.routeValue), 1.4f);
    }
}

} // namespace tq
