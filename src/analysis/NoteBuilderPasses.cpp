// The native note builder's passes over its finished notes.

#include "analysis/AttackRecurrence.h"
#include "analysis/BetweenPartials.h"
#include "analysis/ClassicInputLevels.h"
#include "analysis/ClassicNoteEdits.h"
#include "analysis/ClassicRestrike.h"
#include "analysis/ExtractMath.h"
#include "analysis/HeldBeats.h"
#include "analysis/KeyChangeStarts.h"
#include "analysis/NoteBuilder.h"
#include "analysis/NoteBuilderEdits.h"
#include "analysis/PartialBeats.h"
#include "analysis/PartialDrift.h"
#include "analysis/RestrikeLevels.h"
#include "analysis/SwellJoins.h"
#include "analysis/SwellStarts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{
namespace
{

// Begins n at `start` (earlier than its start), its bends kept where they lie in time and the
// first held over the gain.
void startEarlier (ExtractedNote& n, double start)
{
    const double gained = n.startBeat - start, length = n.lengthBeats + gained;
    for (auto& b : n.bends)
        b.position = (b.position * n.lengthBeats + gained) / length;
    if (! n.bends.empty())
    {
        auto lead = n.bends.front();
        lead.position = 0.0;
        n.bends.insert (n.bends.begin(), lead);
    }
    n.startBeat = start;
    n.lengthBeats = length;
}

// Whether n, sounding from `begins` to `ends` (seconds), holds one key over the `side` seconds
// either side of t (within it): the key each side read from its bends at nine points.
bool keepsItsKey (const ExtractedNote& n, double begins, double ends, double t, double side)
{
    const auto keyOver = [&] (double from, double to) {
        double sum = 0.0;
        for (int i = 0; i <= 8; ++i)
            sum += noteCentsAt (n, (from + (to - from) * i / 8.0 - begins) / (ends - begins));
        return std::lround (sum / 900.0);
    };
    return keyOver (std::max (t - side, begins), t) == keyOver (t, std::min (t + side, ends));
}

// Cuts n at `at` beats into it: n keeps the bends up to there, the note returned the rest, its
// first point read where the cut lies.
ExtractedNote cutAt (ExtractedNote& n, double at)
{
    const double length = n.lengthBeats, cut = at / length;
    ExtractedNote rest = n;
    rest.startBeat = n.startBeat + at;
    rest.lengthBeats = length - at;
    rest.bends.clear();
    if (! n.bends.empty())
        rest.bends.push_back ({ 0.0, noteCentsAt (n, cut), n.bends.front().confidence });
    std::vector<ExtractedBendPoint> kept;
    for (const auto& b : n.bends)
    {
        if (b.position > cut)
        {
            auto r = b;
            r.position = (b.position - cut) / (1.0 - cut);
            rest.bends.push_back (r);
            continue;
        }
        auto k = b;
        k.position = b.position / cut;
        kept.push_back (k);
    }
    if (! n.bends.empty() && (kept.empty() || kept.back().position < 1.0))
        kept.push_back ({ 1.0, noteCentsAt (n, cut), n.bends.front().confidence });
    n.bends = std::move (kept);
    n.lengthBeats = at;
    return rest;
}

// The level in dB of `pitch`'s partials off every partial 1 to 8 of `other` (a key's fifth
// partial may lie within a few hertz of the other key's fourth).
double ownPartialsDb (const float* x, std::int64_t n, double rate, std::int64_t centre, int window, double pitch, double other)
{
    return keyLevelDb (x, n, rate, centre, window, pitch, other, 8);
}

// n ended at `at` beats into it, its bends up to there kept.
void endAt (ExtractedNote& n, double at)
{
    if (at <= 0.0 || at >= n.lengthBeats)
        return;
    cutAt (n, at);
}

} // namespace

// n's bend in cents at `position` (0..1 of its length), read between its points.
double noteCentsAt (const ExtractedNote& n, double position)
{
    if (n.bends.empty())
        return n.centsOffset;
    if (position <= n.bends.front().position)
        return n.bends.front().cents;
    for (size_t i = 1; i < n.bends.size(); ++i)
        if (position <= n.bends[i].position)
        {
            const auto& a = n.bends[i - 1];
            const auto& b = n.bends[i];
            const double w = b.position > a.position ? (position - a.position) / (b.position - a.position) : 1.0;
            return a.cents + (b.cents - a.cents) * w;
        }
    return n.bends.back().cents;
}

