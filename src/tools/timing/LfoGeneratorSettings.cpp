/*
 * Supplies the LFO generator's ready-made curves and turns numbers into readout text and typed
 * text into numbers. The typed-value readers share one strict number scanner and then apply their
 * own range, returning an empty optional when the value is outside it. Cycles and hertz are
 * converted through the length of the span in beats and the tempo. The functions keep no state, so
 * they can be called in any order.
 */
#include "tools/timing/LfoGeneratorSettings.h"

#include "model/CurveEval.h"
#include "tools/timing/LfoPresetFile.h"
#include "voice/engine/LfoDetect.h"
#include "voice/engine/LfoExpansion.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tq
{
namespace
{

CCPoint point (double t, double v, double hix = 0.0, double hiy = 0.0, double hox = 0.0, double hoy = 0.0)
{
    CCPoint p;
    p.t = t, p.v = v, p.hix = hix, p.hiy = hiy, p.hox = hox, p.hoy = hoy;
    return p;
}

juce::String twoDecimals (double x)
{
    return juce::String (x, 2);
}

} // namespace

CCPointList lfoButtonShape (int index)
{
    // Each list spelled out here ends on the value it starts with, so repeated cycles join without
    // a jump. Steep edges are short ramps, such as 0.495 to 0.505 in the square, not two points at
    // one time.
    switch (index)
    {
        case 1:
        {
            CCPointList s;
            makeDefaultLfoShape (s);
            return s;
        }
        case 2: return { point (0, 0), point (0.48, 1), point (0.52, -1), point (1, 0) };
        case 3: return { point (0, 1), point (0.495, 1), point (0.505, -1), point (0.995, -1), point (1, 1) };
        case 4: return { point (0, -1, 0, 0, 0.005, 0), point (0.02, 1, 0, 0, 0.25, -1.8), point (1, -1, -0.3, 0) };
        case 5:
            return { point (0, 0, -0.25, 0, 0.25, 0), point (0.5, 1, -0.25, 0, 0.25, 0), point (1, 0, -0.25, 0, 0.25, 0) };
        case 6: return { point (0, 1), point (0.245, 1), point (0.255, -1), point (0.995, -1), point (1, 1) };
        case 7: return { point (0, 1), point (0.01, -1, 0, 0, 0.1, 1.5), point (0.5, 1, -0.22, 0), point (1, 1) };
        default: return makeDefaultSineShape();
    }
}

CCPointList lfoButtonEnvelope (int index)
{
    switch (index)
    {
        case 1: return { point (0, 0, 0, 0, 0.45, 0.08), point (1, 1, -0.22, -0.6) };
        case 2: return { point (0, 1, 0, 0, 0.12, -0.8), point (1, 0, -0.45, 0) };
        case 3: return { point (0, 0), point (0.5, 1), point (1, 0) };
        case 4:
            return { point (0, 0, 0, 0, 0.18, 0.55), point (0.5, 1, -0.18, 0, 0.18, 0), point (1, 0, -0.18, 0.55) };
        // Index 0 and every index outside 1..4 end up here.
        default: return flatLfoEnvelope();
    }
}

juce::String formatLfoRateReadout (const LfoRateInputs& in, double speed)
{
    // The span is first a share of the note, then a number of beats. Each stage replaces a value
    // below 0.001, negative ones included, by 1, which keeps the divisions below finite for an
    // empty span.
    double span = in.t1 - in.t0;
    if (span < 0.001)
        span = 1.0;
    span *= in.noteBeats;
    if (span < 0.001)
        span = 1.0;
    if (speed <= 0.001)
        return "0 Hz";
    const double base = integrateSpeedCurve (in.cycles, in.speedAnchor, in.speedEnvelope).baseCycles;
    // A span of 4 beats at 120 bpm lasts 2 seconds, so 4 base cycles at speed 1 read as 2.00 Hz
    // and 1.00 cy/beat.
    const double hz = base / (span * 60.0 / in.tempoBpm) * speed;
    const double perBeat = base / span * speed;
    juce::String text = twoDecimals (hz) + " Hz  (" + twoDecimals (perBeat) + " cy/beat)";
    if (in.engineCapHz > 0.0 && hz > in.engineCapHz)
        text << "  |  over ~" << static_cast<int> (in.engineCapHz) << " Hz engine cap";
    return text;
}

juce::String lfoCyclesHint (double cycles, double effectiveCycles)
{
    if (std::abs (effectiveCycles - cycles) > 0.01)
        return "About " + juce::String (effectiveCycles, 1) + " cycles after the SPEED curve. Type a number or e.g. 5hz.";
    return "Type a number of cycles, or a rate like 5hz.";
}

namespace
{

// The leading decimal number of the text (sign, digits, one point, digits); 0 when it does
// not start with one.
double leadingNumber (const juce::String& text)
{
    // Scanning by hand keeps out forms that strtod would accept: "1e3" reads as 1, "0x10" as 0 and
    // "inf" as 0. A second point ends the number, so "2.5.1" reads as 2.5.
    const auto utf8 = text.toStdString();
    size_t i = 0;
    std::string number;
    if (i < utf8.size() && (utf8[i] == '-' || utf8[i] == '+'))
        number += utf8[i++];
    bool digits = false, point = false;
    for (; i < utf8.size(); ++i)
    {
        const char ch = utf8[i];
        if (ch >= '0' && ch <= '9')
            digits = true;
        else if (ch == '.' && ! point)
            point = true;
        else
            break;
        number += ch;
    }
    if (! digits)
        return 0.0;
    // A very long run of digits overflows to infinity, which counts as 0.
    const double v = std::strtod (number.c_str(), nullptr);
    return std::isfinite (v) ? v : 0.0;
}

} // namespace

std::optional<double> readTypedCycles (const juce::String& text, double t0, double t1, double noteBeats, double tempoBpm)
{
    const auto trimmed = text.trim();
    double v = leadingNumber (trimmed);
    if (trimmed.toLowerCase().endsWith ("hz"))
    {
        double span = (t1 - t0) * noteBeats;
        if (span < 0.0001)
            span = 0.0001;
        // Hertz times seconds gives cycles: "5hz" over 4 beats at 120 bpm is 5 * 4 * 60 / 120 =
        // 10. The lower bound on the tempo prevents a division by zero.
        v = v * span * 60.0 / std::max (tempoBpm, 1.0);
    }
    // Text without a number reads as 0 and is refused here, unlike in readTypedDepth, where 0 is a
    // valid depth.
    if (v >= 0.1 && v <= 1000.0)
        return v;
    return std::nullopt;
}

std::optional<double> readTypedDepth (const juce::String& text)
{
    const double x = leadingNumber (text);
    if (x >= 0.0 && x <= 48.0)
        return x;
    return std::nullopt;
}

int lfoDepthSemitones (double depth)
{
    // Halves round away from zero, so 2.5 shows 3 semitones, while 0.4 is lifted to 1.
    return std::max (1, static_cast<int> (std::round (depth)));
}

int lfoShapeRowsForDepth (double depth)
{
    const int n = lfoDepthSemitones (depth);
    // Keeps the row count moderate as the depth grows: 3 semitones give 6 rows, 12 give 12, 24
    // give 12 and 48 give 12. The divisions drop remainders, so 17 gives 8.
    int rows = n <= 4 ? 2 * n : n <= 16 ? n : n <= 32 ? n / 2 : n / 4;
    return std::max (2, rows);
}

int stepGridCount (int n, int direction)
{
    static constexpr std::array<int, 9> steps { 2, 3, 4, 6, 8, 12, 16, 24, 32 };
    int nearest = 0;
    // The strict comparison keeps the earlier entry on a tie. For n = 10, 8 and 12 are equally
    // near, so 8 is kept; a step up gives 12 and a step down gives 6.
    for (int i = 1; i < static_cast<int> (steps.size()); ++i)
        if (std::abs (steps[static_cast<size_t> (i)] - n) < std::abs (steps[static_cast<size_t> (nearest)] - n))
            nearest = i;
    // Any direction that is not positive steps down. Past either end the count stays at 2 or 32.
    const int next = nearest + (direction > 0 ? 1 : -1);
    if (next < 0)
        return 2;
    if (next >= static_cast<int> (steps.size()))
        return 32;
    return steps[static_cast<size_t> (next)];
}

} // namespace tq
