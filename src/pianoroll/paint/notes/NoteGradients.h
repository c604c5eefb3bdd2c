#pragma once

// Expression colouring of notes: the built-in gradient presets, the colour of a note's gradient
// at a value, the value that drives it at a time, and the gradient laid over a drawn note.

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq
{

struct GradientPreset
{
    juce::String name;
    std::vector<GradientStop> stops;

    // The eight built-ins, in the order notes index them by (`exprGrad`).
    static std::vector<GradientPreset> builtIns();
};

// The preset at index; any other index gives the first; an empty list gives "Fallback".
const GradientPreset& gradientPresetAt (const std::vector<GradientPreset>& presets, int index);

// Colour of a stop list at v (clamped to 0..1): white without stops, the stop's colour for one.
juce::Colour gradientStopsColourAt (const std::vector<GradientStop>& stops, double v);

// What a note's gradient needs from the roll.
struct NoteGradientContext
{
    const std::vector<GradientPreset>* presets = nullptr;
    bool globalPitch = false;             // pitch source: fixed range, else the notes' range
    double pitchMin = 0.0, pitchMax = 127.0;
    double relativeLo = 0.0, relativeHi = 12.0;  // the notes' range (relativePitchRange)
    const CCPointList* laneCurve = nullptr;  // source 7: the followed lane's curve; none = 0.5
};

// The note's own stops when it has them, else its preset's.
const std::vector<GradientStop>& noteGradientStops (const NoteData& note, const NoteGradientContext& context);

juce::Colour noteGradientColourAt (const NoteData& note, const NoteGradientContext& context, double v);

// Value 0..1 that drives the gradient at time t (beats).
double noteExpressionValueAt (const NoteData& note, const NoteGradientContext& context, double t);

// Lowest and highest pitch the notes and their curve points reach; a span under 0.5 becomes 12.
template <typename Notes>
void relativePitchRange (const Notes& notes, double& lo, double& hi)
{
    lo = 127.0;
    hi = 0.0;
    for (const NoteData& n : notes)
    {
        lo = std::min (lo, static_cast<double> (n.nn));
        hi = std::max (hi, static_cast<double> (n.nn));
        for (const auto& p : n.PP)
            if (std::isfinite (p.p))
            {
                lo = std::min (lo, n.nn + p.p);
                hi = std::max (hi, n.nn + p.p);
            }
    }
    if (hi - lo < 0.5)
        hi = lo + 12.0;
}

// The gradient across a note drawn in area: flat for velocity sources, else sampled along it.
juce::ColourGradient buildNoteGradient (const NoteData& note, const NoteGradientContext& context,
                                        juce::Rectangle<float> area);

// Number of inner samples of a gradient over w pixels.
int noteGradientSampleCount (float widthPx);

} // namespace tq
