/*
 * Turns a capture snapshot into a drawable XY figure and converts the three sliders between
 * position, value and label. buildXYFigure takes its window from xySpan and writes a path
 * normalised to -1..1, which strokeXYPath scales to pixels. The gain it returns is what
 * xyLevelText turns back into a peak level.
 */
#include "pianoroll/visualizer/XYView.h"

#include <algorithm>
#include <cmath>

namespace tq
{

void XYSettings::set (int index, float u)
{
    u = juce::jlimit (0.0f, 1.0f, u);
    if (index == 0)
        offsetMs = u * 10.0f;
    else if (index == 1)
        persist = u * 0.98f;
    else if (index == 2)
        glow = u * 4.0f;
}

// Inverts set, so the scale factors must change in both; any index but 0 or 1 reads glow.
float XYSettings::fraction (int index) const
{
    if (index == 0)
        return offsetMs / 10.0f;
    if (index == 1)
        return persist * 100.0f / 98.0f;
    return glow / 4.0f;
}

juce::String XYSettings::text (int index) const
{
    if (index == 0)
        return "Offset " + juce::String (offsetMs, 1) + "ms";
    if (index == 1)
        return "Persist " + juce::String (persist * 100.0f, 1) + "%";
    return "Glow " + juce::String (glow, 1);
}

XYSpan xySpan (double sampleRate, float offsetMs)
{
    // At 44100 Hz and 2.5 ms this gives a delay of 110 samples and a length of 1323.
    return { static_cast<int> (sampleRate * offsetMs * 0.001), std::min (static_cast<int> (sampleRate * 0.03), 8192) };
}

float buildXYFigure (const ScopeSnapshot& s, double sampleRate, float offsetMs, juce::Path& path)
{
    const auto span = xySpan (sampleRate, offsetMs);
    // May go negative just after the ring wraps; the mask in sampleAt maps -1 to the last slot.
    const std::int64_t right = s.copiedWriteIndex - span.length;
    const std::int64_t left = right - span.delay;
    const auto sampleAt = [] (const std::array<float, ScopeSnapshot::kRing>& ring, std::int64_t pos)
    { return ring[static_cast<size_t> (pos & (ScopeSnapshot::kRing - 1))]; };

    // The floor keeps silence from dividing by zero and limits the gain to 10000.
    float peak = 0.0001f;
    for (int k = 0; k < span.length; ++k)
        peak = std::max ({ peak, std::abs (sampleAt (s.right, right + k)), std::abs (sampleAt (s.left, left + k)) });
    const float gain = 1.0f / peak;

    path.clear();
    path.preallocateSpace (3 * std::max (1, span.length) + 3);
    float lastX = 0.0f, lastY = 0.0f;
    for (int k = 0; k < span.length; ++k)
    {
        const float x = gain * sampleAt (s.right, right + k);
        const float y = -gain * sampleAt (s.left, left + k);
        if (k == 0)
            path.startNewSubPath (x, y);
        else if ((x - lastX) * (x - lastX) + (y - lastY) * (y - lastY) >= 0.0001f)
            path.lineTo (x, y);
        else
            continue;
        lastX = x;
        lastY = y;
    }
    return gain;
}

int xyTrailFrames (float persist)
{
    if (persist < 0.001f)
        return 1;
    // Each tick counts as a fade by sqrt (persist): 0.5 needs 16 ticks, plus 2 makes 18. A persist
    // of 1 would divide by zero; set stops at 0.98.
    return static_cast<int> (std::ceil (std::log (1.0 / 255.0) / std::log (std::sqrt (static_cast<double> (persist))))) + 2;
}

juce::String xyLevelText (float gain)
{
    const float db = gain > 0.0f ? -20.0f * std::log10 (gain) : -80.0f;
    return juce::String (db, 1) + " dB";
}

void strokeXYPath (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area, juce::Colour colour, float glow)
{
    const float k = 0.42f * std::min (area.getWidth(), area.getHeight());
    // Applied to the path before stroking, so line widths stay in pixels.
    const auto placed = juce::AffineTransform::scale (k).translated (area.getCentreX(), area.getCentreY());
    if (glow > 0.3f)
    {
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x14)));
        g.strokePath (path, juce::PathStrokeType (glow * 2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), placed);
    }
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0xD9)));
    g.strokePath (path, juce::PathStrokeType (std::max (glow * 0.7f, 0.8f)), placed);
}

} // namespace tq
