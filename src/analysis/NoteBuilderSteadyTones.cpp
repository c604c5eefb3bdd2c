#include "analysis/NoteBuilder.h"

#include "analysis/ExtractMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq
{

// A key held steady with no attack to show (an organ pipe, a reed) played softly: its frames read
// one period clearly all through, but their confidence, scaled by their level over the input's
// floor, stays under one half and the track leaves them unvoiced. A run of such frames holding
// one pitch and its own level (a ring or a release dies away) is voiced on that pitch, where the
// last frames voiced before it are not on its key (that note's ring) and it stands clear of the
// input's own noise.
void NoteBuilder::voiceSteadyTones()
{
    constexpr double kSure = 0.9, kVotes = 0.5, kOnKey = 0.5, kHolds = 3.0, kRun = 0.15, kOverNoise = 20.0, kTail = 0.5, kOverFloor = 0.25;
    if (count == 0 || ! (hopTime > 0.0))
        return;
    const double noise = quietestTwentiethHopDb (ev.frames);
    const auto pitchOf = [&] (int k) { return midiOf (ev.frames[static_cast<size_t> (k)].candidateHz[0]); };
    const auto clear = [&] (int k) {
        const auto& f = ev.frames[static_cast<size_t> (k)];
        // (the frame's confidence before it is scaled by its level over the floor)
        const double sure = f.periodicity * (1.0 - std::clamp (2.0 * (f.flatness - 0.2), 0.0, 1.0));
        return ! voiced (k) && f.candidateCount >= 1 && f.candidateWeight[0] > kVotes && sure >= kSure && f.level >= noise + kOverNoise
               && f.confidence >= kOverFloor;
    };
    const int run = static_cast<int> (std::ceil (kRun / hopTime)), tail = std::max (static_cast<int> (std::lround (kTail / hopTime)), 1);
    for (int a = 0; a < count;)
    {
        if (! clear (a))
        {
            ++a;
            continue;
        }
        const double key = pitchOf (a);
        double held = ev.frames[static_cast<size_t> (a)].level;
        int b = a + 1;
        for (; b < count && clear (b) && std::abs (pitchOf (b) - key) <= kOnKey; ++b)
        {
            const double level = ev.frames[static_cast<size_t> (b)].level;
            if (level < held - kHolds)
                break;
            held = std::max (held, level);
        }
        // (the last frames voiced before it, within half a second, on its key: that note's ring)
        int last = a - 1;
        while (last >= std::max (a - tail, 0) && ! voiced (last))
            --last;
        const bool tailOfNote = last >= std::max (a - tail, 0) && std::abs (track[static_cast<size_t> (last)] - key) <= kOnKey;
        if (b - a >= run && ! tailOfNote)
            for (int k = a; k < b; ++k)
                track[static_cast<size_t> (k)] = pitchOf (k);
        a = b;
    }
}

} // namespace tq
