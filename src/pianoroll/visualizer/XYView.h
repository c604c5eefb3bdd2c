#pragma once

// The XY view's maths without a component: the Lissajous figure of the two channels with the
// Offset delay on channel 1, its gain, the trail's repaint frames, the three sliders and the
// stroke of the figure.

#include "pianoroll/visualizer/WaveCapture.h"

#include <juce_graphics/juce_graphics.h>

namespace tq
{

// The three XY sliders: Offset (ms, 0..10), Persist (0..0.98) and Glow (0..4).
struct XYSettings
{
    float offsetMs = 0.0f, persist = 0.0f, glow = 0.0f;

    // Sets slider `index` from its position u (clamped to 0..1).
    void set (int index, float u);
    float fraction (int index) const;
    // "Offset 2.5ms", "Persist 49.0%", "Glow 1.2".
    juce::String text (int index) const;
};

// The delay of channel 1 and the window length, in samples.
struct XYSpan
{
    int delay = 0;
    int length = 0;
};
XYSpan xySpan (double sampleRate, float offsetMs);

// Builds the figure of the newest 30 ms into `path` (gain-normalised; x channel 2, y channel 1
// upwards, as -y) and returns the gain, 1 / peak (peak at least 0.0001).
float buildXYFigure (const ScopeSnapshot& s, double sampleRate, float offsetMs, juce::Path& path);

// Ticks of repainting a trail needs to fade below 1/255 after the output fell silent.
int xyTrailFrames (float persist);

// The window's peak level: "-12.0 dB"; -80 when the gain is not positive.
juce::String xyLevelText (float gain);

// Strokes the figure centred in `area`, full scale at 0.42 of its smaller side; the glow pass
// first when glow > 0.3.
void strokeXYPath (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area, juce::Colour colour, float glow);

} // namespace tq
