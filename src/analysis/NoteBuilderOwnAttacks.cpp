// The native note builder's starts read at a note's own attack: after a tone that beats, where
// the new key's partials come in rather than where the level climbed out of the beat's trough;
// and an attack whose tone the pitch frames find only at its second rise, at its first.

#include "analysis/KeyChangeStarts.h"
#include "analysis/NoteBuilder.h"
#include "analysis/NoteBuilderEdits.h"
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

// A tone of two voices beats: its level sinks deep and climbs back inside a held note, and a
// climb out of a trough just before the next key's attack reads as that attack's rise, the new
// note begun up to 100 ms before it sounds. The keys' own partials (each key's off every partial
// of the other) tell: where at the note's start its key's partials lie 15 dB or more under their
// top of the 250 ms after it, and the key before sounds there 12 dB or more under its own top
// up to where the new key's partials come within 6 dB of theirs (a window centred on an attack
// reads half of it, 6 dB under), those held 12 dB under their top and 10 dB under the key
// before until 30 ms before that, the note begins there, when that is 30 to 150 ms later. The
// note before, when it read on to the start, reads on to there.
void NoteBuilder::startAtOwnAttacks()
{
    if (notes.size() < 2 || params.input == nullptr || params.inputCount <= 0)
        return;
    constexpr double kAhead = 0.15, kTop = 0.1, kUnder = 15.0, kHeld = 12.0, kOutsound = 10.0, kIn = 6.0, kLater = 0.03, kGap = 0.15,
                     kTrough = 12.0;
    const double bps = tempo / 60.0;
    const int window = powerOfTwoBlock (0.064, rate, 256);
    const double hop = window / 8 / rate;
    const auto secondsOf = [&] (double beat) { return (beat - startBeat) / bps; };
    const auto levelOf = [&] (double u, double pitch, double other) {
        return keyLevelDb (params.input, params.inputCount, rate, static_cast<std::int64_t> (std::llround (u * rate)), window, pitch, other, 8);
    };
    for (size_t i = 1; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        auto& p = notes[i - 1];
        const double t = secondsOf (n.startBeat), pEnd = secondsOf (p.startBeat + p.lengthBeats), nEnd = secondsOf (n.startBeat + n.lengthBeats);
        if (p.pitch == n.pitch || pEnd < t - kGap)
            continue;
        const double reach = std::min (t + kAhead + kTop, nEnd);
        if (reach < t + kLater)
            continue;
        std::vector<double> mine;
        for (double u = t; u <= reach + 1e-9; u += hop)
            mine.push_back (levelOf (u, n.pitch, p.pitch));
        const double top = *std::max_element (mine.begin(), mine.end());
        if (top <= -119.0 || mine.front() > top - kUnder)
            continue;
        size_t k = 0;
        while (k < mine.size() && mine[k] < top - kIn)
            ++k;
        const double at = t + static_cast<double> (k) * hop;
        if (at - t < kLater || at > t + kAhead)
            continue;
        const auto steep = static_cast<size_t> (std::lround (kLater / hop));
        double mineBefore = -120.0, otherTop = -120.0;
        for (size_t j = 0; j + steep < k; ++j)
            mineBefore = std::max (mineBefore, mine[j]);
        for (size_t j = 0; j < k; ++j)
            otherTop = std::max (otherTop, levelOf (t + static_cast<double> (j) * hop, p.pitch, n.pitch));
        if (mineBefore > top - kHeld || otherTop < mineBefore + kOutsound || levelOf (t, p.pitch, n.pitch) > otherTop - kTrough)
            continue;
        startLater (n, (at - t) * bps);
        if (pEnd >= t - 0.01 && pEnd < at)
            endLater (p, (at - pEnd) * bps);
    }
}

// An attack can rise twice, or sound quiet at first: its pitch frames stay unvoiced until the
// tone comes up, and the note is begun there, 0.1 s or more after it sounds. A note whose start
// follows, by 30 to 400 ms, an onset over the threshold (after the note before it ended) from
// which the sound went on, never 15 dB under that attack's level, and over which no pitch frame
// read another key, begins at that onset's rise.
void NoteBuilder::startAtFirstRises()
{
    if (notes.empty() || count == 0)
        return;
    constexpr double kBack = 0.4, kLater = 0.03, kHolds = 15.0, kAttack = 0.02;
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
        bool holds = true;
        for (int k = from; k <= frameAt (t) && holds; ++k)
            holds = hopDb[static_cast<size_t> (k)] >= attack - kHolds;
        // (the pitch frames whose windows are centred from the onset to the start)
        for (int k = std::max (std::min (from, from - energyLag) - 2, 0); k <= frameAt (t) && holds; ++k)
            if (frameTime (k) >= energyTime (from) && frameTime (k) <= t && voiced (k))
                holds = std::abs (track[static_cast<size_t> (k)] - n.pitch) <= 0.5;
        const double start = std::max (onsetTime (from), before);
        if (holds && start <= t - kLater)
            startNoteEarlier (n, startBeat + start * bps);
    }
}

} // namespace tq
