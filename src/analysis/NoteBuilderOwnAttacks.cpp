// The native note builder's starts read at a note's own attack: after a tone that beats, where
// the new key's partials come in rather than where the level climbed out of the beat's trough
// (or where its key came to outsound the key before's release before it sounded);
// an attack whose tone the pitch frames find only at its second rise, at its first; and a quiet
// note under the release of the note before, at its first frames left unvoiced for their level
// alone or where its key's partials climbed.

#include "analysis/KeyChangeStarts.h"
#include "analysis/LeadStarts.h"
#include "analysis/NoteBuilder.h"
#include "analysis/NoteBuilderEdits.h"
#include "analysis/OwnAttacks.h"
#include "analysis/RestrikeLevels.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// n begun `by` beats later, its bends kept where they lie in time.
void startLater (ExtractedNote& n, double by)
{
    const double length = n.lengthBeats - by;
    std::vector<ExtractedBendPoint> kept;
    for (const auto& b : n.bends)
    {
        const double at = (b.position * n.lengthBeats - by) / length;
        if (at >= 0.0)
            kept.push_back ({ at, b.cents, b.confidence });
        else if (kept.empty() || kept.front().position > 0.0)
            kept.insert (kept.begin(), { 0.0, b.cents, b.confidence });
        else
            kept.front() = { 0.0, b.cents, b.confidence };
    }
    n.bends = std::move (kept);
    n.startBeat += by;
    n.lengthBeats = length;
}

// n ended `by` beats later, its last bend held over the gain.
void endLater (ExtractedNote& n, double by)
{
    const double length = n.lengthBeats + by;
    for (auto& b : n.bends)
        b.position = b.position * n.lengthBeats / length;
    if (! n.bends.empty())
    {
        auto last = n.bends.back();
        last.position = 1.0;
        n.bends.push_back (last);
    }
    n.lengthBeats = length;
}

} // namespace

// A note on another key than the note before (which reads on to 150 ms or less before it)
// begins at its own attack (`ownAttackStart`): a climb out of the trough of the tone before's
// beat can read as its rise; or, begun before its key's partials held apart from the key
// before's come in, where they do (`resolvedAttackStart`). The note before, when it read on to
// the start, reads on to there.
void NoteBuilder::startAtOwnAttacks()
{
    constexpr double kGap = 0.15;
    if (notes.size() < 2 || params.input == nullptr || params.inputCount <= 0 || ! (tempo > 0.0))
        return;
    const double bps = tempo / 60.0;
    const auto secondsOf = [&] (double beat) { return (beat - startBeat) / bps; };
    for (size_t i = 1; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        auto& p = notes[i - 1];
        const double t = secondsOf (n.startBeat), pEnd = secondsOf (p.startBeat + p.lengthBeats);
        if (p.pitch == n.pitch || pEnd < t - kGap)
            continue;
        const double end = secondsOf (n.startBeat + n.lengthBeats);
        double at = ownAttackStart (params.input, params.inputCount, rate, t, end, n.pitch, p.pitch);
        if (at <= t)
            at = resolvedAttackStart (params.input, params.inputCount, rate, t, end, n.pitch, p.pitch);
        if (at <= t)
            continue;
        startLater (n, (at - t) * bps);
        if (pEnd >= t - 0.01 && pEnd < at)
            endLater (p, (at - pEnd) * bps);
    }
}

// An attack can rise twice, or sound quiet at first: its pitch frames stay unvoiced until the
// tone comes up, and the note is begun there, 0.1 s or more after it sounds. A note whose start
// follows, by 30 to 400 ms, an onset over the threshold (after the note before it ended) as loud
// as the note's first 50 ms within 15 dB, from which the sound went on, never 15 dB under that
// attack's level, over which no pitch frame read another key and from which its key's own
// partials sound, begins at that onset's rise.
void NoteBuilder::startAtFirstRises()
{
    if (notes.empty() || count == 0 || ! (tempo > 0.0))
        return;
    constexpr double kBack = 0.4, kLater = 0.03, kHolds = 15.0, kAttack = 0.02, kTone = 0.05;
    const double bps = tempo / 60.0;
    const auto secondsOf = [&] (double beat) { return (beat - startBeat) / bps; };
    const auto frameAt = [&] (double seconds) {
        return std::clamp (static_cast<int> (std::lround ((seconds - energyTime (0)) / hopTime)), 0, count - 1);
    };
    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        const double t = secondsOf (n.startBeat), before = i > 0 ? secondsOf (notes[i - 1].startBeat + notes[i - 1].lengthBeats) : 0.0;
        const int last = frameAt (t - kLater);
        int from = -1;
        for (int k = frameAt (std::max (t - kBack, before)); k <= last && from < 0; ++k)
            if (energyTime (k) >= before && energyTime (k) <= t - kLater && ev.frames[static_cast<size_t> (k)].onsetStrength > onsetThreshold)
                from = k;
        if (from < 0)
            continue;
        double attack = -200.0;
        for (int k = from; k <= std::min (from + static_cast<int> (std::lround (kAttack / hopTime)), count - 1); ++k)
            attack = std::max (attack, hopDb[static_cast<size_t> (k)]);
        // (as loud as the tone it begins, within 15 dB: no blip of the render's own before its sound)
        double tone = -200.0;
        for (int k = frameAt (t); k <= frameAt (t + kTone); ++k)
            tone = std::max (tone, hopDb[static_cast<size_t> (k)]);
        bool holds = attack >= tone - kHolds;
        for (int k = from; k <= frameAt (t) && holds; ++k)
            holds = hopDb[static_cast<size_t> (k)] >= attack - kHolds;
        // (the pitch frames whose windows are centred from the onset to the start)
        for (int k = std::max (std::min (from, from - energyLag) - 2, 0); k <= frameAt (t) && holds; ++k)
            if (frameTime (k) >= energyTime (from) && frameTime (k) <= t && voiced (k))
                holds = std::abs (track[static_cast<size_t> (k)] - n.pitch) <= 0.5;
        // (and its key's own partials sound from the onset, within 15 dB of their level at the
        // start, over those of the key before: not that tone's shiver or a noise before)
        if (holds && params.input != nullptr && params.inputCount > 0)
        {
            const int other = i > 0 ? notes[i - 1].pitch : n.pitch, shared = other == n.pitch ? 0 : 8;
            const int window = powerOfTwoBlock (0.064, rate, 256);
            const auto keyAt = [&] (double u, int key, int off) {
                return keyLevelDb (params.input, params.inputCount, rate, static_cast<std::int64_t> (std::llround (u * rate)), window, key,
                                   off, shared);
            };
            const double half = 0.5 * window / rate, rise = energyTime (from) + half;
            const double mine = keyAt (rise, n.pitch, other);
            holds = mine >= keyAt (t + half, n.pitch, other) - kHolds && (shared == 0 || mine >= keyAt (rise, other, n.pitch));
        }
        const double start = std::max (onsetTime (from), before);
        if (holds && start <= t - kLater)
            startNoteEarlier (n, startBeat + start * bps);
    }
}

