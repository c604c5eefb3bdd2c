#pragma once

// The Chord view's maths without a component: the rotating 3-D figure of a chord's frequency
// ratios, its depth-sorted drawing, the interval text with just ratios, the SPIN slider and
// the spin that follows the transport.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tq
{

struct ChordPoint
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct ChordFigure
{
    static constexpr int kPoints = 1401;
    std::vector<ChordPoint> points;
    float maxRadius = 1.0f;
};

// Sorted ascending, no two within 0.0001, at most 8.
std::vector<double> tidyChordPitches (std::vector<double> pitches);

// The figure for `pitches` (tidy) rotated by yaw then pitch, drifting with the clock `nowMs`.
// No pitches: no points.
void buildChordFigure (const std::vector<double>& pitches, float yaw, float pitch, double nowMs, ChordFigure& figure);

// Draws the figure centred in `area` in six depth bins, far to near; nothing when too small.
void drawChordFigure (juce::Graphics& g, const ChordFigure& figure, juce::Rectangle<float> area, juce::Colour colour, float scale);

// The intervals of the 2nd to 4th pitch above the lowest, as ratios with their cent deviation
// ("5:4  +13.7c"), or in semitones ("0.50st"), three spaces apart; "Drag to orbit" below two.
juce::String chordIntervalText (const std::vector<double>& pitches);

// "4 bars", "2 bars", "1 bar", "1/2 bar", "1 beat".
juce::String spinDivisionName (int division);
// The SPIN slider's value: the division when synced, else "Off" or the multiple of the default.
juce::String spinValueText (bool synced, int division, float speed);
float spinSliderFraction (bool synced, int division, float speed);
// A SPIN slider position u (0..1) into the division (synced) or the speed.
void applySpinPosition (float u, bool synced, int& division, float& speed);

// The orbit pitch after a vertical drag of dy pixels, clamped to +-pi/2 and snapped to it
// within 3 degrees.
float orbitPitchAfterDrag (float startPitch, float dy);

// What the synced spin reads of the play head.
struct SpinTransport
{
    bool playing = false;
    double position = 0.0;  // quarter notes
    bool previewPlaying = false;
    double previewBeat = 0.0;
    double bpm = 120.0;
    int numerator = 4, denominator = 4;
};

// The yaw that follows the transport: one turn per 4 bars .. 1 beat. A stopped transport
// keeps turning at the tempo (steps of at most 250 ms).
struct SyncedSpin
{
    double syncBeat = 0.0;
    double syncLastMs = 0.0;

    // Radians, 0..2 pi.
    double phase (const SpinTransport& t, int division, double nowMs);
};

} // namespace tq
