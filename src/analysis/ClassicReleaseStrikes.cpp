#include "analysis/ClassicReleaseStrikes.h"

#include "analysis/BetweenPartials.h"
#include "analysis/ClassicNoteEdits.h"

#include <algorithm>
#include <cmath>

namespace tq
{

bool beginsAtReleaseStrike (const SketchNote& n, const InputLevels& in, const ClassicExtractRequest& q)
{
    if (q.input == nullptr || in.db.empty() || ! (in.seconds > 0.0) || ! (q.tempo > 0.0))
        return false;
    const BetweenPartials between (q.input, q.inputCount, q.inputRate);
    const double t = (n.start - q.inputStartBeat) * 60.0 / q.tempo, hz = 440.0 * std::pow (2.0, (n.pitch - 69.0) / 12.0);
    // (read from 120 ms before t to 70 ms after it: it looks from 20 ms before t to 20 ms after)
    return ! between.strikesInRelease (in.db, in.seconds, hz, t - 0.12, t + 0.07).empty();
}

void splitAtReleaseStrikes (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q)
{
    splitAtBetweenPartials (notes, in, q, &BetweenPartials::strikesInRelease);
}

} // namespace tq