void startNoteEarlier (ExtractedNote& n, double start) { startEarlier (n, start); }

void endNoteAt (ExtractedNote& n, double at) { endAt (n, at); }

ExtractedNote cutNoteAt (ExtractedNote& n, double at) { return cutAt (n, at); }

int velocityOfAttackDb (double db)
{
    return std::clamp (static_cast<int> (std::lround ((std::clamp (db, -40.0, -6.0) + 40.0) / 34.0 * 87.0 + 40.0)), 1, 127);
}

bool keepsItsKeyOver (const ExtractedNote& n, double begins, double ends, double t, double side)
{
    return keepsItsKey (n, begins, ends, t, side);
}

void splitNotesWhereTheyKeepTheirKey (std::vector<ExtractedNote>& notes, double startBeat, double tempo,
                                      const std::function<std::vector<double> (const ExtractedNote& n, double from, double to)>& cuts)
{
    const double bps = tempo / 60.0;
    std::vector<ExtractedNote> out;
    for (auto n : notes)
    {
        const double first = (n.startBeat - startBeat) / bps, ends = (n.startBeat + n.lengthBeats - startBeat) / bps;
        double begins = first;
        for (const double t : cuts (n, first, ends))
        {
            if (! keepsItsKey (n, begins, ends, t, 0.12))
                continue;
            auto rest = cutAt (n, (t - begins) * bps);
            out.push_back (n);
            n = std::move (rest);
            begins = t;
        }
        out.push_back (std::move (n));
    }
    notes = std::move (out);
}

void joinNoteInto (ExtractedNote& a, const ExtractedNote& n)
{
    const double length = n.startBeat + n.lengthBeats - a.startBeat;
    const double ka = a.lengthBeats / length, offset = (n.startBeat - a.startBeat) / length, kb = n.lengthBeats / length;
    for (auto& b : a.bends)
        b.position *= ka;
    for (auto b : n.bends)
    {
        b.position = offset + b.position * kb;
        if (a.bends.empty() || b.position > a.bends.back().position)
            a.bends.push_back (b);
    }
    a.lengthBeats = length;
}

// A note taking over from one on another key begins where its key's partials came to outsound
// the other's, as the classic scan's notes do (`startNotesAtKeyChanges`): a long window reads
// the new key late under a slowly swelling bow stroke. The note before ends there, or goes.
void NoteBuilder::startAtKeyChanges()
{
    if (notes.size() < 2 || params.input == nullptr || params.inputCount <= 0)
        return;
    ClassicExtractRequest q;
    q.input = params.input;
    q.inputCount = params.inputCount;
    q.inputRate = rate;
    q.tempo = tempo;
    q.inputStartBeat = startBeat;
    std::vector<SketchNote> read;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        SketchNote s;
        s.pitch = notes[i].pitch;
        s.start = notes[i].startBeat;
        s.length = notes[i].lengthBeats;
        s.confidence = static_cast<double> (i);  // which note it is
        read.push_back (s);
    }
    startNotesAtKeyChanges (read, q);
    std::vector<ExtractedNote> out;
    for (const auto& s : read)
    {
        auto n = notes[static_cast<size_t> (std::lround (s.confidence))];
        const double end = s.start + s.length;
        if (end < n.startBeat + n.lengthBeats - 1e-9)
            endAt (n, end - n.startBeat);
        if (s.start < n.startBeat - 1e-9)
            startEarlier (n, s.start);
        else if (s.start > n.startBeat + 1e-9)
        {
            auto rest = cutAt (n, s.start - n.startBeat);
            n = std::move (rest);
        }
        out.push_back (std::move (n));
    }
    notes = std::move (out);
}

