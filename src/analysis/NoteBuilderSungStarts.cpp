// The native note builder's readings of a sung tone's start: a key that climbs slowly under the
// tone before it, a start read on an upper partial, a semitone step read as one bent note, and
// the key a scooped tone holds.

#include "analysis/ExtractMath.h"
#include "analysis/KeyChangeStarts.h"
#include "analysis/NoteBuilder.h"
#include "analysis/NoteBuilderEdits.h"
#include "analysis/RestrikeLevels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq
{

// A sung tone swells over 100 ms or more while the tone before rings on in its release as loud
// as it: the pitch frames read the new key only once the old one has faded, up to 300 ms after
// it began, and its partials climb too slowly for `startAtKeyRises`. Measured against the key's
// own levels: where the other key still sounds within 10 dB of the new key's partials (those
// the window holds apart from every partial of the other key) at the note's start, and those
// partials came, and stayed, within 20 dB of their level there, from a floor 20 dB or more under
// it over the 60 to 15 ms before, where the other key outsounded them by 15 dB, and climbed to within 10 dB of it in 60
// ms (an attack, not a tone's partials fading in), the note begins (when 20 ms or more
// before its start, within 400 ms and 60 ms after the start of the note before). The note before
// ends there. Keys a semitone apart are read with a 93 ms window on the partials it holds apart
// (2.5 bins or more off the other key's: from the third up at the lowest sung keys), from a floor
// 15 dB under, the climb given the time the longer window smears it over: a sampled choir
// crossfades a semitone step over 100 ms or more, scooping in from under its key, so the new
// key's partials climb out of their floor as it is sung but outsound the old key's only halfway
// through. (Not a note begun at an attack over the onset threshold: it starts where it sounds.)
bool NoteBuilder::startsAtAnAttack (double t) const
{
    constexpr double kNear = 0.02;
    if (count == 0)
        return false;
    // (an onset's rise begins up to half a window before its frame's energy instant)
    const int at = static_cast<int> (std::lround ((t - energyTime (0)) / hopTime));
    const int last = std::min (at + static_cast<int> (std::lround ((halfWindow + kNear) / hopTime)) + 1, count - 1);
    for (int k = std::max (at - static_cast<int> (std::lround (kNear / hopTime)) - 1, 0); k <= last; ++k)
        if (ev.frames[static_cast<size_t> (k)].onsetStrength > onsetThreshold && std::abs (onsetTime (k) - t) <= kNear)
            return true;
    return false;
}

void NoteBuilder::startAtKeyClimbs()
{
    if (notes.size() < 2 || params.input == nullptr || params.inputCount <= 0)
        return;
    constexpr double kReach = 0.40, kInterloper = 0.15, kClimbTime = 0.06, kNear = 10.0, kOwnRange = 20.0, kClimb = 20.0, kOutsound = 15.0, kRingsOn = 10.0;
    const double bps = tempo / 60.0;
    const int shortWindow = powerOfTwoBlock (0.064, rate, 256), longWindow = powerOfTwoBlock (0.093, rate, 256);
    const auto secondsOf = [&] (double beat) { return (beat - startBeat) / bps; };
    bool semitone = false;
    int window = shortWindow;
    double hop = window / 8 / rate;
    const auto longHann = hannOf (longWindow);
    const auto levelOf = [&] (double u, double pitch, double other) {
        const auto centre = static_cast<std::int64_t> (std::llround (u * rate));
        return semitone ? semitoneKeyLevelDb (params.input, params.inputCount, rate, centre, longHann, pitch, other)
                        : resolvedKeyLevelDb (params.input, params.inputCount, rate, centre, window, pitch, other, 8);
    };
    for (size_t i = 1; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        auto& p = notes[i - 1];
        const double t = secondsOf (n.startBeat), pStart = secondsOf (p.startBeat), pEnd = secondsOf (p.startBeat + p.lengthBeats);
        // (a short note between two on one key is that key's re-strike misread, not a tone before)
        const bool between = i >= 2 && notes[i - 2].pitch == n.pitch && pEnd - pStart <= kInterloper;
        if (p.pitch == n.pitch || pEnd < t - 0.3 || between)
            continue;
        semitone = std::abs (p.pitch - n.pitch) == 1;
        window = semitone ? longWindow : shortWindow;
        hop = window / 8 / rate;
        const double earliest = std::max (t - kReach, pStart + 0.06);
        if (earliest > t - 0.02 || startsAtAnAttack (t))
            continue;
        double own = -120.0;
        for (double u = t; u <= t + 0.04 + 1e-9; u += hop)
            own = std::max (own, levelOf (u, n.pitch, p.pitch));
        if (own <= -119.0 || levelOf (t, p.pitch, n.pitch) < own - kRingsOn)
            continue;
        // back from the start while the key holds within its range of its level there
        double s = t;
        while (s - hop >= earliest && levelOf (s - hop, n.pitch, p.pitch) >= own - kOwnRange)
            s -= hop;
        if (s > t - 0.02 || s - hop < earliest)
            continue;
        bool floor = true;
        for (double u = s - 0.06; u <= s - 0.015 && floor; u += hop)
        {
            const double mine = levelOf (u, n.pitch, p.pitch);
            floor = mine <= own - (semitone ? kOutsound : kClimb) && levelOf (u, p.pitch, n.pitch) >= mine + kOutsound;
        }
        // (an attack: within 10 dB of that level within 60 ms, and the time a longer window smears it)
        bool climbs = false;
        const double climbTime = kClimbTime + static_cast<double> (window - shortWindow) / rate;
        for (double u = s; u <= std::min (s + climbTime, t) + 1e-9 && ! climbs; u += hop)
            climbs = levelOf (u, n.pitch, p.pitch) >= own - kNear;
        if (! floor || ! climbs)
            continue;
        const double start = startBeat + s * bps;
        if (p.startBeat + p.lengthBeats > start)
            endNoteAt (p, start - p.startBeat);
        startNoteEarlier (n, start);
    }
}

// A sung vowel's second or third partial can outsound its fundamental while the tone swells, and
// the pitch frames read its start an octave, a twelfth or two octaves up. A note of 400 ms or
// less on such a partial of the note that follows it at once (within 30 ms), over which that
// note's key sounds with its own partials (those off every partial of the short note: its
// fundamental and the partials between) within 10 dB of their level over the first 200 ms of the
// note that follows, was that note's start: it begins there. The key must have come in with the
// short note (10 dB over its level in the 60 to 10 ms before) or sounded on the note before it:
// a key misread in a tone's breath noise reads alike over both.
void NoteBuilder::joinUpperPartialStarts()
{
    if (notes.size() < 2 || params.input == nullptr || params.inputCount <= 0)
        return;
    constexpr double kLongest = 0.40, kWithin = 10.0, kCameIn = 10.0;
    const double bps = tempo / 60.0;
    const int window = powerOfTwoBlock (0.064, rate, 256);
    const double hop = window / 8 / rate;
    const auto secondsOf = [&] (double beat) { return (beat - startBeat) / bps; };
    // the median level of `pitch`'s partials off those of `other` from a to b seconds
    const auto medianOf = [&] (double a, double b, double pitch, double other) {
        std::vector<double> levels;
        for (double u = a; u <= b + 1e-9; u += hop)
            levels.push_back (keyLevelDb (params.input, params.inputCount, rate, static_cast<std::int64_t> (std::llround (u * rate)), window,
                                          pitch, other, 8));
        if (levels.empty())
            return -120.0;
        std::nth_element (levels.begin(), levels.begin() + static_cast<std::ptrdiff_t> (levels.size() / 2), levels.end());
        return levels[levels.size() / 2];
    };
    std::vector<ExtractedNote> out;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& n = notes[i];
        if (i + 1 < notes.size())
        {
            auto& next = notes[i + 1];
            const int above = n.pitch - next.pitch;
            const double t0 = secondsOf (n.startBeat), t1 = secondsOf (n.startBeat + n.lengthBeats), t2 = secondsOf (next.startBeat),
                         t3 = secondsOf (next.startBeat + next.lengthBeats);
            if ((above == 12 || above == 19 || above == 24) && t1 - t0 <= kLongest && t2 - t1 >= -0.005 && t2 - t1 <= 0.03 && t3 - t2 >= 0.1)
            {
                const double span = t1 - t0;
                const double during = medianOf (t0 + 0.1 * span, t1 - 0.1 * span, next.pitch, n.pitch);
                const double after = medianOf (t2, std::min (t3, t2 + 0.2), next.pitch, n.pitch);
                // (the key came in with the short note, or sounded on before it)
                const bool sameKeyBefore = ! out.empty() && out.back().pitch == next.pitch
                                           && secondsOf (out.back().startBeat + out.back().lengthBeats) >= t0 - 0.03;
                const bool cameIn = sameKeyBefore || during >= medianOf (t0 - 0.06, t0 - 0.01, next.pitch, n.pitch) + kCameIn;
                if (after > -119.0 && during >= after - kWithin && cameIn)
                {
                    startNoteEarlier (next, n.startBeat);
                    continue;
                }
            }
        }
        out.push_back (n);
    }
    notes = std::move (out);
}

