#include "analysis/KeyChangeStarts.h"

#include "analysis/ClassicNoteEdits.h"
#include "analysis/ExtractMath.h"
#include "analysis/RestrikeLevels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace tq
{

namespace
{

// The input's stretch under the window centred on `centre` (silence outside the input), weighted.
void windowedAt (const float* x, std::int64_t n, std::int64_t centre, const std::vector<double>& hann, std::vector<double>& out)
{
    out.assign (hann.size(), 0.0);
    const std::int64_t from = centre - static_cast<std::int64_t> (hann.size() / 2);
    for (size_t i = 0; i < hann.size(); ++i)
    {
        const std::int64_t k = from + static_cast<std::int64_t> (i);
        if (k >= 0 && k < n)
            out[i] = x[k] * hann[i];
    }
}

// `hannOf (window)`, made once a thread for the last size asked (the levels are read every few
// milliseconds over every note).
const std::vector<double>& hannFor (int window)
{
    thread_local std::vector<double> hann;
    if (hann.size() != static_cast<size_t> (std::max (window, 0)))
        hann = hannOf (window);
    return hann;
}

// The partials 1 to 4 of `pitch` off every partial 1 to `otherPartials` of `other` (a quarter
// tone, and `apartHz`) under 45 % of the rate: their frequencies into `read`, their count.
int partialsOff (double rate, double pitch, double other, int otherPartials, double apartHz, double* read)
{
    const auto hzOf = [] (double key) { return 440.0 * std::pow (2.0, (key - 69.0) / 12.0); };
    const auto semitonesOf = [] (int h) { return 12.0 * std::log2 (static_cast<double> (h)); };
    // (the other key's partials' frequencies made once for the four; needed only with `apartHz`)
    constexpr int kKept = 64;
    double otherHz[kKept];
    const int kept = apartHz > 0.0 ? std::clamp (otherPartials, 0, kKept) : 0;
    for (int g = 1; g <= kept; ++g)
        otherHz[g - 1] = hzOf (other + semitonesOf (g));
    int partials = 0;
    for (int h = 1; h <= 4; ++h)
    {
        const double key = pitch + semitonesOf (h);
        bool shared = false;
        const double hz = hzOf (key);
        for (int g = 1; g <= otherPartials && ! shared; ++g)
            shared = std::abs (key - other - semitonesOf (g)) < 0.5
                     || (apartHz > 0.0 && std::abs (hz - (g <= kept ? otherHz[g - 1] : hzOf (other + semitonesOf (g)))) < apartHz);
        if (shared || hz >= 0.45 * rate)
            continue;
        read[partials++] = hz;
    }
    return partials;
}

// The level in dB of `partials` partials' powers.
double levelOfPowers (const double* powers, int partials)
{
    double power = 0.0;
    for (int k = 0; k < partials; ++k)
        power += powers[k];
    return partials > 0 && power > 1e-24 ? 10.0 * std::log10 (power / partials) : -120.0;
}

// The level in dB of the partials 1 to 4 of `pitch` off every partial 1 to `otherPartials` of
// `other` (a quarter tone, and `apartHz`) in a windowed stretch.
double partialsDb (const std::vector<double>& v, double rate, double pitch, double other, int otherPartials = 4, double apartHz = 0.0)
{
    double read[4] {}, powers[4] {};
    const int partials = partialsOff (rate, pitch, other, otherPartials, apartHz, read);
    // (the partials read side by side in one pass)
    powersAtHz (v, rate, read, partials, powers);
    return levelOfPowers (powers, partials);
}

// `partialsDb` of `pitch` against `other` and of `other` against `pitch`, read in one pass.
std::pair<double, double> bothPartialsDb (const std::vector<double>& v, double rate, double pitch, double other, int otherPartials,
                                          int pitchPartials, double apartHz)
{
    double read[8] {}, powers[8] {};
    const int mine = partialsOff (rate, pitch, other, otherPartials, apartHz, read);
    const int theirs = partialsOff (rate, other, pitch, pitchPartials, apartHz, read + mine);
    powersAtHz (v, rate, read, mine + theirs, powers);
    return { levelOfPowers (powers, mine), levelOfPowers (powers + mine, theirs) };
}


// The note begun later at `start` (beats, inside it), its curve cut where it lies.
void startNoteLater (SketchNote& n, double start)
{
    const double cut = start - n.start, length = n.length - cut;
    std::vector<SketchPoint> kept;
    for (size_t k = 0; k < n.points.size(); ++k)
    {
        auto pt = n.points[k];
        const double x = (pt.x * n.length - cut) / length;
        if (x < 0.0)
            continue;
        if (kept.empty() && k > 0 && x > 0.0)
        {
            const auto& a = n.points[k - 1];
            const double ax = (a.x * n.length - cut) / length;
            SketchPoint lead;
            lead.y = a.y + (pt.y - a.y) * (0.0 - ax) / std::max (1e-12, x - ax);
            kept.push_back (lead);
        }
        pt.x = x;
        pt.inDx *= n.length / length;
        pt.outDx *= n.length / length;
        kept.push_back (pt);
    }
    n.points = std::move (kept);
    n.start = start;
    n.length = length;
}


} // namespace

double keyLevelDb (const float* x, std::int64_t n, double rate, std::int64_t centre, int window, double pitch, double other,
                   int otherPartials)
{
    std::vector<double> v;
    windowedAt (x, n, centre, hannFor (window), v);
    return partialsDb (v, rate, pitch, other, otherPartials);
}

double resolvedKeyLevelDb (const float* x, std::int64_t n, double rate, std::int64_t centre, int window, double pitch, double other,
                           int otherPartials)
{
    std::vector<double> v;
    windowedAt (x, n, centre, hannFor (window), v);
    return partialsDb (v, rate, pitch, other, otherPartials, 2.0 * rate / window);
}

std::pair<double, double> keyLevelsDb (const float* x, std::int64_t n, double rate, std::int64_t centre, int window, double pitch,
                                       double other, int otherPartials, int pitchPartials)
{
    std::vector<double> v;
    windowedAt (x, n, centre, hannFor (window), v);
    return bothPartialsDb (v, rate, pitch, other, otherPartials, pitchPartials, 0.0);
}

std::pair<double, double> resolvedKeyLevelsDb (const float* x, std::int64_t n, double rate, std::int64_t centre, int window, double pitch,
                                               double other, int otherPartials, int pitchPartials)
{
    std::vector<double> v;
    windowedAt (x, n, centre, hannFor (window), v);
    return bothPartialsDb (v, rate, pitch, other, otherPartials, pitchPartials, 2.0 * rate / window);
}

double semitoneKeyLevelDb (const float* x, std::int64_t n, double rate, std::int64_t centre, const std::vector<double>& hann, double pitch,
                           double other)
{
    std::vector<double> v (hann.size(), 0.0);
    const std::int64_t from = centre - static_cast<std::int64_t> (hann.size() / 2);
    for (size_t i = 0; i < hann.size(); ++i)
        if (const std::int64_t k = from + static_cast<std::int64_t> (i); k >= 0 && k < n)
            v[i] = x[k] * hann[i];
    const auto hzOf = [] (double key) { return 440.0 * std::pow (2.0, (key - 69.0) / 12.0); };
    const double apart = 2.5 * rate / static_cast<double> (hann.size());
    double power = 0.0;
    int partials = 0;
    for (int h = 1; h <= 6; ++h)
    {
        const double hz = h * hzOf (pitch);
        bool leaks = false;
        for (int g = 1; g <= 8; ++g)
            leaks = leaks || std::abs (hz - g * hzOf (other)) < apart;
        if (leaks || hz >= 0.45 * rate)
            continue;
        power += powerAtHz (v, rate, hz);
        ++partials;
    }
    return partials > 0 && power > 1e-24 ? 10.0 * std::log10 (power / partials) : -120.0;
}

void startNotesAtKeyChanges (std::vector<SketchNote>& notes, const ClassicExtractRequest& q)
{
    if (q.input == nullptr || q.inputCount <= 0 || ! (q.inputRate > 0.0) || ! (q.tempo > 0.0) || notes.size() < 2)
        return;
    constexpr double kReach = 0.25;  // the latest a long window places a start
    const double bps = q.tempo / 60.0;
    const auto secondsAt = [&] (double beat) { return (beat - q.inputStartBeat) / bps; };
    const auto beatAt = [&] (double seconds) { return q.inputStartBeat + seconds * bps; };
    // a window of about 46 ms, read every eighth of it
    const int window = powerOfTwoBlock (0.064, q.inputRate, 256);
    const double hop = window / 8 / q.inputRate;
    const auto hann = hannOf (window);
    std::vector<double> stretch;
    std::vector<std::tuple<std::int64_t, int, std::pair<double, double>>> read;
    std::vector<char> gone (notes.size(), 0);
    const auto previous = [&] (size_t i) {
        for (size_t j = i; j-- > 0;)
            if (! gone[j])
                return static_cast<int> (j);
        return -1;
    };
    for (size_t i = 1; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        const int pi = previous (i);
        if (pi < 0)
            continue;
        auto& p = notes[static_cast<size_t> (pi)];
        const double t = secondsAt (n.start), pStart = secondsAt (p.start), pEnd = secondsAt (p.start + p.length);
        if (p.pitch == n.pitch || pEnd < t - kReach)
            continue;
        // the note's key and the other key, in dB
        // (the passes below read the same points again: each is measured once a note)
        read.clear();
        const auto levelsAt = [&] (double at, int key) {
            const auto centre = static_cast<std::int64_t> (std::llround (at * q.inputRate));
            for (const auto& [c, k, levels] : read)
                if (c == centre && k == key)
                    return levels;
            windowedAt (q.input, q.inputCount, centre, hann, stretch);
            const auto levels = bothPartialsDb (stretch, q.inputRate, n.pitch, key, 4, 4, 0.0);
            read.emplace_back (centre, key, levels);
            return levels;
        };
        // back from its start while its key leads the other (by 3 dB somewhere on the way), to where the other key leads or its key lies 30 dB or more under its level at
        // its start (its rise out of a dip or a gap); the other key led by 6 dB in the 60 ms
        // before. None (NaN) otherwise.
        const auto crossingFrom = [&] (int key) {
            constexpr double none = std::numeric_limits<double>::quiet_NaN();
            const auto [reference, then] = levelsAt (t + hop, key);
            double at = t + hop, d = reference - then, before = d, most = d;
            bool found = false, fromDip = false;
            while (d >= 0.0 && at > t - kReach && ! found)
            {
                const auto [mine, other] = levelsAt (at - hop, key);
                fromDip = mine < reference - 30.0;
                before = mine - other;
                found = fromDip || before < 0.0;
                if (! found)
                {
                    at -= hop;
                    d = before;
                    most = std::max (most, d);
                }
            }
            if (! found || most < 3.0)
                return none;
            bool led = false;
            for (double u = at - hop; u >= at - 0.06 && ! led; u -= hop)
            {
                const auto [mine, other] = levelsAt (u, key);
                led = other - mine >= 6.0;
            }
            const double crossing = fromDip ? at - hop / 2 : at - hop * d / (d - before);
            return led && crossing <= t - 0.01 ? crossing : none;
        };
        // a short note begun in the strike may be its smear on a key that sounds nowhere else:
        // then the key that sounded before it is the other
        int otherKey = p.pitch;
        double crossing = crossingFrom (otherKey);
        bool smearOfStrike = false;
        if (std::isnan (crossing) && p.length / bps <= 0.12)
        {
            const int ppi = previous (static_cast<size_t> (pi));
            if (ppi >= 0)
            {
                const auto& pp = notes[static_cast<size_t> (ppi)];
                if (pp.pitch != n.pitch && pp.pitch != p.pitch && secondsAt (pp.start + pp.length) >= t - kReach)
                {
                    crossing = crossingFrom (pp.pitch);
                    smearOfStrike = ! std::isnan (crossing);
                    otherKey = pp.pitch;
                }
            }
        }
        // the other key may still outsound its key at its start: a lead of 3 dB in its first
        // 100 ms shows its key sounded. An octave up (every partial of its key one of the other
        // key's, when the other outsounds it at its start) it is `ahead`, and begins where the
        // other key fell (below); on another key it is `late`, and begins where its key rose
        bool ahead = false, late = false;
        if (std::isnan (crossing))
        {
            const bool octave = n.pitch - p.pitch == 12;
            if (! octave || levelsAt (t, p.pitch).first < levelsAt (t, p.pitch).second)
            {
                const double until = std::min (t + 0.1, secondsAt (n.start + n.length) - 0.06);
                for (double u = t + hop; u <= until && std::isnan (crossing); u += hop)
                {
                    const auto [m, o] = levelsAt (u, p.pitch);
                    crossing = m - o >= 3.0 ? u : crossing;
                }
                ahead = octave && ! std::isnan (crossing);
                late = ! octave && ! std::isnan (crossing);
            }
            otherKey = p.pitch;
            smearOfStrike = false;
        }
        if (! std::isnan (crossing))
        {
            // or, when earlier, where its key rose to within 6 dB of its level at its start (or
            // at the crossing, when lower; where it leads, when read while its key still rises
            // under the other) from 15 dB or more under it, the other key leading it there
            const double reference = late ? levelsAt (crossing, otherKey).first
                                          : std::min (levelsAt (t + hop, otherKey).first, levelsAt (crossing, otherKey).first);
            double at = t;
            while (at > t - kReach && levelsAt (at - hop, otherKey).first >= reference - 6.0)
                at -= hop;
            bool rose = false, led = false;
            for (double u = at - hop; u >= at - 0.06 && at > t - kReach; u -= hop)
            {
                const auto [mine, other] = levelsAt (u, otherKey);
                rose = rose || mine <= reference - 15.0;
                led = led || other - mine >= 6.0;
            }
            if (rose && led && at - hop / 2 < crossing && ! ahead)
                crossing = at - hop / 2;
            else if (late)
                crossing = std::numeric_limits<double>::quiet_NaN();
            else if (ahead)
            {
                // or where the other key, let go as its key was struck, fell 6 dB under its top,
                // that fall taking 100 ms or less and ending 110 ms or less before its start
                double top = -120.0, topAt = crossing;
                std::vector<std::pair<double, double>> fall;
                for (double u = crossing; u > t - kReach; u -= hop)
                {
                    const double o = levelsAt (u, p.pitch).second;
                    if (o < top - 1.0)
                        break;
                    fall.emplace_back (u, o);
                    if (o > top)
                        top = o;
                }
                for (const auto& [u, o] : fall)
                    if (o >= top - 1.0)
                    {
                        topAt = u;
                        break;
                    }
                double fell = std::numeric_limits<double>::quiet_NaN();
                for (auto k = fall.rbegin(); k != fall.rend(); ++k)
                    if (k->first > topAt && k->second <= top - 6.0)
                    {
                        fell = k->first;
                        break;
                    }
                crossing = fell - topAt <= 0.1 && fell >= t - 0.11 ? fell : std::numeric_limits<double>::quiet_NaN();
            }
            if ((ahead || late) && ! (crossing <= t - 0.01))
                crossing = std::numeric_limits<double>::quiet_NaN();
        }
        if (std::isnan (crossing))
            continue;
        // the note before ends at the crossing; when that leaves it too short, it goes if it
        // began at most 50 ms before the crossing and is short or outsounded over all of it
        // after the crossing (the strike's smear read on the other key)
        const auto canEnd = [&] (const SketchNote& m) {
            const double kept = crossing - secondsAt (m.start);
            return secondsAt (m.start + m.length) <= crossing || (kept >= 0.06 && kept >= 0.5 * m.length / bps);
        };
        bool drop = false;
        if (smearOfStrike || ! canEnd (p))
        {
            if (pStart < crossing - 0.05)
                continue;
            bool smear = true;
            if (p.length / bps > 0.12)
                for (double u = std::max (crossing + hop, pStart); u < pEnd && smear; u += hop)
                {
                    const auto [mine, other] = levelsAt (u, p.pitch);
                    smear = mine - other >= 6.0;
                }
            const int ppi = previous (static_cast<size_t> (pi));
            if (! smear || (ppi >= 0 && ! canEnd (notes[static_cast<size_t> (ppi)])))
                continue;
            drop = true;
        }
        if (drop)
        {
            gone[static_cast<size_t> (pi)] = 1;
            const int ppi = previous (static_cast<size_t> (pi));
            if (ppi >= 0)
            {
                auto& pp = notes[static_cast<size_t> (ppi)];
                if (secondsAt (pp.start + pp.length) > crossing)
                    endNoteAt (pp, beatAt (crossing) - pp.start);
            }
        }
        else if (pEnd > crossing)
            endNoteAt (p, beatAt (crossing) - p.start);
        startNoteAt (n, beatAt (crossing));
    }
    std::vector<SketchNote> out;
    for (size_t i = 0; i < notes.size(); ++i)
        if (! gone[i])
            out.push_back (std::move (notes[i]));
    notes = std::move (out);
}

void startRestrikesAtTheirTroughs (std::vector<SketchNote>& notes, const ClassicExtractRequest& q, const InputLevels* in)
{
    if (q.input == nullptr || q.inputCount <= 0 || ! (q.inputRate > 0.0) || ! (q.tempo > 0.0) || notes.size() < 2)
        return;
    const double bps = q.tempo / 60.0;
    const auto secondsAt = [&] (double beat) { return (beat - q.inputStartBeat) / bps; };
    const int block = powerOfTwoBlock (0.0055, q.inputRate);
    const double seconds = block / q.inputRate;
    const auto db = blockLevelsDb (q.input, q.inputCount, block);
    const int blocks = static_cast<int> (db.size());
    const auto blockAt = [&] (double t) { return std::clamp (static_cast<int> (std::floor (t / seconds)), 0, blocks - 1); };
    constexpr double depth = 6.0;
    for (size_t i = 1; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        const auto& p = notes[i - 1];
        const double t = secondsAt (n.start), pEnd = secondsAt (p.start + p.length);
        if (p.pitch != n.pitch || std::abs (t - pEnd) > 0.03 || blocks < 2)
            continue;
        const int from = blockAt (t), to = blockAt (std::min (t + 0.1, secondsAt (n.start + n.length) - 0.06));
        if (to <= from)
            continue;
        int trough = from;
        for (int k = from; k <= to; ++k)
            if (db[static_cast<size_t> (k)] < db[static_cast<size_t> (trough)])
                trough = k;
        double before = -120.0, after = -120.0;
        for (int k = blockAt (t - 0.03); k < trough; ++k)
            before = std::max (before, db[static_cast<size_t> (k)]);
        for (int k = trough; k <= std::min (blocks - 1, trough + blockAt (0.08)); ++k)
            after = std::max (after, db[static_cast<size_t> (k)]);
        // (in a sound whose attacks dip inside themselves, a climb of 2 dB from the start before
        // the trough is the new note's attack ahead of its own dip)
        if (in != nullptr && in->dipsInsideAttacks (from))
        {
            double climb = -120.0;
            for (int k = from + 1; k < trough; ++k)
                climb = std::max (climb, db[static_cast<size_t> (k)]);
            if (climb >= db[static_cast<size_t> (from)] + 2.0)
                continue;
        }
        const double low = db[static_cast<size_t> (trough)];
        const double start = (trough + 1) * seconds;
        if (before - low < depth || after - low < depth || start < t + 0.01)
            continue;
        startNoteLater (n, q.inputStartBeat + start * bps);
    }
}

void startRestrikesAtTheirSplits (std::vector<SketchNote>& notes, const std::vector<std::pair<double, int>>& starts, double hop,
                                  const ClassicExtractRequest& q)
{
    if (starts.empty() || ! (hop > 0.0) || ! (q.tempo > 0.0))
        return;
    const double bps = q.tempo / 60.0;
    const auto secondsAt = [&] (double beat) { return (beat - q.inputStartBeat) / bps; };
    for (size_t i = 1; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        int pi = -1;
        for (int k = static_cast<int> (i) - 1; k >= 0 && pi < 0; --k)
            if (notes[static_cast<size_t> (k)].pitch == n.pitch)
                pi = k;
        if (pi < 0)
            continue;
        auto& p = notes[static_cast<size_t> (pi)];
        const double t = secondsAt (n.start), pEnd = secondsAt (p.start + p.length);
        // (only a note that the one before on its key runs up to: the split of one line)
        if (pEnd < t - hop - 0.005 || pEnd > t + 0.5 * hop + 1e-6)
            continue;
        double best = -1.0;
        for (const auto& [s, key] : starts)
            if (key == n.pitch && s < t && s >= t - 0.5 * hop - 0.001 && (best < 0.0 || s > best))
                best = s;
        const double end = secondsAt (n.start + n.length);
        if (best < 0.0 || best > t - 0.015 || best <= secondsAt (p.start) + 0.06 || best >= end - 0.06)
            continue;
        startNoteAt (n, q.inputStartBeat + best * bps);
        if (pEnd > best)
            endNoteAt (p, q.inputStartBeat + best * bps - p.start);
    }
}

void startRebowsAtTheirStrokes (std::vector<SketchNote>& notes, const std::vector<std::pair<double, int>>& strokes, double hop,
                                const ClassicExtractRequest& q)
{
    if (strokes.empty() || ! (hop > 0.0) || ! (q.tempo > 0.0))
        return;
    const double bps = q.tempo / 60.0;
    const auto secondsAt = [&] (double beat) { return (beat - q.inputStartBeat) / bps; };
    for (size_t i = 1; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        const auto& p = notes[i - 1];
        const double t = secondsAt (n.start), end = secondsAt (n.start + n.length);
        if (p.pitch != n.pitch || secondsAt (p.start + p.length) < t - 0.005)
            continue;
        for (const auto& [s, key] : strokes)
            if (key == n.pitch && s > t && s <= t + 2.0 * hop + 0.005 && s < end - 0.06)
            {
                startNoteLater (n, q.inputStartBeat + s * bps);
                break;
            }
    }
}

void startNotesAtTheirStrikes (std::vector<SketchNote>& notes, const std::vector<double>& attacks, double hop, const ClassicExtractRequest& q)
{
    if (attacks.empty() || ! (hop > 0.0) || q.input == nullptr || q.inputCount <= 0 || ! (q.inputRate > 0.0) || ! (q.tempo > 0.0))
        return;
    const double bps = q.tempo / 60.0;
    const auto secondsAt = [&] (double beat) { return (beat - q.inputStartBeat) / bps; };
    const int window = powerOfTwoBlock (0.064, q.inputRate);
    // the note's key against the other over the window that ends (or begins) at `seconds`
    const auto leads = [&] (double seconds, int key, int other, bool ending) {
        const auto centre = static_cast<std::int64_t> (std::llround (seconds * q.inputRate)) + (ending ? -window / 2 : window / 2);
        const auto [mine, theirs] = keyLevelsDb (q.input, q.inputCount, q.inputRate, centre, window, key, other);
        return mine - theirs;
    };
    size_t next = 0;
    for (size_t i = 1; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        auto& p = notes[i - 1];
        const double t = secondsAt (n.start), pEnd = secondsAt (p.start + p.length), end = secondsAt (n.start + n.length);
        if (p.pitch == n.pitch || pEnd < t - hop - 0.005)
            continue;
        while (next < attacks.size() && attacks[next] < t - 0.015)
            ++next;
        // (one that begins at an attack keeps its start)
        if (next == attacks.size())
            break;
        const double strike = attacks[next];
        if (strike < t + std::max (0.03, 0.5 * hop) || strike > t + 1.5 * hop || strike > end - 0.06 || strike <= secondsAt (p.start) + 0.06
            || leads (strike, n.pitch, p.pitch, true) >= 0.0 || leads (strike, n.pitch, p.pitch, false) < 3.0)
            continue;
        startNoteLater (n, q.inputStartBeat + strike * bps);
        if (pEnd < strike)
            endNoteLater (p, q.inputStartBeat + strike * bps - p.start);
    }
}

SemitoneStep semitoneStepIn (const float* x, std::int64_t n, double rate, double begins, double seconds,
                             const std::function<double (double)>& keyAt, double steady)
{
    constexpr double kHold = 0.15, kGap = 0.03, kLeads = 3.0, kEvery = 0.01, kNear = 10.0;
    SemitoneStep step;
    const int count = static_cast<int> (std::floor (seconds / kEvery));
    const int hold = static_cast<int> (std::lround (kHold / kEvery)), gap = static_cast<int> (std::lround (kGap / kEvery));
    if (x == nullptr || n <= 0 || ! (rate > 0.0) || count < 2 * hold + gap)
        return step;
    const auto hann = hannOf (powerOfTwoBlock (0.093, rate, 256));
    const auto levelOf = [&] (double u, double pitch, double other) {
        return semitoneKeyLevelDb (x, n, rate, static_cast<std::int64_t> (std::llround (u * rate)), hann, pitch, other);
    };
    // the mean lead of `pitch`'s partials over `other`'s from a to b seconds
    const auto leadOver = [&] (double a, double b, int pitch, int other) {
        double lead = 0.0;
        int reads = 0;
        for (double u = a; u <= b + 1e-9; u += 2.0 * kEvery, ++reads)
            lead += levelOf (u, pitch, other) - levelOf (u, other, pitch);
        return reads > 0 ? lead / reads : 0.0;
    };
    const auto quartiles = [] (std::vector<double> v) {
        std::sort (v.begin(), v.end());
        const auto at = [&] (double q) { return v[static_cast<size_t> (std::lround (q * static_cast<double> (v.size() - 1)))]; };
        return std::array<double, 3> { at (0.25), at (0.5), at (0.75) };
    };
    std::vector<double> key;
    for (int k = 0; k < count; ++k)
        key.push_back (keyAt ((k + 0.5) / count));
    const auto stretch = [&] (int a, int b) { return std::vector<double> (key.begin() + a, key.begin() + b); };
    int found = -1, from = 0, to = 0;
    double best = 0.0;
    for (int m = hold; m + gap + hold <= count; ++m)
    {
        const auto before = quartiles (stretch (m - hold, m)), after = quartiles (stretch (m + gap, m + gap + hold));
        const double apart = std::abs (after[1] - before[1]);
        if (before[2] - before[0] <= steady && after[2] - after[0] <= steady && apart >= 0.7 && apart <= 1.3 && apart > best)
        {
            best = apart;
            found = m;
            from = static_cast<int> (std::lround (before[1]));
            to = static_cast<int> (std::lround (after[1]));
        }
    }
    if (found < 0 || std::abs (to - from) != 1)
        return step;
    const double endBefore = begins + found * kEvery, startAfter = begins + (found + gap) * kEvery;
    if (leadOver (endBefore - kHold, endBefore, from, to) < kLeads || leadOver (startAfter, startAfter + kHold, to, from) < kLeads)
        return step;
    // where the second key's partials come to outsound the first's, and back from there while
    // they hold within 10 dB of their level there: the climb they took over in
    double over = startAfter;
    for (double u = endBefore; u <= startAfter + 1e-9; u += kEvery)
        if (levelOf (u, to, from) >= levelOf (u, from, to))
        {
            over = u;
            break;
        }
    const double there = levelOf (over, to, from);
    double cut = over;
    while (cut - kEvery >= endBefore - kHold && levelOf (cut - kEvery, to, from) >= there - kNear)
        cut -= kEvery;
    // (a cut at the note's start leaves nothing of the first key: no step within the note)
    if (cut < begins + kGap)
        return step;
    step.found = true;
    step.cut = cut;
    step.from = from;
    step.to = to;
    step.held[0] = quartiles (stretch (found - hold, found))[1];
    step.held[1] = quartiles (stretch (found + gap, found + gap + hold))[1];
    return step;
}

} // namespace tq