// A quiet note that takes over under the release of the note before, with no attack of its own,
// has frames whose pitch is clear and on its key but left unvoiced for their level (a frame is
// sure only well over the input's floor): the note is voiced only once it has grown, up to
// 0.3 s after it sounds. A note on another key whose frames before its start, back to the note
// before's end (400 ms at most), read its key as their strongest pitch (over half the votes),
// as sure as a voiced frame but for their level (periodicity and flatness), at a level within
// 12 dB of its own over its first 100 ms, for 30 ms or more from within 30 ms of that end,
// begins at the first of them.
void NoteBuilder::startAtUnsureFrames()
{
    constexpr double kBack = 0.4, kOwn = 0.1, kRun = 0.03, kOnKey = 0.5, kVotes = 0.5, kSure = 0.5, kUnder = 12.0, kTakesOver = 0.03;
    if (notes.size() < 2 || count == 0 || ! (tempo > 0.0))
        return;
    const double bps = tempo / 60.0;
    const auto secondsOf = [&] (double beat) { return (beat - startBeat) / bps; };
    const auto frameAt = [&] (double seconds) {
        return std::clamp (static_cast<int> (std::lround ((seconds - frameTime (0)) / hopTime)), 0, count - 1);
    };
    for (size_t i = 1; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        const auto& p = notes[i - 1];
        const double t = secondsOf (n.startBeat), pEnd = secondsOf (p.startBeat + p.lengthBeats);
        if (p.pitch == n.pitch || pEnd > t)
            continue;
        double own = -200.0;
        for (int k = frameAt (t); k <= frameAt (t + kOwn); ++k)
            own = std::max (own, static_cast<double> (ev.frames[static_cast<size_t> (k)].level));
        int first = -1;
        for (int k = frameAt (t) - 1; k >= 0 && frameTime (k) < t && frameTime (k) > std::max (pEnd, t - kBack); --k)
        {
            const auto& f = ev.frames[static_cast<size_t> (k)];
            // (the frame's confidence before it is scaled by its level over the floor)
            const double sure = f.periodicity * (1.0 - std::clamp (2.0 * (f.flatness - 0.2), 0.0, 1.0));
            if (voiced (k) || f.candidateCount < 1 || std::abs (midiOf (f.candidateHz[0]) - n.pitch) > kOnKey || f.candidateWeight[0] <= kVotes
                || sure < kSure || f.level < own - kUnder)
                break;
            first = k;
        }
        // (taking over where the note before ends: after a rest, a window still reading
        // silence before a note's sound also leaves frames unvoiced)
        if (first >= 0 && frameTime (first) <= t - kRun && frameTime (first) <= pEnd + kTakesOver)
            startNoteEarlier (n, startBeat + frameTime (first) * bps);
    }
}

// A quiet note on another key taking over under the release of the note before (which reads on
// to within 30 ms of it), with no attack of its own at its start, begins where its key's
// partials climbed (`quietAttackStart`); the note before ends there.
void NoteBuilder::startAtQuietAttacks()
{
    constexpr double kTakesOver = 0.03, kKept = 0.06;
    if (notes.size() < 2 || params.input == nullptr || params.inputCount <= 0 || ! (tempo > 0.0))
        return;
    const double bps = tempo / 60.0;
    const auto secondsOf = [&] (double beat) { return (beat - startBeat) / bps; };
    for (size_t i = 1; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        auto& p = notes[i - 1];
        const double t = secondsOf (n.startBeat), pStart = secondsOf (p.startBeat), pEnd = secondsOf (p.startBeat + p.lengthBeats);
        if (p.pitch == n.pitch || pEnd < t - kTakesOver || startsAtAnAttack (t))
            continue;
        const double at = quietAttackStart (params.input, params.inputCount, rate, pStart + kKept, t, secondsOf (n.startBeat + n.lengthBeats),
                                            n.pitch, p.pitch);
        if (at >= t)
            continue;
        if (pEnd > at)
            endNoteAt (p, (at - pStart) * bps);
        startNoteEarlier (n, startBeat + at * bps);
    }
}

} // namespace tq