// A sung tone scoops into its key from a semitone under, or slides from the key before, over up
// to half of a short note: a note keyed on its first frames, or on a middle that still moves,
// reads a semitone off the pitch it holds. Its held pitch is its bend over 50 to 90 % of its
// length (the median of nine points). Where that holds within a third of a semitone (its
// quartiles), lies within a semitone and a half of its key (further, it is the next note's key
// read on into it) and the note's first part (5 to 35 %) moves or already holds it (one held on
// another key is a key change left whole, not a scoop), the note takes whichever of the two keys
// either side of it lies nearer, each read with the tuning the recording's other notes held on
// it (the median offset of those held within 35 cents of it; none, in tune: a sampled voice sits
// up to 50 cents off by key, alike on every note of that key), when that key's partials (those
// off the old key's) lead the old key's by 3 dB on average over the held part (a 93 ms window
// every 20 ms: the pitch frames can read between two keys where one tone's release rings on
// under the next). Its bends keep their pitch.
void NoteBuilder::keyByHeldPitch()
{
    if (params.input == nullptr || params.inputCount <= 0 || tempo <= 0.0)
        return;
    constexpr double kSteady = 0.33, kOnKey = 0.35, kScoop = 1.5, kReadEvery = 0.02, kLeads = 3.0;
    std::vector<double> held (notes.size(), -1.0);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        std::vector<double> c;
        for (int k = 0; k <= 8; ++k)
            c.push_back (notes[i].pitch + noteCentsAt (notes[i], 0.5 + 0.4 * k / 8.0) / 100.0);
        std::sort (c.begin(), c.end());
        std::vector<double> early;
        for (int k = 0; k <= 8; ++k)
            early.push_back (noteCentsAt (notes[i], 0.05 + 0.3 * k / 8.0) / 100.0);
        std::sort (early.begin(), early.end());
        const bool scoops = early[6] - early[2] > kSteady || std::abs (early[4] + notes[i].pitch - c[4]) <= kSteady;
        if (c[6] - c[2] <= kSteady && std::abs (c[4] - notes[i].pitch) <= kScoop && scoops)
            held[i] = c[4];
    }
    // the offset the other notes held on `key`
    const auto tuningOf = [&] (size_t i, int key) {
        std::vector<double> on;
        for (size_t j = 0; j < notes.size(); ++j)
            if (j != i && held[j] >= 0.0 && std::abs (held[j] - key) <= kOnKey)
                on.push_back (held[j] - key);
        return on.empty() ? 0.0 : upperMedian (on);
    };
    std::vector<int> keys;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        keys.push_back (notes[i].pitch);
        if (held[i] < 0.0)
            continue;
        const int under = static_cast<int> (std::floor (held[i]));
        const double offUnder = std::abs (held[i] - under - tuningOf (i, under)), offOver = std::abs (held[i] - under - 1 - tuningOf (i, under + 1));
        keys.back() = std::clamp (offUnder <= offOver ? under : under + 1, 0, 127);
    }
    const int window = powerOfTwoBlock (0.093, rate, 256);
    const double bps = tempo / 60.0;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        if (keys[i] == n.pitch)
            continue;
        // the new key's partials (those off the old key's) lead the old key's over the held part
        const double t0 = (n.startBeat - startBeat) / bps, length = n.lengthBeats / bps;
        double lead = 0.0;
        int reads = 0;
        for (double u = t0 + 0.5 * length; u <= t0 + 0.9 * length + 1e-9; u += kReadEvery, ++reads)
        {
            const auto centre = static_cast<std::int64_t> (std::llround (u * rate));
            lead += keyLevelDb (params.input, params.inputCount, rate, centre, window, keys[i], n.pitch)
                    - keyLevelDb (params.input, params.inputCount, rate, centre, window, n.pitch, keys[i]);
        }
        if (reads == 0 || lead / reads < kLeads)
            continue;
        const int shift = keys[i] - n.pitch;
        n.pitch += shift;
        n.centsOffset -= 100.0 * shift;
        for (auto& b : n.bends)
            b.cents -= 100.0 * shift;
    }
}

