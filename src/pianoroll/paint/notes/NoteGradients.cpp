/*
 * Turns a note's expression into colour in two steps: a source chosen by exprCol is reduced to a
 * value from 0 to 1, and that value is looked up in a list of colour stops. The stops come from
 * the note itself or from a preset in the context, with a static fallback when there are no
 * presets. buildNoteGradient joins both steps, sampling them along the note's length for the drawn
 * gradient. Nothing is cached, so each call works from the note and context as they are at that
 * moment.
 */
#include "pianoroll/paint/notes/NoteGradients.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// An opaque colour has its top bit set and is negative as a signed 32-bit value; colourOf casts
// back to unsigned and recovers the same bits.
GradientStop stop (float p, Argb c) { return { p, static_cast<std::int32_t> (c) }; }

juce::Colour colourOf (const GradientStop& s) { return juce::Colour (static_cast<juce::uint32> (s.c)); }

// The finite test is needed because std::clamp passes NaN through. Infinity also becomes 0, not 1.
double clamp01 (double v) { return std::isfinite (v) ? std::clamp (v, 0.0, 1.0) : 0.0; }
} // namespace

// Stops must stay in ascending position, since the lookup takes the first pair that reaches the
// value. Reordering or inserting presets changes the colours of notes that store an index.
std::vector<GradientPreset> GradientPreset::builtIns()
{
    const juce::String arrow = juce::String::charToString (static_cast<juce::juce_wchar> (0x2192));
    return {
        { "Cool " + arrow + " Hot", { stop (0.0f, 0xFF0066FF), stop (0.25f, 0xFF00CCFF), stop (0.5f, 0xFF22C55E),
                                      stop (0.75f, 0xFFFBBF24), stop (1.0f, 0xFFEF4444) } },
        { "Ice " + arrow + " Fire", { stop (0.0f, 0xFF0066FF), stop (0.35f, 0xFF00CCFF), stop (0.5f, 0xFFFFFFFF),
                                      stop (0.65f, 0xFFFFCC00), stop (1.0f, 0xFFFF3300) } },
        { "Neon Pulse", { stop (0.0f, 0xFF00FF88), stop (0.5f, 0xFFFF00FF), stop (1.0f, 0xFF00FF88) } },
        { "Sunset", { stop (0.0f, 0xFF4C1D95), stop (0.33f, 0xFFEC4899), stop (0.66f, 0xFFF97316), stop (1.0f, 0xFFFBBF24) } },
        { "Ocean", { stop (0.0f, 0xFF0C4A6E), stop (0.5f, 0xFF0891B2), stop (1.0f, 0xFF6EE7B7) } },
        { "Mono Fade", { stop (0.0f, 0xFF1A1A2E), stop (1.0f, 0xFF22C55E) } },
        { "Rainbow", { stop (0.0f, 0xFFFF0000), stop (0.167f, 0xFFFF8800), stop (0.333f, 0xFFFFFF00), stop (0.5f, 0xFF00FF00),
                       stop (0.667f, 0xFF0088FF), stop (0.833f, 0xFF8800FF), stop (1.0f, 0xFFFF0088) } },
        { "Thermal", { stop (0.0f, 0xFF000000), stop (0.33f, 0xFFCC0000), stop (0.66f, 0xFFFFCC00), stop (1.0f, 0xFFFFFFFF) } },
    };
}

// The result refers into the caller's list or to the static fallback, so it must not be kept after
// that list changes or goes away.
const GradientPreset& gradientPresetAt (const std::vector<GradientPreset>& presets, int index)
{
    static const GradientPreset fallback { "Fallback", { stop (0.0f, 0xFFFFFFFF), stop (1.0f, 0xFF22C55E) } };
    if (presets.empty())
        return fallback;
    if (index >= 0 && static_cast<size_t> (index) < presets.size())
        return presets[static_cast<size_t> (index)];
    return presets.front();
}

