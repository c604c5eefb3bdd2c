// The bracket above a span of a note's curve on which an upward drag creates an LFO segment.

#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Samples the curve between two pitch points to find its highest pixel, places a bracket above it
// and records the bracket in lfoGenesisSpans before painting. Hover is matched by position in that
// list, so the order of calls decides which bracket is lit. Spans that are empty, overlap an LFO,
// are too narrow or lie out of view are neither recorded nor drawn.
void PianoRollEditor::drawLfoGenesisBracket (juce::Graphics& g, const NoteData& note, int first, int last)
{
    const float rowH = getRowHeight(), ppb = getPixelsPerBeat();
    const double pitch = note.getExactPitch();
    if (! (rowH >= 1.0f) || ! (ppb > 0.0f) || ! (note.len > 0.0) || ! std::isfinite (note.start) || ! std::isfinite (pitch))
        return;

    // An index outside the list stands for the note's edge, so -1 and -1 cover the whole note,
    // also when it has no points.
    const int n = static_cast<int> (note.PP.size());
    const double a = (first < 0 || first >= n) ? 0.0 : note.PP[static_cast<size_t> (first)].t;
    const double b = (last < 0 || last >= n) ? 1.0 : note.PP[static_cast<size_t> (last)].t;
    if (! (a < b))
        return;
    // Strict comparisons let a span touch a segment: 0.25 to 0.5 is still free beside an LFO from
    // 0.5 to 0.75.
    for (const auto& seg : note.LFO)
        if (b > seg.t0 && a < seg.t1)
            return;

    // Top of the curve over the span.
    const float rowTop = pitchToY (pitch);
    const float yc = rowTop + rowH * 0.5f;
    float top = std::numeric_limits<float>::max();
    for (int i = 0; i <= 16; ++i)
    {
        const double off = evaluatePitchCurve (note.PP, a + (b - a) * i / 16.0);
        const float dy = areRowsFolded() ? pitchToY (pitch + off) - rowTop : static_cast<float> (-rowH * off);
        if (std::isfinite (dy))
            top = std::min (top, yc + dy);
    }
    if (! std::isfinite (top))
        return;

    float half, gap;
    if (note.PP.empty())
    {
        half = std::max (0.0f, rowH - 4.0f) * 0.5f;
        gap = std::clamp (0.3f * rowH, 10.0f, 18.0f);
    }
    else
    {
        gap = std::max (9.0f, 0.35f * rowH);
        half = std::max (note.lineW < 0.0f ? noteWidthFactor : note.lineW, 0.3f) * rowH * 0.5f;
    }
    // With 20-pixel rows a note without points gets half 8 and gap 10, a lift of 18; one with
    // points and width 0.5 gets 5 + 9 = 14, raised to 16.
    const float t = top - std::max (16.0f, half + gap);

    const float x = beatToX (note.start), w = ppb * static_cast<float> (note.len);
    const float left = x + w * static_cast<float> (a), right = x + w * static_cast<float> (b);
    const float kbw = static_cast<float> (keyboardWidth), width = static_cast<float> (getWidth());
    if (! (right - left >= 14.0f) || t < static_cast<float> (headerHeight) || right < kbw || left > width)
        return;

    // Must be read before push_back, while the list's size is still this bracket's index.
    const bool hovered = static_cast<int> (lfoGenesisSpans.size()) == lfoGenesisHoverIndex;
    lfoGenesisSpans.push_back ({ note.id, first, last, { left, t - 4.0f, right - left, 8.0f } });

    // Only the painting is clipped to the visible area; the recorded rectangle keeps the full
    // span.
    const float L = std::max (kbw, left), R = std::min (width, right);
    const float e = hovered ? 2.2f : 1.4f;
    const juce::Colour amber (0xFFFBBF24);
    if (hovered)
    {
        g.setColour (juce::Colour (0x33FBBF24));
        g.drawLine (L, t, R, t, 6.0f);
    }
    g.setColour (juce::Colours::black.withAlpha (hovered ? 0.4f : 0.25f));
    g.drawLine (L, t + 1.0f, R, t + 1.0f, e);
    g.setColour (amber.withAlpha (hovered ? 0.95f : 0.4f));
    g.drawLine (L, t, R, t, e);
    g.drawLine (L + e * 0.5f, t, L + e * 0.5f, t + 5.0f, e);
    g.drawLine (R - e * 0.5f, t, R - e * 0.5f, t + 5.0f, e);
}

} // namespace tq