// A sung step of a semitone can be read as one note bent a semitone over part of it: a sampled
// choir's crossfade leaves no onset, and the pitch frames glide across. Where a note's bend holds
// one key over 150 ms (its quartiles within a quarter of a semitone) and then the key a semitone
// from it over the next 150 ms or more, 30 ms or less between them, and each of those keys'
// partials (those a 93 ms window holds off the other's) lead the other key's by 3 dB on average
// over its stretch, the note is two: cut where the second key's partials climbed to outsound the
// first's (from within 10 dB of their level there, inside the first key's stretch at the
// earliest), each keyed on its stretch's key and offset
// by what it held there, its bends keeping their pitch.
void NoteBuilder::splitSemitoneSteps()
{
    if (params.input == nullptr || params.inputCount <= 0 || tempo <= 0.0)
        return;
    const double bps = tempo / 60.0;
    std::vector<ExtractedNote> out;
    for (auto n : notes)
    {
        for (;;)
        {
            const double t0 = (n.startBeat - startBeat) / bps;
            const auto step = semitoneStepIn (params.input, params.inputCount, rate, t0, n.lengthBeats / bps,
                                              [&] (double x) { return n.pitch + noteCentsAt (n, x) / 100.0; }, 0.25);
            if (! step.found)
                break;
            auto rest = cutNoteAt (n, (step.cut - t0) * bps);
            for (auto* part : { &n, &rest })
            {
                const int shift = (part == &n ? step.from : step.to) - part->pitch;
                part->pitch += shift;
                part->centsOffset = 100.0 * (step.held[part == &n ? 0 : 1] - part->pitch);
                for (auto& b : part->bends)
                    b.cents -= 100.0 * shift;
            }
            out.push_back (n);
            n = rest;
        }
        out.push_back (n);
    }
    notes = std::move (out);
}

} // namespace tq
