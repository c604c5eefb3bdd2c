/*
 * Paints the timeline strip in layers, back to front: background and 15 px header, time ruler,
 * soundtrack bars, anchor, markers, playhead. Times become x positions through one mapping, with a
 * 6 px inset at both ends, and the mouse code in VideoWindowContent.cpp repeats that mapping for
 * its hit tests. The model is read during the call and not kept, so its pointers need to live just
 * that long.
 */
#include "video/VideoStrip.h"

#include "app/UiStyle.h"
#include "video/VideoChromeButton.h"

#include <algorithm>
#include <cmath>

namespace tq
{

void drawVideoStrip (juce::Graphics& g, juce::Rectangle<int> strip, const VideoStripModel& model)
{
    // A window too low for the strip hands over an empty rectangle; the divisions further down
    // need a real width.
    if (strip.isEmpty())
        return;
    const auto& p = model.palette.colours;
    const float x = static_cast<float> (strip.getX()), y = static_cast<float> (strip.getY());
    const float W = static_cast<float> (strip.getWidth()), H = static_cast<float> (strip.getHeight());
    // The header takes 15 px and the band the rest: a 58 px strip leaves 43.
    const float bandH = std::max (0.0f, H - 15.0f);
    g.setColour (VideoChromeButton::darken (p[0], 0.15f));
    g.fillRect (x, y + 15.0f, W, bandH);
    g.setColour (p[13]);
    g.fillRect (x, y, W, 15.0f);
    g.setColour (p[2].withAlpha (0.9f));
    g.fillRect (x, y + 14.0f, W, 1.0f);
    // With no known duration the empty strip is complete, and the return also keeps the divisions
    // by d below from dividing by zero.
    const double d = model.duration;
    if (d <= 0.0)
        return;
    const float x0 = x + 6.0f, L = W - 12.0f;
    const float yc = y + 15.0f + std::floor (bandH / 2.0f);
    // Wider steps for longer films keep labels apart: 45 s gives a tick per 10 s, 10 s gives one
    // per second.
    const double step = d > 120 ? 30 : d > 40 ? 10 : d > 12 ? 5 : 1;
    const auto rulerFont = makeSairaRegularFont (9.5f);
    g.setFont (rulerFont);
    // The small tolerance keeps the last tick when the duration falls a rounding error short of a
    // whole step.
    for (double s = 0; s <= d + 1e-9; s += step)
    {
        const float px = x0 + static_cast<float> (s / d) * L;
        g.setColour (p[2].withAlpha (static_cast<juce::uint8> (0x59)));
        g.fillRect (px, y + 15.0f, 1.0f, bandH);
        g.setColour (p[14].withAlpha (static_cast<juce::uint8> (0xe6)));
        g.drawText (juce::String (juce::roundToInt (s)) + "s", juce::Rectangle<float> (px + 3.0f, y + 1.0f, 40.0f, 13.0f),
                    juce::Justification::centredLeft, false);
        g.setColour (p[14].withAlpha (static_cast<juce::uint8> (0x80)));
        g.fillRect (px, y + 10.0f, 1.0f, 4.0f);
    }
    static const std::vector<float> none;
    const auto& peaks = model.peaks != nullptr ? *model.peaks : none;
    if (peaks.empty())
    {
        g.setColour (p[2].withAlpha (static_cast<juce::uint8> (0xb2)));
        g.fillRect (x0, yc - 0.5f, L, 1.0f);
    }
    else
    {
        g.setColour (p[6].withAlpha (static_cast<juce::uint8> (0x99)));
        const int n = static_cast<int> (peaks.size());
        const int columns = static_cast<int> (L);
        juce::RectangleList<float> bars;
        bars.ensureStorageAllocated (columns);
        for (int i = 0; i < columns; ++i)
        {
            // Column i covers the peaks from i / L to (i + 1) / L of the list. With 1200 peaks on
            // 628 px, column 1 takes peaks 1 and 2.
            const int from = static_cast<int> (std::floor (static_cast<double> (i) / L * n));
            // At least one peak per column, so a list shorter than the strip is wide leaves no
            // gaps; the min stops at the list's end.
            const int to = std::min (n, std::max (from + 1, static_cast<int> (std::floor (static_cast<double> (i + 1) / L * n))));
            float v = 0.0f;
            for (int k = from; k < to; ++k)
                v = std::max (v, peaks[static_cast<size_t> (k)]);
            // Half the bar's height: a peak of 1 in a 43 px band reaches 18.5 px up and down, and
            // silence still shows a 2 px line.
            const float a = std::max (v * (bandH * 0.5f - 3.0f), 1.0f);
            bars.addWithoutMerging ({ x0 + static_cast<float> (i), yc - a, 1.0f, 2.0f * a });
        }
        g.fillRectList (bars);
    }
    // An anchor before the start or past the end of the film is drawn at the nearer end; the
    // model's value stays as it is.
    const float ax = x0 + static_cast<float> (std::clamp (model.anchorSec / d, 0.0, 1.0)) * L;
    const bool hot = model.anchorHot;
    const auto green = juce::Colour (0xff22c55e);
    g.setColour (hot ? green : green.withAlpha (0.85f));
    const float gw = hot ? 1.0f : 0.75f;
    g.fillRect (ax - gw, y + 15.0f, 2.0f * gw, bandH);
    juce::Path tri;
    tri.addTriangle (ax, y + 26.0f, ax - 8.0f, y + 15.0f, ax + 8.0f, y + 15.0f);
    g.fillPath (tri);
    const auto label = std::abs (model.anchorBeat) < 1e-6 ? juce::String ("ROLL START") : "BEAT " + juce::String (model.anchorBeat, 2);
    const auto labelFont = makeSairaSemiBoldFont (9.5f);
    const float bw = labelFont.getStringWidthFloat (label) + 10.0f;
    // Near the right end the label slides left so that it ends at the strip's edge.
    const juce::Rectangle<float> box (std::min (ax + 4.0f, x + W - bw), y + H - 17.0f, bw, 14.0f);
    g.setColour (hot ? green : green.withAlpha (0.9f));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colour (0xff052e12));
    g.setFont (labelFont);
    g.drawText (label, box, juce::Justification::centred, false);
    static const std::vector<VideoMarker> noMarkers;
    for (const auto& m : model.markers != nullptr ? *model.markers : noMarkers)
    {
        const float mx = x0 + static_cast<float> (std::clamp (m.time / d, 0.0, 1.0)) * L;
        g.setColour (juce::Colour (0xe6f59e0b));
        g.fillRect (mx - 0.5f, y + 15.0f, 1.0f, bandH);
        const juce::Rectangle<float> mbox (mx, y + 18.0f, std::max (labelFont.getStringWidthFloat (m.label) + 8.0f, 22.0f), 12.0f);
        g.fillRoundedRectangle (mbox, 3.0f);
        g.setColour (juce::Colour (0xff1a1205));
        g.drawText (m.label, mbox.withTrimmedLeft (4.0f), juce::Justification::centredLeft, false);
    }
    // The NaN default means no playhead, and it has to be tested before the clamp, which would
    // pass NaN on into the coordinates.
    if (! std::isnan (model.playhead))
    {
        const float px = x0 + static_cast<float> (std::clamp (model.playhead / d, 0.0, 1.0)) * L;
        g.setColour (p[15]);
        g.fillRect (px - 1.0f, y + 15.0f, 2.0f, bandH);
        juce::Path head;
        head.addTriangle (px - 5.0f, y + 2.0f, px + 5.0f, y + 2.0f, px, y + 16.0f);
        g.fillPath (head);
    }
}

} // namespace tq