// A note on another key than the note before (which reads on to 150 ms or less before it)
// begins where its key's own partials (`ownPartialsDb`) climbed out from under the other tone:
// to within 9 dB of their top of the 40 ms after (itself within 9 dB of their level at the
// note's start), 15 dB or more over their loudest of 40 to 20 ms before, where the other key
// outsounded them by 6 dB, and staying within 10 dB of that top up to the start; the first such
// point from 250 ms before the start (and 60 ms after the start of the note before), when 20 ms
// or more before it. A long window reads the new key only once it outsounds the old one, which
// a bow stroke swelling under the old tone's release takes up to 150 ms to do. The note before
// ends there.
void NoteBuilder::startAtKeyRises()
{
    if (notes.size() < 2 || params.input == nullptr || params.inputCount <= 0)
        return;
    const double bps = tempo / 60.0;
    const int window = powerOfTwoBlock (0.064, rate, 256);
    const double hop = window / 8 / rate;
    const auto secondsOf = [&] (double beat) { return (beat - startBeat) / bps; };
    for (size_t i = 1; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        auto& p = notes[i - 1];
        const double t = secondsOf (n.startBeat), pStart = secondsOf (p.startBeat), pEnd = secondsOf (p.startBeat + p.lengthBeats);
        if (p.pitch == n.pitch || pEnd < t - 0.15)
            continue;
        const double earliest = std::max (t - 0.25, pStart + 0.06);
        if (earliest > t - 0.02)
            continue;
        // the two keys' own partials every hop from 40 ms before the earliest to 50 ms after the start
        // (the other key's read only where a rise of this key's asks)
        std::vector<double> mine, other;
        std::vector<std::int64_t> centres;
        const double from = earliest - 0.04;
        for (double u = from; u <= t + 0.05; u += hop)
        {
            centres.push_back (static_cast<std::int64_t> (std::llround (u * rate)));
            mine.push_back (ownPartialsDb (params.input, params.inputCount, rate, centres.back(), window, n.pitch, p.pitch));
        }
        other.assign (mine.size(), std::numeric_limits<double>::quiet_NaN());
        const auto otherAt = [&] (size_t k) {
            if (std::isnan (other[k]))
                other[k] = ownPartialsDb (params.input, params.inputCount, rate, centres[k], window, p.pitch, n.pitch);
            return other[k];
        };
        const int count = static_cast<int> (mine.size());
        const int before = std::max (static_cast<int> (std::lround (0.02 / hop)), 1), ahead = static_cast<int> (std::lround (0.04 / hop));
        const int last = static_cast<int> (std::floor ((t - 0.02 - from) / hop + 1e-9)), atStart = static_cast<int> (std::lround ((t - from) / hop));
        if (atStart + ahead >= count)
            continue;
        const double own = *std::max_element (mine.begin() + atStart, mine.begin() + atStart + ahead + 1);
        for (int k = 2 * before; k <= last && k + ahead < count; ++k)
        {
            const double top = *std::max_element (mine.begin() + k, mine.begin() + k + ahead + 1);
            const auto k0 = static_cast<size_t> (k - before);
            const double under = *std::max_element (mine.begin() + k - 2 * before, mine.begin() + k - before + 1);
            if (mine[static_cast<size_t> (k)] < top - 9.0 || top < own - 9.0 || under > top - 15.0 || otherAt (k0) < mine[k0] + 6.0
                || *std::min_element (mine.begin() + k, mine.begin() + atStart + 1) < top - 10.0)
                continue;
            const double start = startBeat + (from + k * hop) * bps;
            startEarlier (n, start);
            if (p.startBeat + p.lengthBeats > start)
                endAt (p, start - p.startBeat);
            break;
        }
    }
}

// A held note bowed again while it rings (`rebowedStarts`, no strong onset within 200 ms before
// it or 50 ms after it, on one key over 120 ms each side) is two notes, the second begun there.
void NoteBuilder::splitRebowed (const InputLevels& in)
{
    constexpr double kOnsetStrength = 1.5;
    if (notes.empty() || in.db.empty() || ! (in.seconds > 0.0))
        return;
    PartialDrift drift (params.input, params.inputCount, rate, static_cast<int> (std::lround (in.seconds * rate)));
    const double bps = tempo / 60.0, shortest = params.minNoteMs / 1000.0, side = std::max (shortest, 0.12);
    const auto blockOf = [&] (double seconds) { return static_cast<int> (std::floor (seconds / in.seconds)); };
    std::vector<ExtractedNote> out;
    for (auto n : notes)
    {
        const double begins = (n.startBeat - startBeat) / bps, ends = begins + n.lengthBeats / bps;
        const double hz = 440.0 * std::pow (2.0, (n.pitch + n.centsOffset / 100.0 - 69.0) / 12.0);
        double pieceBegin = begins;
        for (const int s : rebowedStarts (in.db, in.seconds, drift, hz, blockOf (begins), blockOf (ends) - 1))
        {
            const double t = s * in.seconds;
            const bool struck = std::any_of (in.onsets.begin(), in.onsets.end(), [&] (const auto& o) {
                return o.strength > kOnsetStrength && std::abs ((o.at - s) * in.seconds + 0.075) <= 0.125;
            });
            if (struck || t - pieceBegin < shortest || ends - t < shortest)
                continue;
            // (the key each side read from the bends over 120 ms)
            if (! keepsItsKey (n, pieceBegin, ends, t, side))
                continue;
            auto rest = cutAt (n, (t - pieceBegin) * bps);
            out.push_back (n);
            n = std::move (rest);
            pieceBegin = t;
        }
        out.push_back (std::move (n));
    }
    notes = std::move (out);
}

