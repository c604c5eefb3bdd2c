#pragma once

// The grid layers beside the row bands and the bar and beat lines: the EDO step bands with
// their labels, the scale wash, the interval highlight around the focused note, and the
// subdivision, dotted and groove lines. renderGrid calls them in its layer order.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace tq
{

class PianoRollEditor;

// What one grid render works from, computed once by renderGrid.
struct RollGridFrame
{
    float width = 0.0f, height = 0.0f;
    float keyboardWidth = 0.0f, headerHeight = 0.0f;
    float ppb = 0.0f, rowH = 0.0f;
    float opacity = 0.0f;  // the grid opacity o
    float pixelScale = 1.0f;  // physical pixels per component pixel, at least 1
    double beatsPerBar = 4.0;
    double firstBeat = 0.0, lastBeat = 0.0;
    int firstRow = 0, lastRow = -1;
    juce::Rectangle<float> cull;  // the clip bounds widened by 4 pixels above and below

    bool rowVisible (float y) const { return y + rowH >= cull.getY() && y <= cull.getBottom(); }
};

// The weight of each interval (semitones 0..11 above the focused note's pitch class).
inline constexpr std::array<float, 12> kIntervalWeights { 1.0f, 0.1f, 0.35f, 0.65f, 0.7f, 0.8f,
                                                          0.08f, 0.9f, 0.4f, 0.5f, 0.3f, 0.15f };

// One level of subdivision lines: positions numerator / count inside a beat.
struct GridSubdivisionLevel
{
    int count = 2;        // divisions of the beat the level shows
    bool oddOnly = true;  // only odd numerators (otherwise every one from 1 to count - 1)
    float alpha = 0.0f;   // opacity of the level's lines
};

// The subdivision levels drawn at this zoom, in drawing order. `fixed` is set for a fixed
// division; r = sqrt(max(o, 0)).
std::vector<GridSubdivisionLevel> gridSubdivisionLevels (bool triplet, int divisionsPerBeat, float ppb, float opacity,
                                                         bool fixed);

// The one name of each grid division, for the snap menu, the grid pill and the hints. A
// triplet division names the straight value it puts three in the time of two of: three lines a
// beat are eighth-note triplets, "1/8T". One line a beat is "1/4" either way.
juce::String gridDivisionName (int divisionsPerBeat, bool triplet);
// A dotted division by its fixed index (1 "1/4D" .. 4 "1/32D").
juce::String dottedGridDivisionName (int fixedIndex);

// The EDO step label: degree, backslash, divisions, two spaces and the pitch name.
juce::String edoStepLabel (int degree, int divisions, const juce::String& pitchName);

void drawGridEdoBands (PianoRollEditor& roll, juce::Graphics& g, const RollGridFrame& f);
// The scale wash and the interval highlight, composed into one fill per row.
void drawGridRowTints (PianoRollEditor& roll, juce::Graphics& g, const RollGridFrame& f);
void drawGridSubdivisionLines (PianoRollEditor& roll, juce::Graphics& g, const RollGridFrame& f);
void drawGridDottedLines (PianoRollEditor& roll, juce::Graphics& g, const RollGridFrame& f);
void drawGridGrooveLines (PianoRollEditor& roll, juce::Graphics& g, const RollGridFrame& f);

} // namespace tq
