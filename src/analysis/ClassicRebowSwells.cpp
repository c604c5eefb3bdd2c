/*
 * Finds where a held tone is stroked again slowly: its level sinks out of a peak into a trough,
 * comes most of the way back, and its partials sink with it. `SwellReader` judges one trough at a
 * time on the smoothed block levels, and turns to the spectra of `PartialLevels` only when the
 * levels already fit. One entry point scans a stretch of blocks and returns the blocks where
 * strokes start. The other takes pairs of touching notes on one key and moves their boundary back
 * to the start of the fall, but only in a sound whose key changes mostly sag in the same way.
 */
#include "analysis/ClassicRebowSwells.h"
#include "analysis/ExtractMath.h"

#include "analysis/ClassicNoteEdits.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace tq
{
namespace
{

constexpr int kPartials = 10;
constexpr double kPi = 3.14159265358979323846;

// The levels (dB) of the first partials of a tone of `hz` in a window centred on `centre`.
class PartialLevels
{
public:
    PartialLevels (const float* x, std::int64_t n, double r) : input (x), count (n), rate (r)
    {
        // The order is held at 6 or more, so even at a very low rate the window has 64 points.
        const int order = std::max (fftOrderFor (static_cast<int> (0.046 * rate)), 6);
        size = 1 << order;
        fft = std::make_unique<juce::dsp::FFT> (order);
        window.resize (static_cast<size_t> (size));
        for (int i = 0; i < size; ++i)
            window[static_cast<size_t> (i)] = static_cast<float> (0.5 - 0.5 * std::cos (2.0 * kPi * i / size));
        // The frequency-only transform works in place and needs room for twice its size.
        buffer.resize (static_cast<size_t> (2 * size));
    }

    std::array<double, kPartials> at (std::int64_t centre, double hz)
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        const std::int64_t start = centre - size / 2;
        for (int i = 0; i < size; ++i)
        {
            const std::int64_t s = start + i;
            // Samples outside the input count as silence, so a window may hang over either end.
            buffer[static_cast<size_t> (i)] = s >= 0 && s < count ? input[s] * window[static_cast<size_t> (i)] : 0.0f;
        }
        fft->performFrequencyOnlyForwardTransform (buffer.data());
        std::array<double, kPartials> out {};
        for (int h = 1; h <= kPartials; ++h)
        {
            // The loudest bin within about 3% of the partial is taken, which allows for a tone
            // slightly off its key: at 440 Hz, 44.1 kHz and 2048 points, bin 20.4 is searched as
            // bins 19 to 22. A partial close to half the rate or over it is not searched and stays
            // at -180 dB.
            const double bin = h * hz * size / rate;
            double m = 0.0;
            if (bin < size / 2 - 2)
                for (int j = std::max (1, static_cast<int> (bin * 0.97)); j <= static_cast<int> (bin * 1.03) + 1; ++j)
                    m = std::max (m, static_cast<double> (buffer[static_cast<size_t> (j)]));
            out[static_cast<size_t> (h - 1)] = 20.0 * std::log10 (m + 1e-9);
        }
        return out;
    }

private:
    const float* input;
    std::int64_t count;
    double rate;
    int size = 0;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window, buffer;
};

// The input's smoothed short-block levels and its partials, read where a stroke may lie.
class SwellReader
{
public:
    SwellReader (const std::vector<double>& levels, double s, const float* x, std::int64_t n, double r)
        : db (levels), seconds (s), input (x), count (n), rate (r)
    {
    }

    int blocks (double s) const { return static_cast<int> (std::lround (s / seconds)); }
    int size() const { return static_cast<int> (db.size()); }
    // block j's level, smoothed over it and its neighbours
    double level (int j) const
    {
        // Both ends are clamped, so a block index past either end reads the outermost levels. The
        // levels must not be empty.
        const int a = std::clamp (j - 1, 0, size() - 1), b = std::clamp (j + 1, 0, size() - 1);
        double sum = 0.0;
        for (int k = a; k <= b; ++k)
            sum += db[static_cast<size_t> (k)];
        return sum / (b - a + 1);
    }

    // The start of a slow stroke whose trough is block t, the level read from block `earliest`
    // (past the note's own attack) to block `last`: -1 where it is none.
    int strokeStart (int t, int earliest, int last, double hz)
    {
        if (t - blocks (0.03) < earliest)
            return -1;
        // The peak is the loudest block from 200 to 30 ms before the trough, never earlier than
        // `earliest`.
        int peak = t - blocks (0.03);
        for (int j = std::max (t - blocks (0.2), earliest); j <= t - blocks (0.03); ++j)
            if (level (j) > level (peak))
                peak = j;
        const double top = level (peak), depth = top - level (t);
        if (depth < 6.0)
            return -1;
        double back = -1e9;
        for (int j = t; j <= t + blocks (0.15); ++j)
            back = std::max (back, level (j));
        // The level must come back to between 4 and 2 dB under the peak within 150 ms. With a peak
        // at -20 dB and a trough at -28, a return to -23 passes, while -25 or -21 does not.
        if (back < top - 4.0 || back > top - 2.0)
            return -1;
        // (a tone that dipped as deep on its own past its attack swings)
        double reached = -1e9, swing = 0.0;
        // `swing` is the deepest fall from a running maximum, so a slow sinking counts as well as
        // a quick dip.
        for (int j = earliest; j < peak; ++j)
        {
            reached = std::max (reached, level (j));
            swing = std::max (swing, reached - level (j));
        }
        // (or dips as deep again after it, before `last`: a tremolo)
        double high = -1e9, low = 1e9;
        for (int j = t + blocks (0.05); j <= std::min (t + blocks (0.35), last); ++j)
        {
            const double v = level (j);
            if (v > high && low >= high)
                high = low = v;
            low = std::min (low, v);
            // A fall counts once the level has climbed half of it back: from -22 down to -30 dB, a
            // block at -26 records 8 dB and the tracking starts over. A plain decay that never
            // climbs back is left out.
            if (high > low && v >= low + 0.5 * (high - low))
            {
                swing = std::max (swing, high - low);
                high = low = v;
            }
        }
        // A stroke 8 dB deep is refused when the tone swings 5 dB or more elsewhere. The partials
        // come last because they cost many transforms.
        if (swing >= depth - 3.0 || ! partialsSankTogether (t, hz))
            return -1;
        // The stroke starts at the first block 3 dB or more under the peak. As the trough lies at
        // least 6 dB under it, the walk ends there at the latest.
        int start = peak;
        while (start < t && level (start) > top - 3.0)
            ++start;
        // The small allowance keeps a fall of exactly 80 ms from being lost to rounding.
        if ((t - start) * seconds < 0.08 - 1e-9)
            return -1;  // (a quick dip: a key let go and played again at once)
        return start;
    }

private:
    // Three in five or more of the strong partials sank 3 dB or more at block t.
    bool partialsSankTogether (int t, double hz)
    {
        if (input == nullptr || count <= 0 || ! (rate > 0.0) || ! (hz > 0.0))
            return false;
        // Built at the first trough that needs it and kept for the later ones.
        if (partials == nullptr)
            partials = std::make_unique<PartialLevels> (input, count, rate);
        const auto centreOf = [&] (int j) { return static_cast<std::int64_t> (std::llround ((j + 0.5) * seconds * rate)); };
        std::array<double, kPartials> before, after;
        before.fill (-1e9);
        after.fill (-1e9);
        const int step = std::max (1, blocks (0.01));
        const auto highest = [&] (int from, int to, std::array<double, kPartials>& out) {
            for (int j = from; j <= to; j += step)
            {
                const auto l = partials->at (centreOf (j), hz);
                for (size_t h = 0; h < out.size(); ++h)
                    out[h] = std::max (out[h], l[h]);
            }
        };
        // Each partial's highest level is taken on either side of the trough, so partials that
        // peak at different moments are still compared fairly.
        highest (t - blocks (0.2), t - blocks (0.03), before);
        highest (t + step, t + blocks (0.15), after);
        const auto atTrough = partials->at (centreOf (t), hz);
        const double strongest = *std::max_element (before.begin(), before.end());
        int strong = 0, sank = 0;
        for (size_t h = 0; h < before.size(); ++h)
        {
            if (before[h] < strongest - 30.0)
                continue;
            ++strong;
            // Measured from the lower side, so a partial that merely decays does not count: -30 dB
            // before, -36 after and -38 in the trough gives only 2 dB.
            sank += std::min (before[h], after[h]) - atTrough[h] >= 3.0 ? 1 : 0;
        }
        // At least three partials must be strong; of three, two must have sunk, and of five,
        // three.
        return strong >= 3 && 5 * sank >= 3 * strong;
    }

    // Held by reference, like the input by pointer: both must outlive the reader.
    const std::vector<double>& db;
    double seconds;
    const float* input;
    std::int64_t count;
    double rate;
    std::unique_ptr<PartialLevels> partials;
};

// Whether half or more of the notes that follow a note on another key at once (two or more)
// sag as they speak: from the loudest of the 50 ms either side of their start the level sinks
// 5 dB or more within 30 to 250 ms after it and climbs 4 dB or more out of that within 150 ms
// (a bowed string's slow stroke under the release of the note before).
bool attacksSag (const SwellReader& r, const std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q)
{
    const double bps = q.tempo / 60.0;
    const auto blockAt = [&] (double beat) { return static_cast<int> (std::floor ((beat - q.inputStartBeat) / bps / in.seconds)); };
    int changes = 0, sagging = 0;
    for (size_t i = 1; i < notes.size(); ++i)
    {
        const auto &n = notes[i], &p = notes[i - 1];
        const int at = blockAt (n.start);
        // The 400 ms of room covers the latest trough, at 250 ms, and the 150 ms read after it.
        if (p.pitch == n.pitch || std::abs (blockAt (p.start + p.length) - at) > r.blocks (0.03) || at + r.blocks (0.4) >= r.size())
            continue;
        ++changes;
        double top = -1e9;
        for (int j = at - r.blocks (0.05); j <= at + r.blocks (0.05); ++j)
            top = std::max (top, r.level (j));
        int trough = at + r.blocks (0.03);
        for (int j = trough; j <= at + r.blocks (0.25); ++j)
            if (r.level (j) < r.level (trough))
                trough = j;
        double back = -1e9;
        for (int j = trough; j <= trough + r.blocks (0.15); ++j)
            back = std::max (back, r.level (j));
        sagging += top - r.level (trough) >= 5.0 && back >= r.level (trough) + 4.0 ? 1 : 0;
    }
    return changes >= 2 && 2 * sagging >= changes;
}

} // namespace

