// The native note builder's reading of a quiet tone begun under the release of the note before
// at the period both share: its start read an octave, a twelfth or two octaves under its key.

#include "analysis/ExtractMath.h"
#include "analysis/NoteBuilder.h"
#include "analysis/NoteBuilderEdits.h"
#include "analysis/RestrikeLevels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq
{

namespace
{

double hzOfKey (double key) { return 440.0 * std::pow (2.0, (key - 69.0) / 12.0); }

// The mean level in dB of the partials 1 to 4 of `pitch` in a windowed stretch that lie two bins
// or more (the Hann main lobe's half width) off every partial 1 to 8 of each of `others`; all of
// them where `others` is empty. -120 without sound, NaN without such partials.
double partialsApartDb (const std::vector<double>& v, double rate, double pitch, const std::vector<double>& others)
{
    const double apart = 2.0 * rate / static_cast<double> (v.size());
    double read[4] {}, powers[4] {};
    int partials = 0;
    for (int h = 1; h <= 4; ++h)
    {
        const double hz = h * hzOfKey (pitch);
        bool leaks = hz >= 0.45 * rate;
        for (const double o : others)
            for (int g = 1; g <= 8 && ! leaks; ++g)
                leaks = std::abs (hz - g * hzOfKey (o)) < apart;
        if (! leaks)
            read[partials++] = hz;
    }
    if (partials == 0)
        return std::nan ("");
    powersAtHz (v, rate, read, partials, powers);
    double power = 0.0;
    for (int k = 0; k < partials; ++k)
        power += powers[k];
    return power > 1e-24 ? 10.0 * std::log10 (power / partials) : -120.0;
}

} // namespace

// A quiet tone that takes over under the release of the note before is read by the pitch frames,
// while both sound, at a period they share: an octave, a twelfth or two octaves under the new
// key or under the old one, until the release has faded. Its own partials there (those two bins
// or more of a 93 ms window off every partial of the new key and of the note before) lie 10 dB
// or more under the new key's partials: it never sounded. A note keyed so, begun within 100 ms
// of the note before's end, whose bends hold the key a multiple over it over its second half
// (their quartiles within a third of a semitone) takes that key, its bends keeping their pitch and those of the misread frames dropped; a note
// of 400 ms or less so far under the note that follows it at once (within 30 ms) or under the
// note before (read on to within 100 ms of it), read so over its middle, was the following note's start: that note begins there.
void NoteBuilder::joinMisreadFundamentals()
{
    if (notes.size() < 2 || params.input == nullptr || params.inputCount <= 0 || tempo <= 0.0)
        return;
    constexpr double kLongest = 0.40, kUnder = 10.0, kReadEvery = 0.02, kSteady = 0.33, kUnderRelease = 0.1;
    const double bps = tempo / 60.0;
    const auto hann = hannOf (powerOfTwoBlock (0.093, rate, 256));
    const auto secondsOf = [&] (double beat) { return (beat - startBeat) / bps; };
    std::vector<double> v (hann.size());
    const auto windowAt = [&] (double u) {
        const std::int64_t from = static_cast<std::int64_t> (std::llround (u * rate)) - static_cast<std::int64_t> (hann.size() / 2);
        for (size_t i = 0; i < hann.size(); ++i)
        {
            const std::int64_t k = from + static_cast<std::int64_t> (i);
            v[i] = k >= 0 && k < params.inputCount ? params.input[k] * hann[i] : 0.0;
        }
    };
    const auto isMultiple = [] (int d) { return d == 12 || d == 19 || d == 24; };
    // how far the note's own partials (off the key's and the note before's) lie under the key's
    // partials from a to b seconds (the median of reads every 20 ms; NaN where none is read)
    const auto underBy = [&] (double a, double b, int own, int key, const ExtractedNote* before) {
        std::vector<double> others { static_cast<double> (key) };
        if (before != nullptr && secondsOf (before->startBeat + before->lengthBeats) >= a - kUnderRelease)
            others.push_back (before->pitch);
        std::vector<double> gaps;
        for (double u = a; u <= b + 1e-9; u += kReadEvery)
        {
            windowAt (u);
            const double mine = partialsApartDb (v, rate, own, others), theirs = partialsApartDb (v, rate, key, {});
            if (std::isnan (mine))
                return std::nan ("");
            if (mine > -119.0 || theirs > -119.0)
                gaps.push_back (theirs - mine);
        }
        return gaps.empty() ? std::nan ("") : upperMedian (gaps);
    };
    std::vector<ExtractedNote> out;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        const double length = n.lengthBeats / bps, from = secondsOf (n.startBeat);
        // keyed on those frames, its bends holding the key over its second half
        std::vector<double> c;
        for (int k = 0; k <= 8; ++k)
            c.push_back (noteCentsAt (n, 0.5 + 0.4 * k / 8.0) / 100.0);
        std::sort (c.begin(), c.end());
        const int held = static_cast<int> (std::lround (c[4]));
        // (begun under the release of the note before)
        const bool under = ! out.empty() && secondsOf (out.back().startBeat + out.back().lengthBeats) >= from - kUnderRelease;
        if (under && c[6] - c[2] <= kSteady && std::abs (c[4] - held) <= kSteady && isMultiple (held) && n.pitch + held <= 127
            && underBy (from + 0.5 * length, from + 0.9 * length, n.pitch, n.pitch + held, out.empty() ? nullptr : &out.back()) >= kUnder)
        {
            n.pitch += held;
            n.centsOffset -= 100.0 * held;
            std::vector<ExtractedBendPoint> kept;
            for (auto b : n.bends)
                if (b.cents -= 100.0 * held; b.position >= 0.5 || b.cents > -600.0)
                    kept.push_back (b);
            n.bends = std::move (kept);
            out.push_back (n);
            continue;
        }
        if (i + 1 < notes.size())
        {
            auto& next = notes[i + 1];
            const double t0 = secondsOf (n.startBeat), t1 = secondsOf (n.startBeat + n.lengthBeats), t2 = secondsOf (next.startBeat),
                         t3 = secondsOf (next.startBeat + next.lengthBeats);
            const double span = t1 - t0;
            // (under the new key, or under the note before, whose release it was read with)
            const bool shared = isMultiple (next.pitch - n.pitch)
                                || (! out.empty() && isMultiple (out.back().pitch - n.pitch)
                                    && secondsOf (out.back().startBeat + out.back().lengthBeats) >= t0 - kUnderRelease);
            if (shared && span <= kLongest && t2 - t1 >= -0.005 && t2 - t1 <= 0.03 && t3 - t2 >= 0.1
                && underBy (t0 + 0.1 * span, t1 - 0.1 * span, n.pitch, next.pitch, out.empty() ? nullptr : &out.back()) >= kUnder)
            {
                startNoteEarlier (next, n.startBeat);
                continue;
            }
        }
        out.push_back (n);
    }
    notes = std::move (out);
}

} // namespace tq