// A held note whose attack sounds again while it rings (`AttackRecurrence`) is two notes, the
// second begun there, when it keeps its key over the 120 ms either side and the input's
// short-block level dips 2.5 to 10 dB there (the old stroke let go as the new one began: the least
// of the 50 ms either side under the median of 150 to 50 ms before). A vibrato or a loop does
// not dip so; a deeper dip is a gap, which the level rules read, or a voice's change of vowel.
void NoteBuilder::splitRepeatedAttacks (const InputLevels& in)
{
    if (notes.empty() || params.input == nullptr || params.inputCount <= 0 || in.db.empty() || ! (in.seconds > 0.0))
        return;
    AttackRecurrence recurrence (params.input, params.inputCount, rate);
    const double bps = tempo / 60.0;
    std::vector<ExtractedNote> out;
    for (auto n : notes)
    {
        const double ends = (n.startBeat + n.lengthBeats - startBeat) / bps;
        for (;;)
        {
            const double begins = (n.startBeat - startBeat) / bps;
            const double hz = 440.0 * std::pow (2.0, (n.pitch + n.centsOffset / 100.0 - 69.0) / 12.0);
            const double t = recurrence.find (begins, ends, hz);
            if (t < 0.0)
                break;
            if (! keepsItsKey (n, begins, ends, t, 0.12))
                break;
            // (the old stroke let go as the new one began)
            const double dip = letGoBefore (in.db, in.seconds, t, 0.05);
            if (dip < 2.5 || dip > 10.0)
                break;
            auto rest = cutAt (n, (t - begins) * bps);
            out.push_back (n);
            n = std::move (rest);
        }
        out.push_back (std::move (n));
    }
    notes = std::move (out);
}

// A held note is two where its key is struck again (`BetweenPartials::strokes`) and it keeps its
// key over the 120 ms either side; the second begins at the stroke.
void NoteBuilder::splitAtStrokeBursts (const InputLevels& in)
{
    if (notes.empty() || params.input == nullptr || params.inputCount <= 0 || in.db.empty() || ! (in.seconds > 0.0))
        return;
    const BetweenPartials between (params.input, params.inputCount, rate);
    splitNotesWhereTheyKeepTheirKey (notes, startBeat, tempo, [&] (const ExtractedNote& n, double from, double to) {
        const double hz = 440.0 * std::pow (2.0, (n.pitch + n.centsOffset / 100.0 - 69.0) / 12.0);
        return between.strokesAndStrikes (in.db, in.seconds, hz, from, to);
    });
}

// A note of 140 ms or less that the next note follows at once (within 30 ms) on the key of one of
// its partials 2 to 8 was that note's start read at a multiple of its period: the next note
// begins there.
void NoteBuilder::joinPartialReadings()
{
    const double bps = tempo / 60.0;
    std::vector<ExtractedNote> out;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& n = notes[i];
        if (i + 1 < notes.size())
        {
            auto& next = notes[i + 1];
            const double gap = (next.startBeat - n.startBeat - n.lengthBeats) / bps;
            if (n.lengthBeats / bps <= 0.14 && gap >= -0.005 && gap <= 0.03 && onAPartialOf (next.pitch, n.pitch))
            {
                startEarlier (next, n.startBeat);
                continue;
            }
        }
        out.push_back (n);
    }
    notes = std::move (out);
}

