#include "analysis/ClassicRepeatedAttacks.h"

#include "analysis/AttackRecurrence.h"
#include "analysis/ClassicNoteEdits.h"
#include "analysis/RestrikeLevels.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// The note's curve (semitones from its key) at x (0..1 of its length), on the line between its points.
double curveAt (const SketchNote& n, double x)
{
    if (n.points.empty())
        return 0.0;
    if (x <= n.points.front().x)
        return n.points.front().y;
    for (size_t k = 1; k < n.points.size(); ++k)
        if (x <= n.points[k].x)
        {
            const auto &a = n.points[k - 1], &b = n.points[k];
            return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
        }
    return n.points.back().y;
}

// Whether n, sounding from `begins` to `ends` (seconds), holds one key over the `side` seconds
// either side of t: the key each side read from its curve at nine points.
bool holdsItsKey (const SketchNote& n, double begins, double ends, double t, double side)
{
    const auto keyOver = [&] (double from, double to) {
        double sum = 0.0;
        for (int i = 0; i <= 8; ++i)
            sum += curveAt (n, (from + (to - from) * i / 8.0 - begins) / (ends - begins));
        return std::lround (sum / 9.0);
    };
    return keyOver (std::max (t - side, begins), t) == keyOver (t, std::min (t + side, ends));
}

// How far a held note's level dips on its own (`letGoBefore` over the 50 ms after each block)
// from 200 ms after `begins` to 100 ms before t: the most it reads there, 0 where none.
double wobbleBefore (const std::vector<double>& db, double seconds, double begins, double t)
{
    double most = 0.0;
    if (! (seconds > 0.0))
        return most;
    for (double u = begins + 0.2; u < t - 0.1; u += seconds)
        most = std::max (most, letGoBefore (db, seconds, u, 0.05));
    return most;
}

} // namespace

void splitAtRepeatedAttacks (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q)
{
    constexpr double kSide = 0.12, kLeastDip = 2.5, kMostDip = 10.0, kAfter = 0.05;
    if (notes.empty() || q.input == nullptr || q.inputCount <= 0 || in.db.empty() || ! (in.seconds > 0.0) || ! (q.tempo > 0.0))
        return;
    AttackRecurrence recurrence (q.input, q.inputCount, q.inputRate);
    splitNotesAtMoments (notes, q, [&] (const SketchNote& n, double from, double to) {
        std::vector<double> cuts;
        const double hz = 440.0 * std::pow (2.0, (n.pitch - 69.0) / 12.0);
        for (double begins = from;;)
        {
            const double t = recurrence.find (begins, to, hz);
            if (t < 0.0 || ! holdsItsKey (n, from, to, t, kSide))
                break;
            const double dip = letGoBefore (in.db, in.seconds, t, kAfter);
            if (dip < kLeastDip || dip > kMostDip || dip <= wobbleBefore (in.db, in.seconds, begins, t))
                break;
            cuts.push_back (t);
            begins = t;
        }
        return cuts;
    });
}

} // namespace tq
