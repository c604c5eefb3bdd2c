/*
 * Turns a chord's pitches into a rotating curve and interval labels, and converts the spin and
 * orbit controls to and from values. Pitches should pass through tidyChordPitches first, since
 * buildChordFigure and chordIntervalText take the front one as the lowest. buildChordFigure stores
 * rotated points and their largest radius, which drawChordFigure uses to fit the area. The free
 * functions keep nothing between calls; SyncedSpin does, so one object has to live from frame to
 * frame.
 */
#include "pianoroll/visualizer/ChordView.h"

#include "app/Intervals.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq
{

namespace
{
constexpr double kTwoPi = 6.28318530717958647692;
} // namespace

std::vector<double> tidyChordPitches (std::vector<double> pitches)
{
    // Non-finite values go before the sort, because a NaN has no order and would break the
    // comparison std::sort relies on.
    pitches.erase (std::remove_if (pitches.begin(), pitches.end(), [] (double p) { return ! std::isfinite (p); }), pitches.end());
    std::sort (pitches.begin(), pitches.end());
    std::vector<double> out;
    for (double p : pitches)
        if (out.empty() || p - out.back() >= 0.0001)
            out.push_back (p);
    if (out.size() > 8)
        out.resize (8);
    return out;
}

void buildChordFigure (const std::vector<double>& pitches, float yaw, float pitch, double nowMs, ChordFigure& figure)
{
    figure.points.clear();
    figure.maxRadius = 0.001f;
    if (pitches.empty())
        return;
    const double p0 = pitches.front();
    const auto n = pitches.size();
    // A single pitch keeps both ratios at 1, and the quarter-cycle phase makes Z a cosine beside
    // X's sine, so the two trace a circle.
    double rY = 1.0, rZ = 1.0, phaseZ = 0.25;
    if (n == 2)
        rY = std::pow (2.0, (pitches[1] - p0) / 12.0);
    else if (n >= 3)
    {
        // The middle pitch drives Y and the highest drives Z: 60, 64, 67 gives ratios of about
        // 1.26 and 1.50.
        rY = std::pow (2.0, (pitches[n / 2] - p0) / 12.0);
        rZ = std::pow (2.0, (pitches[n - 1] - p0) / 12.0);
        phaseZ = 0.0;
    }
    const double tau = std::fmod (nowMs * 0.006, 1000000.0);
    const double sy = std::sin (yaw), cy = std::cos (yaw), sp = std::sin (pitch), cp = std::cos (pitch);
    figure.points.reserve (ChordFigure::kPoints);
    double maxRadius = 0.001;
    for (int v = 0; v < ChordFigure::kPoints; ++v)
    {
        const double u = 8.0 * v / 1400.0 + tau;
        const double X = std::sin (kTwoPi * u);
        const double Y = std::sin (kTwoPi * rY * u + 0.4);
        const double Z = std::sin (kTwoPi * (u * rZ + phaseZ));
        // Measured before the rotation, which keeps lengths, so the drawn scale does not depend on
        // the viewing angle.
        maxRadius = std::max (maxRadius, std::sqrt (X * X + Y * Y + Z * Z));
        const double x1 = Z * sy + X * cy;
        const double z1 = Z * cy - X * sy;
        const double y2 = Y * cp - z1 * sp;
        const double z2 = z1 * cp + Y * sp;
        figure.points.push_back ({ static_cast<float> (x1), static_cast<float> (y2), static_cast<float> (z2) });
    }
    figure.maxRadius = static_cast<float> (maxRadius);
}

void drawChordFigure (juce::Graphics& g, const ChordFigure& figure, juce::Rectangle<float> area, juce::Colour colour, float s)
{
    const float k = 0.46f * std::min (area.getWidth(), area.getHeight()) / std::max (figure.maxRadius, 0.001f);
    if (6.0f * s > k || figure.points.size() < 2)
        return;
    const float cx = area.getCentreX(), cy = area.getCentreY();
    const auto at = [&] (const ChordPoint& p) { return juce::Point<float> (cx + k * p.x, cy - k * p.y); };
    std::array<juce::Path, 6> bins;
    for (auto& b : bins)
        b.preallocateSpace (3 * static_cast<int> (figure.points.size()) / 2);
    int previous = -1;
    for (size_t i = 1; i < figure.points.size(); ++i)
    {
        const auto& a = figure.points[i - 1];
        const auto& b = figure.points[i];
        // A mean z of -1..1 maps to 0..1. Points can lie beyond that, hence the clamp, and 0.999
        // keeps the bin at 5 or below. A mean of 0.5 gives 0.75 and bin 4.
        const float depth = juce::jlimit (0.0f, 0.999f, ((a.z + b.z) * 0.5f + 1.0f) * 0.5f);
        const int bin = static_cast<int> (depth * 6.0f);
        auto& path = bins[static_cast<size_t> (bin)];
        // A change of bin restarts at the shared point, so the curve stays joined and no line
        // crosses from where this bin's path last stopped.
        if (bin != previous)
            path.startNewSubPath (at (a));
        path.lineTo (at (b));
        previous = bin;
    }
    for (int b = 0; b < 6; ++b)
    {
        const auto& path = bins[static_cast<size_t> (b)];
        if (path.isEmpty())
            continue;
        const float level = (b + 0.5f) / 6.0f;
        g.setColour (colour.withAlpha (level * 0.8f + 0.18f));
        g.strokePath (path, juce::PathStrokeType ((level * 1.6f + 0.6f) * s));
    }
}

juce::String chordIntervalText (const std::vector<double>& pitches)
{
    if (pitches.size() < 2)
        return "Drag to orbit";
    juce::StringArray parts;
    for (size_t i = 1; i < pitches.size() && i <= 3; ++i)
    {
        const double semitones = pitches[i] - pitches.front();
        const auto r = approximateRatio (semitones);
        if (! r.found)
        {
            parts.add (juce::String (semitones, 2) + "st");
            continue;
        }
        juce::String text = juce::String (r.numerator) + ":" + juce::String (r.denominator);
        // A smaller deviation would print as 0.0 at one decimal, so it is left out.
        if (std::abs (r.cents) >= 0.05)
            text << "  " << (r.cents > 0.0 ? "+" : "") << juce::String (r.cents, 1) << "c";
        parts.add (text);
    }
    return parts.joinIntoString ("   ");
}

juce::String spinDivisionName (int division)
{
    static const char* const names[] = { "4 bars", "2 bars", "1 bar", "1/2 bar", "1 beat" };
    return names[std::clamp (division, 0, 4)];
}

juce::String spinValueText (bool synced, int division, float speed)
{
    if (synced)
        return spinDivisionName (division);
    if (speed < 0.00001f)
        return "Off";
    return juce::String (speed / 0.004f, 1) + "x";
}

float spinSliderFraction (bool synced, int division, float speed)
{
    if (synced)
        return (std::clamp (division, 0, 4) + 1) / 5.0f;
    return juce::jlimit (0.0f, 1.0f, speed / 0.02f);
}

void applySpinPosition (float u, bool synced, int& division, float& speed)
{
    u = juce::jlimit (0.0f, 1.0f, u);
    // u = 1 gives 5, which the clamp brings back to the last division.
    if (synced)
        division = std::clamp (static_cast<int> (std::floor (u * 5.0f)), 0, 4);
    else
        speed = (u < 0.03f ? 0.0f : u) * 0.02f;
}

float orbitPitchAfterDrag (float startPitch, float dy)
{
    constexpr float halfPi = 1.57079632679f;
    const float p = juce::jlimit (-halfPi, halfPi, startPitch + dy * 0.008f);
    // dy is added to the pitch at the start of the drag. Feeding the snapped result back in small
    // steps would hold it at the pole, as leaving takes about 7 pixels at 0.008 radians each.
    if (halfPi - p < 0.05236f)
        return halfPi;
    if (p + halfPi < 0.05236f)
        return -halfPi;
    return p;
}

double SyncedSpin::phase (const SpinTransport& t, int division, double now)
{
    double beat = 0.0;
    if (t.playing)
        beat = t.position;
    else if (t.previewPlaying)
        beat = t.previewBeat;
    else
    {
        // Without a running play head the beat advances by elapsed time: 16 ms at 120 bpm adds
        // 0.032. The first call, or a clock that went back, adds nothing.
        const double dt = syncLastMs > 0.0 && now >= syncLastMs ? std::min (250.0, now - syncLastMs) : 0.0;
        beat = syncBeat + dt / 60000.0 * std::max (t.bpm, 20.0);
    }
    syncBeat = beat;
    syncLastMs = now;
    static constexpr double periods[] = { 4.0, 2.0, 1.0, 0.5, 0.25 };
    // The bar length in quarter notes, at least 1: 6/8 gives 3, so division 0 turns once in 12.
    const double bar = std::max (1.0, t.numerator * 4.0 / std::max (1, t.denominator));
    const double period = bar * periods[std::clamp (division, 0, 4)];
    // fmod keeps the sign, so beat -1 in a period of 4 gives -0.25, moved up to 0.75.
    double turn = std::fmod (beat / period, 1.0);
    if (turn < 0.0)
        turn += 1.0;
    return turn * kTwoPi;
}

} // namespace tq
