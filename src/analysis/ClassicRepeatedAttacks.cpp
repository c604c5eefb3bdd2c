/*
 * Collects, for each note, the moments where its attack recurs and returns them as cuts to
 * splitNotesAtMoments. Candidates are taken one after another, the input's level tested before the
 * key's partials, and the first to fail ends the search in that note, though cuts already found
 * stand.
 */
#include "analysis/ClassicRepeatedAttacks.h"

#include "analysis/AttackRecurrence.h"
#include "analysis/ClassicNoteEdits.h"
#include "analysis/HeldBeats.h"
#include "analysis/RestrikeLevels.h"

#include <algorithm>
#include <cmath>

namespace tq
{

void splitAtRepeatedAttacks (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q)
{
    constexpr double kLeast = 2.5, kMost = 10.0, kUntil = 0.05, kPastAttack = 0.03, kStep = 0.005, kNear = 0.05;
    if (notes.empty() || q.input == nullptr || q.inputCount <= 0 || in.db.empty() || ! (in.seconds > 0.0) || ! (q.tempo > 0.0)
        || ! (q.inputRate > 0.0))
        return;
    AttackRecurrence recurrence (q.input, q.inputCount, q.inputRate);
    splitNotesAtMoments (notes, q, [&] (const SketchNote& n, double from, double to) {
        std::vector<double> cuts;
        const double hz = 440.0 * std::pow (2.0, (n.pitch - 69.0) / 12.0);
        std::vector<int> troughs;
        bool troughsRead = false;
        for (double begins = from;;)
        {
            const double t = recurrence.find (begins, to, hz);
            if (t < 0.0)
                break;
            if (const double dip = letGoBefore (in.db, in.seconds, t, kUntil); dip < kLeast || dip > kMost)
                break;
            // (the key's own partials sink there, on no beat or tremolo of the held tone)
            if (! troughsRead)
            {
                // Read once per note, and only when a candidate has passed the level test, since
                // the troughs span the whole note and serve later candidates too.
                troughs = levelTroughs (partialLevels (q.input, q.inputCount, q.inputRate, hz, from + kPastAttack, to), kStep);
                troughsRead = true;
            }
            // Trough k lies at from + 0.03 + 0.005 k seconds: k = 40 is 0.23 s into the note, so
            // it vouches for a t at 0.26 s.
            const bool sinks = std::any_of (troughs.begin(), troughs.end(), [&] (int k) { return std::abs (from + kPastAttack + k * kStep - t) <= kNear; });
            if (! sinks || beatTroughAt (q.input, q.inputCount, q.inputRate, hz, from, t, to))
                break;
            cuts.push_back (t);
            begins = t;
        }
        return cuts;
    });
}

} // namespace tq