std::vector<int> swelledRebowStarts (const std::vector<double>& db, double seconds, const float* input, std::int64_t count, double rate,
                                     double hz, int from, int to, bool readOn)
{
    std::vector<int> out;
    if (input == nullptr || count <= 0 || ! (rate > 0.0) || ! (seconds > 0.0) || ! (hz > 0.0) || db.empty())
        return out;
    SwellReader r (db, seconds, input, count, rate);
    from = std::max (from, 0);
    to = std::min (to, r.size());
    // With `readOn`, troughs up to 350 ms past `to` are looked at too, though a stroke must still
    // start before `to`.
    const int readTo = readOn ? std::min (to + r.blocks (0.35), r.size()) : to;
    const int attack = from + r.blocks (0.15), near = r.blocks (0.04);
    for (int t = attack + r.blocks (0.03); t < readTo - r.blocks (0.15); ++t)
    {
        bool lowest = true;
        // Strictly lower than the 40 ms before but only as low as the 40 ms after, so a flat
        // trough is taken once, at its first block.
        for (int j = t - near; j <= t + near && lowest; ++j)
            lowest = r.level (j) >= r.level (t) && (j >= t || r.level (j) > r.level (t));
        if (! lowest)
            continue;
        const int start = r.strokeStart (t, attack, readTo - 1, hz);
        // Starts within 150 ms of the last one kept are dropped, so two dips in one stroke give
        // one start and the list stays ascending.
        if (start >= 0 && start < to && (out.empty() || start - out.back() > r.blocks (0.15)))
            out.push_back (start);
    }
    return out;
}

