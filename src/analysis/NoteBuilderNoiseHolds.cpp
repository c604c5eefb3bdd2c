// A held note over a recording's noise kept one note while its partials stand over the floor,
// where its pitch frames lost it for a while (the noise outsounds the tone across the window).

#include "analysis/NoiseFloor.h"
#include "analysis/NoteBuilder.h"
#include "analysis/NoteBuilderEdits.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// A break of the pitch frames a fading tone's note may span.
constexpr double kBreakReach = 0.3;
// Where an attack between the notes would lie, around the break (up to twice as far into the
// second note, whose start its pitch frames may have placed before its attack's steepest step).
constexpr double kAttackReach = 0.05;
// dB the second note's partials may come back over the first's end and still be its tone fading
// (twice the power: a tone sinking into noise does not come back so).
constexpr double kComesBackDb = 3.0;
// Seconds between the readings of the partials through the break.
constexpr double kStep = 0.01;

} // namespace

void NoteBuilder::joinHeldOverNoise()
{
    if (notes.size() < 2 || params.input == nullptr || params.inputCount <= 0 || ! (tempo > 0.0))
        return;
    const int window = ev.shortWindow > 0 ? ev.shortWindow : ev.window;
    if (window <= 0)
        return;
    const auto floor = measureNoiseFloor (params.input, params.inputCount, window, ev.hop, 2 * window, rate);
    if (! floor.present())
        return;
    const double bps = tempo / 60.0;
    const auto seconds = [&] (double beat) { return (beat - startBeat) / bps; };
    // (at each note's own pitch)
    const auto overFloor = [&] (double t, const ExtractedNote& on) {
        const double hz = 440.0 * std::pow (2.0, (on.pitch + on.centsOffset / 100.0 - 69.0) / 12.0);
        return partialsOverFloorDb (params.input, params.inputCount, rate, static_cast<std::int64_t> (std::lround (t * rate)), hz, floor);
    };
    const auto strongestOver = [&] (double from, double to, const ExtractedNote& on) {
        double best = -120.0;
        for (double t = from; t <= to + 1e-9; t += kStep)
            best = std::max (best, overFloor (t, on));
        return best;
    };
    // (any onset, however weak, or a slow return out of a dip: a key struck again under the noise
    // may rise no more than that)
    const auto attackBetween = [&] (double from, double to) {
        const auto frameOf = [&] (double t) { return std::clamp (static_cast<int> (std::lround ((t - energyTime (0)) / hopTime)), 0, count); };
        for (int k = std::max (frameOf (from) - 1, 0); k < std::min (frameOf (to) + 2, count); ++k)
            if (ev.frames[static_cast<size_t> (k)].onsetStrength > 0.0f || (static_cast<size_t> (k) < dipMark.size() && dipMark[static_cast<size_t> (k)] != 0))
                if (const double t = energyTime (k); t >= from && t <= to)
                    return true;
        return false;
    };
    std::vector<ExtractedNote> out;
    for (auto& n : notes)
    {
        if (isCancelled())
            return;
        if (! out.empty())
        {
            auto& a = out.back();
            const double ends = seconds (a.startBeat + a.lengthBeats), begins = seconds (n.startBeat);
            bool holds = a.pitch == n.pitch && begins >= ends - kStep && begins - ends <= kBreakReach
                      && ! attackBetween (ends - kAttackReach, begins + 2.0 * kAttackReach)
                      && strongestOver (begins, begins + kAttackReach, n) <= strongestOver (ends - kAttackReach, ends, a) + kComesBackDb;
            for (double t = ends - kStep; holds && t <= begins + kStep + 1e-9; t += kStep)
                holds = overFloor (t, a) >= kOverFloorDb;
            if (holds)
            {
                joinNoteInto (a, n);
                continue;
            }
        }
        out.push_back (std::move (n));
    }
    notes = std::move (out);
}

} // namespace tq
