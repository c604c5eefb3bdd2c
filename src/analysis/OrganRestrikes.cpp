/*
 * Finds where a held tone is struck again by following its partials' phases, and splits notes
 * there. Phase and level of each partial are measured once per frame over the whole tone; each
 * moment is then judged by comparing a span before it with a span after it, and neighbouring
 * moments that pass are merged into one restart. Two entry points feed this from the two note
 * types and hand the moments on to the splitting helpers.
 */
#include "analysis/OrganRestrikes.h"

#include "analysis/ClassicNoteEdits.h"
#include "analysis/NoteBuilderEdits.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace tq
{
namespace
{

constexpr double kPi = 3.14159265358979323846;
// Seconds relative to the moment tested. The 170 ms between the spans is left out of the phase fit
// and searched only for a dip.
constexpr double kBeforeFrom = -0.2, kBeforeTo = -0.04, kAfterFrom = 0.13, kAfterTo = 0.23;
// kFromStart has to exceed the 0.2 s the earlier span reaches back; the 0.1 s to spare keeps the
// first frames' middles clear of the tone's onset.
constexpr double kFromStart = 0.3, kKept = 0.5, kWobble = 0.08, kSwing = 0.45, kDipped = 0.15, kStartBeforeMiddle = 0.03;

double hzOf (double pitch) { return 440.0 * std::pow (2.0, (pitch - 69.0) / 12.0); }

} // namespace

PartialPhases::PartialPhases (const float* input, std::int64_t count, double rate, double hzIn, double fromIn, double to)
    : hz (hzIn), from (fromIn)
{
    // Leaving the tables empty makes each later reading invalid, so bad input ends in no restarts.
    if (input == nullptr || count <= 0 || ! (rate > 0.0) || ! (hz > 0.0) || ! (to > from))
        return;
    // Eight periods outgrow 30 ms below about 267 Hz: 100 Hz takes 80 ms.
    const auto size = static_cast<std::int64_t> (std::lround (std::max (8.0 / hz, 0.03) * rate));
    std::vector<double> window (static_cast<size_t> (size));
    for (std::int64_t i = 0; i < size; ++i)
        window[static_cast<size_t> (i)] = 0.5 - 0.5 * std::cos (2.0 * kPi * static_cast<double> (i) / static_cast<double> (size));
    const int frames = static_cast<int> ((to - from) / hop) + 1;
    // High tones get fewer partials: 3000 Hz at a rate of 48000 gets seven, as the eighth would
    // pass 21600 Hz. From 0.15 of the rate upward fewer than three remain and no moment can be
    // valid.
    for (int h = 1; h <= 10 && h * hz < 0.45 * rate; ++h)
    {
        std::vector<double> ph (static_cast<size_t> (frames)), lv (static_cast<size_t> (frames));
        const double w = 2.0 * kPi * h * hz / rate;
        for (int k = 0; k < frames; ++k)
        {
            const auto first = static_cast<std::int64_t> (std::lround ((from + k * hop) * rate)) - size / 2;
            // The rotation starts from the frame's absolute position, so phases of different
            // frames share one reference. A partial exactly at h * hz reads the same phase in each
            // frame, and one 1 Hz sharp climbs 0.031 rad per frame, a straight line. The loop
            // turns it on even for positions outside the input.
            std::complex<double> sum = 0.0, turn = std::polar (1.0, -w * static_cast<double> (first)), step = std::polar (1.0, -w);
            for (std::int64_t i = 0; i < size; ++i, turn *= step)
                if (first + i >= 0 && first + i < count)
                    sum += window[static_cast<size_t> (i)] * static_cast<double> (input[first + i]) * turn;
            ph[static_cast<size_t> (k)] = std::arg (sum);
            lv[static_cast<size_t> (k)] = std::abs (sum);
        }
        phase.push_back (std::move (ph));
        level.push_back (std::move (lv));
    }
}

PhaseCourse PartialPhases::across (double t) const
{
    PhaseCourse out;
    if (phase.empty())
        return out;
    const int frames = static_cast<int> (phase.front().size());
    // The 1e-9 keeps a time that falls on a frame from being rounded up to the next by
    // floating-point error.
    const auto frameOf = [&] (double s) { return static_cast<int> (std::ceil ((s - from) / hop - 1e-9)); };
    const int b0 = frameOf (t + kBeforeFrom), b1 = frameOf (t + kBeforeTo), a0 = frameOf (t + kAfterFrom), a1 = frameOf (t + kAfterTo);
    // Both spans must lie wholly within the measured frames, or the defaults go back with valid
    // false.
    if (b0 < 0 || a1 >= frames || b1 - b0 < 4 || a1 - a0 < 4)
        return out;
    std::vector<double> weight;
    for (const auto& lv : level)
    {
        double m = 0.0;
        for (int k = b0; k <= a1; ++k)
            if (k <= b1 || k >= a0)
                m += lv[static_cast<size_t> (k)];
        weight.push_back (m);
    }
    const double strongest = *std::max_element (weight.begin(), weight.end());
    double sum = 0.0, kept = 0.0, wobble = 0.0, swing = 0.0, dipped = 0.0;
    int strong = 0;
    for (size_t h = 0; h < phase.size(); ++h)
    {
        if (! (strongest > 0.0) || weight[h] < 0.03 * strongest)
            continue;
        // each side unwrapped on its own, then one line's slope for both
        std::vector<double> u, x;
        std::vector<bool> after;
        for (int k = b0; k <= a1; ++k)
        {
            if (k > b1 && k < a0)
                continue;
            double p = phase[h][static_cast<size_t> (k)];
            // Moves the phase by whole turns to lie nearest its predecessor. The first frame after
            // the gap is left alone, since the turns passed in the gap are unknown; whole turns
            // drop out again in the cosine of the jump.
            if (! u.empty() && k != a0)
                p += 2.0 * kPi * std::round ((u.back() - p) / (2.0 * kPi));
            u.push_back (p);
            x.push_back (k * hop);
            after.push_back (k >= a0);
        }
        double mx[2] = { 0, 0 }, mu[2] = { 0, 0 }, n[2] = { 0, 0 };
        for (size_t k = 0; k < u.size(); ++k)
        {
            mx[after[k]] += x[k];
            mu[after[k]] += u[k];
            ++n[after[k]];
        }
        for (int s = 0; s < 2; ++s)
        {
            mx[s] /= n[s];
            mu[s] /= n[s];
        }
        // Each side is centred on its own mean, so a step between them doesn't tilt the common
        // slope.
        double num = 0.0, den = 0.0;
        for (size_t k = 0; k < u.size(); ++k)
        {
            num += (x[k] - mx[after[k]]) * (u[k] - mu[after[k]]);
            den += (x[k] - mx[after[k]]) * (x[k] - mx[after[k]]);
        }
        const double slope = den > 0.0 ? num / den : 0.0;
        // The difference of the two lines' heights at the same time. A jump of 0.2 rad has a
        // cosine of 0.98, course kept; one of 3.1 has nearly -1, course broken.
        const double jump = (mu[1] - slope * mx[1]) - (mu[0] - slope * mx[0]);
        double stray = 0.0;
        for (size_t k = 0; k < u.size(); ++k)
        {
            const double e = u[k] - mu[after[k]] - slope * (x[k] - mx[after[k]]);
            stray += e * e;
        }
        // each side's levels in dB against a line of their own
        double sw = 0.0;
        int swn = 0;
        for (const auto& [lo, hi] : { std::pair { b0, b1 }, std::pair { a0, a1 } })
        {
            double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0, m = 0.0;
            std::vector<double> db;
            // The floor keeps the logarithm finite for a silent frame.
            for (int k = lo; k <= hi; ++k)
                db.push_back (20.0 * std::log10 (std::max (level[h][static_cast<size_t> (k)], 1e-9)));
            for (size_t k = 0; k < db.size(); ++k)
            {
                sx += k;
                sy += db[k];
                sxx += static_cast<double> (k) * k;
                sxy += k * db[k];
                ++m;
            }
            // A line per side takes out a steady decay or swell, so only the unsteadiness around
            // it counts as swing.
            const double b = (m * sxy - sx * sy) / std::max (m * sxx - sx * sx, 1e-9), a = (sy - b * sx) / m;
            for (size_t k = 0; k < db.size(); ++k)
            {
                sw += (db[k] - a - b * k) * (db[k] - a - b * k);
                ++swn;
            }
        }
        swing += weight[h] * std::sqrt (sw / std::max (swn, 1));
        // (sunk to under half its level on either side, 6 dB, somewhere between them)
        {
            double before = 0.0, after = 0.0, low = 1e9;
            for (int k = b0; k <= b1; ++k)
                before += level[h][static_cast<size_t> (k)] / (b1 - b0 + 1);
            for (int k = a0; k <= a1; ++k)
                after += level[h][static_cast<size_t> (k)] / (a1 - a0 + 1);
            for (int k = b1 + 1; k < a0; ++k)
                low = std::min (low, level[h][static_cast<size_t> (k)]);
            // With means of 1.0 before and 0.8 after, the level has to fall below 0.4 in the gap.
            if (low < 0.5 * std::min (before, after))
                dipped += weight[h];
        }
        kept += weight[h] * std::cos (jump);
        wobble += weight[h] * std::sqrt (stray / static_cast<double> (u.size()));
        sum += weight[h];
        ++strong;
    }
    // Too few partials give no verdict. Past this point the sum is above zero, so the divisions
    // hold.
    if (strong < 3)
        return out;
    out.valid = true;
    out.kept = kept / sum;
    out.wobble = wobble / sum;
    out.swing = swing / sum;
    out.dipped = dipped / sum;
    return out;
}

std::vector<double> phaseRestarts (const float* input, std::int64_t count, double rate, double hz, double begins, double ends)
{
    std::vector<double> out;
    if (input == nullptr || count <= 0 || ! (rate > 0.0))
        return out;
    // (read only where the input lies)
    const double first = std::max (begins, 0.0) + kFromStart, last = std::min (ends, static_cast<double> (count) / rate) - kAfterTo;
    if (! (last > first))
        return out;
    const PartialPhases phases (input, count, rate, hz, first + kBeforeFrom, last + kAfterTo);
    double runFrom = -1.0, runTo = -1.0;
    // Ends the current run, if there is one, and records its start: a run from 1.50 to 1.56 s
    // gives 1.50 s. A start less than 0.1 s after the last recorded one is dropped, and calling
    // this with no run open does nothing.
    const auto close = [&] {
        if (runFrom >= 0.0)
        {
            const double t = std::max (0.5 * (runFrom + runTo) - kStartBeforeMiddle, begins + 0.1);
            if (out.empty() || t - out.back() >= 0.1)
                out.push_back (t);
        }
        runFrom = -1.0;
    };
    for (double t = first; t <= last + 1e-9; t += PartialPhases::hop)
    {
        const auto c = phases.across (t);
        // One failing moment is enough to end a run.
        if (c.valid && c.kept < kKept && c.wobble < kWobble && c.swing < kSwing && c.dipped >= kDipped)
        {
            if (runFrom < 0.0)
                runFrom = t;
            runTo = t;
        }
        else
            close();
    }
    // Records a run that still holds at the last moment tested.
    close();
    return out;
}

void splitAtPhaseRestarts (std::vector<ExtractedNote>& notes, const float* input, std::int64_t count, double rate, double startBeat,
                           double tempo)
{
    if (notes.empty() || input == nullptr || count <= 0 || ! (rate > 0.0) || ! (tempo > 0.0))
        return;
    splitNotesWhereTheyKeepTheirKey (notes, startBeat, tempo, [&] (const ExtractedNote& n, double from, double to) {
        // The cents matter: a partial's phase slope grows with its distance from the frequency
        // assumed, so the tone's own tuning is used.
        return phaseRestarts (input, count, rate, hzOf (n.pitch + n.centsOffset / 100.0), from, to);
    });
    // Puts the pieces back in order of start; stable, so notes on the same beat keep their
    // relative order.
    std::stable_sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.startBeat < b.startBeat; });
}

// Works from the pitch alone, with no cents added, and leaves the order of the notes as the split
// gives it.
void splitAtPhaseRestarts (std::vector<SketchNote>& notes, const ClassicExtractRequest& q)
{
    if (notes.empty() || q.input == nullptr || q.inputCount <= 0 || ! (q.inputRate > 0.0) || ! (q.tempo > 0.0))
        return;
    splitNotesAtMoments (notes, q, [&] (const SketchNote& n, double from, double to) {
        return phaseRestarts (q.input, q.inputCount, q.inputRate, hzOf (n.pitch), from, to);
    });
}

} // namespace tq