void startSwelledStrokesAtTheirFalls (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q)
{
    if (in.db.empty() || q.input == nullptr || ! (q.tempo > 0.0) || notes.size() < 2)
        return;
    const double bps = q.tempo / 60.0;
    const auto secondsAt = [&] (double beat) { return (beat - q.inputStartBeat) / bps; };
    SwellReader r (in.db, in.seconds, q.input, q.inputCount, q.inputRate);
    if (! attacksSag (r, notes, in, q))
        return;
    const auto blockAt = [&] (double t) { return std::clamp (static_cast<int> (std::floor (t / in.seconds)), 0, r.size() - 1); };
    for (size_t i = 1; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        auto& p = notes[i - 1];
        const double t = secondsAt (n.start), end = secondsAt (n.start + n.length), pStart = secondsAt (p.start);
        if (p.pitch != n.pitch || std::abs (secondsAt (p.start + p.length) - t) > 0.03 || end - t < 0.1)
            continue;
        // The trough is looked for around the boundary, as the second note may have been read
        // anywhere from the fall to the climb out of it.
        int trough = blockAt (t - 0.05);
        for (int k = trough; k <= blockAt (std::min (t + 0.15, end - 0.06)); ++k)
            if (r.level (k) < r.level (trough))
                trough = k;
        const int start = r.strokeStart (trough, blockAt (pStart + 0.2), blockAt (end - 0.06), 440.0 * std::pow (2.0, (n.pitch - 69.0) / 12.0));
        if (start < 0)
            continue;
        const double at = start * in.seconds;
        // A move under 30 ms is not made. As the note before ends no more than 30 ms ahead of `t`,
        // its new end never lies past its old one, as `endNoteAt` needs: with the boundary at 1.00
        // s and a fall from 0.92, both notes meet at 0.92.
        if (at > t - 0.03 || at < pStart + 0.1)
            continue;
        startNoteAt (n, q.inputStartBeat + at * bps);
        endNoteAt (p, q.inputStartBeat + at * bps - p.start);
    }
}

} // namespace tq