// A note begun earlier keeps its bends where they lie; the note before, cut there, keeps the
// bends up to its new end.
void NoteBuilder::startAtReleases (const InputLevels& in)
{
    const double bps = tempo / 60.0;
    std::vector<NoteSpan> spans;
    for (const auto& n : notes)
        spans.push_back ({ (n.startBeat - startBeat) / bps, (n.startBeat + n.lengthBeats - startBeat) / bps, n.pitch });
    const auto starts = tq::startsAtReleases (spans, in.db, in.seconds);
    for (size_t i = 1; i < notes.size(); ++i)
    {
        if (starts[i] >= spans[i].start)
            continue;
        const double start = starts[i] * bps + startBeat;
        startEarlier (notes[i], start);
        auto& p = notes[i - 1];
        if (p.startBeat + p.lengthBeats > start)
        {
            const double kept = start - p.startBeat;
            std::vector<ExtractedBendPoint> bends;
            for (auto b : p.bends)
            {
                b.position = std::min (b.position * p.lengthBeats / kept, 1.0);
                if (bends.empty() || bends.back().position < 1.0)
                    bends.push_back (b);
            }
            p.bends = std::move (bends);
            p.lengthBeats = kept;
        }
    }
}

// The second note's bends follow the first's along the note they make together.
void NoteBuilder::joinSwells (const InputLevels& in)
{
    constexpr double kReach = 0.03, kBeatReach = 0.05, kHeldBeatReach = 0.1, kOwnAttack = 0.05;
    if (notes.size() < 2 || in.db.empty() || ! (in.seconds > 0.0))
        return;
    const double bps = tempo / 60.0;
    const auto seconds = [&] (double beat) { return (beat - startBeat) / bps; };
    std::vector<std::pair<double, double>> spans;
    for (const auto& n : notes)
        spans.emplace_back (seconds (n.startBeat), seconds (n.startBeat + n.lengthBeats));
    std::vector<double> onsets;
    for (const auto& o : in.onsets)
        if (o.strength > 1.5)
            onsets.push_back (o.begins * in.seconds);
    const auto rises = attackRises (in.db, in.seconds, onsets);
    const BetweenPartials between (params.input, params.inputCount, rate);
    double attack = -1.0;
    // (no stroke's burst between the partials at the cut; where one would show and none does, two
    // voices beat: the second may follow within 50 ms and the level climb back up to 20 ms sooner
    // (`beatSooner`), read on the level smoothed over three blocks, which a low tone's period sets
    // swinging from block to block; the first note's own attack is no burst)
    const auto smooth = smoothedLevels (in.db), smoothBright = smoothedLevels (in.bright);
    const auto swellsThrough = [&] (const ExtractedNote& a, double cut, double end, double gap) {
        const double hz = 440.0 * std::pow (2.0, (a.pitch + a.centsOffset / 100.0 - 69.0) / 12.0), after = seconds (a.startBeat) + kOwnAttack;
        if (gap <= kReach && comesBackWithoutAttack (in.db, in.bright, in.seconds, attack, cut, end))
            return ! between.around (hz, cut, after).struck();
        const auto reading = between.around (hz, cut, after);
        if (comesBackWithoutAttack (smooth, smoothBright, in.seconds, attack, cut, end, -beatSooner (attack)) && reading.unstruck())
            return true;
        // (two voices beating cancel the partials one by one; a key let go sinks them all at once)
        return beatsAt (params.input, params.inputCount, rate, hz, cut, onsetNear (onsets, cut), reading);
    };
    // (the ring beating on in step through the cut, where its deep trough may lose the reading for
    // up to 100 ms, with no stroke's burst there)
    const auto beatsThrough = [&] (const ExtractedNote& a, double cut, double end) {
        const double hz = 440.0 * std::pow (2.0, (a.pitch + a.centsOffset / 100.0 - 69.0) / 12.0);
        return ! between.around (hz, cut, seconds (a.startBeat) + kOwnAttack).struck()
            && heldBeatAt (params.input, params.inputCount, rate, hz, seconds (a.startBeat), cut, end);
    };
    std::vector<ExtractedNote> out;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        if (! out.empty())
        {
            auto& a = out.back();
            const double gap = spans[i].first - seconds (a.startBeat + a.lengthBeats);
            if (a.pitch == n.pitch && n.startBeat > a.startBeat
                && ((gap <= kBeatReach && swellsThrough (a, spans[i].first, spans[i].second, gap))
                    || (gap <= kHeldBeatReach && beatsThrough (a, spans[i].first, spans[i].second))))
            {
                if (n.startBeat + n.lengthBeats > a.startBeat + a.lengthBeats)
                    joinNoteInto (a, n);
                continue;
            }
        }
        attack = attackAround (rises, spans[i].first);
        out.push_back (std::move (n));
    }
    notes = std::move (out);
}

} // namespace tq