juce::Colour gradientStopsColourAt (const std::vector<GradientStop>& s, double value)
{
    const double v = clamp01 (value);
    if (s.empty())
        return juce::Colours::white;
    if (s.size() == 1)
        return colourOf (s.front());
    // Starts at the last pair, for values beyond the final stop; the clamp on f then gives that
    // stop's colour. The returns above keep size() - 2 from wrapping round.
    size_t i = s.size() - 2;
    for (size_t k = 0; k + 1 < s.size(); ++k)
        if (v <= s[k + 1].p)
        {
            i = k;
            break;
        }
    // For "Cool → Hot" at 0.6, the pair is 0.5 and 0.75, so f is 0.4: 40% of the way from green to
    // amber. Stops at nearly the same position take the first colour instead of dividing by almost
    // zero.
    const double span = static_cast<double> (s[i + 1].p) - s[i].p;
    const double f = span > 0.0001 ? std::clamp ((v - s[i].p) / span, 0.0, 1.0) : 0.0;
    return colourOf (s[i]).interpolatedWith (colourOf (s[i + 1]), static_cast<float> (f));
}

const std::vector<GradientStop>& noteGradientStops (const NoteData& note, const NoteGradientContext& context)
{
    if (! note.ExprGS.empty())
        return note.ExprGS;
    // Static so that both branches below are lvalues: a temporary would make the conditional copy
    // the preset list, and the returned stops would dangle.
    static const std::vector<GradientPreset> none;
    return gradientPresetAt (context.presets != nullptr ? *context.presets : none, note.exprGrad).stops;
}

juce::Colour noteGradientColourAt (const NoteData& note, const NoteGradientContext& context, double v)
{
    return gradientStopsColourAt (noteGradientStops (note, context), v);
}

double noteExpressionValueAt (const NoteData& note, const NoteGradientContext& context, double t)
{
    // The middle value stands for source 7 without a curve and for sources not listed here,
    // including velocity, which buildNoteGradient handles itself.
    double v = 0.5;
    switch (note.exprCol)
    {
        case 3:
        {
            const double pitch = note.nn + note.getPitchOffsetAtTime (t);
            double lo = context.relativeLo, hi = context.relativeHi;
            if (context.globalPitch)
            {
                // Accepts the limits in either order and keeps at least half a semitone between
                // them: 72 and 48 become 48 to 72, where pitch 60 gives 0.5.
                lo = std::min (context.pitchMin, context.pitchMax);
                hi = std::max ({ context.pitchMin, context.pitchMax, lo + 0.5 });
            }
            v = hi > lo ? (pitch - lo) / (hi - lo) : 0.0;
            break;
        }
        case 4: v = note.getPressureAtTime (t); break;
        case 5: v = note.getSlideAtTime (t); break;
        case 6: v = note.getPanAtTime (t); break;
        case 7:
            if (context.laneCurve != nullptr && ! context.laneCurve->empty())
                v = evaluateExpressionCurve (*context.laneCurve, t);
            break;
        default: break;
    }
    return clamp01 (v);
}

int noteGradientSampleCount (float widthPx)
{
    // One sample per 6 pixels, held between 8 and 128: 300 pixels give 50, and anything from 768
    // up gives 128.
    const double n = std::isfinite (widthPx) ? std::floor (std::max (0.0f, widthPx) / 6.0) : 0.0;
    return n <= 8.0 ? 8 : static_cast<int> (std::min (n, 128.0));
}

juce::ColourGradient buildNoteGradient (const NoteData& note, const NoteGradientContext& context,
                                        juce::Rectangle<float> area)
{
    const float cx = area.getCentreX(), cy = area.getCentreY();
    if (note.exprCol == 1 || note.exprCol == 2)
    {
        const double v = clamp01 ((note.exprCol == 1 ? note.vel : note.relVel) / 127.0);
        const auto c = noteGradientColourAt (note, context, v);
        // The same colour at both ends makes a flat fill; the points are set one pixel apart so
        // they stay distinct even for an area of no width.
        return juce::ColourGradient (c, cx, cy, c, cx + 1.0f, cy, false);
    }

    const int n = noteGradientSampleCount (area.getWidth());
    const auto colourAt = [&] (double t) { return noteGradientColourAt (note, context, noteExpressionValueAt (note, context, t)); };
    // The constructor sets the colours at both ends, so the loop adds just the inner ones. For a
    // note at beat 4 of length 2 with n = 8, i = 2 is sampled at beat 4.5.
    juce::ColourGradient g (colourAt (note.start), area.getX(), cy, colourAt (note.start + note.len), area.getRight(), cy, false);
    for (int i = 1; i < n; ++i)
    {
        const float p = static_cast<float> (i) / static_cast<float> (n);
        g.addColour (p, colourAt (note.start + static_cast<double> (p) * note.len));
    }
    return g;
}

} // namespace tq
