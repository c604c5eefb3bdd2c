#pragma once

// The ramp: a drawn shape stretched over TIME beats and DEPTH semitones, merged into the start
// or the end of a note's pitch curve, inside the note or in front of / behind it.

#include "model/NoteData.h"

#include <cstdint>
#include <string>

namespace tq
{

struct RampSettings
{
    double rampTime = 0.25;           // TIME, beats
    bool extendMidi = false;          // "Extend MIDI": the ramp lies outside the note, which grows
    bool atEnd = false;               // "End" rather than "Start"
    bool randomDepth = false;         // "Rand. depth"
    std::int32_t randomSeed = 0;      // seed of the per-note depth factors
    double depth = 7.0;               // DEPTH: full span in semitones; the ramp reaches +- depth / 2
    PitchPointList shape = defaultShape();  // time 0..1, value -1..1

    static PitchPointList defaultShape();
};

// The five preset shapes of the shape buttons (1..5), as drawn for "Start"; empty for others.
PitchPointList rampPresetShape(int button);

// The ramp for a note of `length` beats around the pitch value `base`, in note time 0..1.
// Empty when the ramp or the note is shorter than 0.001 beat or the shape has no points.
PitchPointList buildRampPoints(const RampSettings& settings, double length, double base);

// The random depth factor 0..1 of the note at `index` among the targets.
double rampDepthFactor(std::int32_t index, std::int32_t seed) noexcept;

struct RampedNote
{
    PitchPointList points;
    double start = 0.0;
    double len = 0.0;
};

// One target note's ramp, from its points, start and length as they were before the ramp
// (so repeated previews do not pile up). A length that is not positive, a negative TIME or
// values that are not numbers give the input back unchanged.
RampedNote applyRampToNote(const PitchPointList& points, double start, double length, std::int32_t index,
                           const RampSettings& settings);

// The same written into a note: its curve, start and length, with the LFO anchors remapped when
// the number of pitch points changed.
void applyRampToNote(NoteData& note, const PitchPointList& points, double start, double length,
                     std::int32_t index, const RampSettings& settings);

// A length in beats as time at a tempo: "125ms", "1.5s", "2.0s", "1.25s", "12.0s". A tempo that
// is not positive counts as 120.
std::string formatRampTime(double beats, double tempoBpm);

}  // namespace tq
