/*
 * Picks one pitch per frame from the candidates, or -1.0 where the frame is unvoiced. A forward
 * pass finds the cheapest way into each state and remembers its predecessor, a backward pass reads
 * the winning path out, and a running median then smooths it. Each frame's costs build on those of
 * the frame before, so frames have to be taken in order. A set cancel flag ends the work with -1.0
 * for every frame, which looks like a wholly unvoiced result, so only the flag itself tells the
 * two apart.
 */
#include "analysis/NoteBuilder.h"

#include "analysis/ExtractMath.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// A Viterbi path over each frame's four candidates and an unvoiced state: a candidate costs the
// log of its weight times the frame's confidence, a move between pitches its speed.
std::vector<double> NoteBuilder::trackPitch (const PitchEvidence& ev, const std::atomic<bool>* cancel)
{
    const int n = static_cast<int> (ev.frames.size());
    std::vector<double> out (static_cast<size_t> (n), -1.0);
    if (n == 0 || ! (ev.sampleRate > 0.0) || ev.hop < 1)
        return out;
    const double hopTime = ev.hop / ev.sampleRate;
    constexpr int kStates = 5, kUnvoiced = 4;
    // Starting at unvoiced keeps each entry a valid state index, even those of frame 0, which the
    // trace back reads but no move ever writes.
    std::vector<unsigned char> back (static_cast<size_t> (n) * kStates, kUnvoiced);
    double cost[kStates], next[kStates], emit[kStates], pitch[kStates], prevPitch[kStates];

    const auto emission = [&] (int k) {
        const auto& f = ev.frames[static_cast<size_t> (k)];
        for (int j = 0; j < 4; ++j)
        {
            // The 1e-4 keeps the log finite: a candidate of weight 0 costs about 9.2, far below
            // the 1e9 that marks an empty slot.
            emit[j] = f.candidateCount >= j + 1 ? -std::log (static_cast<double> (f.candidateWeight[j]) * f.confidence + 1e-4) : 1e9;
            pitch[j] = f.candidateCount >= j + 1 ? midiOf (f.candidateHz[j]) : 0.0;
        }
        emit[kUnvoiced] = -std::log (1.0 - static_cast<double> (f.confidence) + 1e-4);
    };

    emission (0);
    for (int j = 0; j < kStates; ++j)
    {
        cost[j] = emit[j];
        prevPitch[j] = pitch[j];
    }
    for (int k = 1; k < n; ++k)
    {
        if ((k & 63) == 0 && cancelIsSet (cancel))
            return std::vector<double> (static_cast<size_t> (n), -1.0);
        emission (k);
        for (int j = 0; j < kStates; ++j)
        {
            next[j] = 1e18;
            if (emit[j] > 1e8)
                continue;
            double best = 0.0;
            int from = -1;
            for (int i = 0; i < kStates; ++i)
            {
                if (cost[i] > 1e17)
                    continue;
                // At a hop of 5.33 ms a semitone costs 1.5 and four or more the cap of 6; a
                // shorter hop makes the same step dearer.
                double t;
                if (i == kUnvoiced && j == kUnvoiced)
                    t = 0.0;
                else if (i == kUnvoiced || j == kUnvoiced)
                    t = 2.5;
                else
                    t = std::min (1.5 * std::abs (prevPitch[i] - pitch[j]) * 0.00533 / hopTime, 6.0);
                const double c = cost[i] + t;
                if (from < 0 || c < best)
                {
                    best = c;
                    from = i;
                }
            }
            if (from >= 0)
            {
                next[j] = emit[j] + best;
                back[static_cast<size_t> (k) * kStates + static_cast<size_t> (j)] = static_cast<unsigned char> (from);
            }
        }
        for (int j = 0; j < kStates; ++j)
        {
            cost[j] = next[j];
            prevPitch[j] = pitch[j];
        }
    }

    int state = 0;
    for (int j = 1; j < 4; ++j)
        if (cost[j] < cost[state])
            state = j;
    // On a tie the candidate wins, as unvoiced must be strictly cheaper.
    if (cost[kUnvoiced] < cost[state] || ! (cost[state] < 1e18))
        state = kUnvoiced;

    // Trace back; the candidates' pitches are read again per frame.
    std::vector<int> states (static_cast<size_t> (n));
    for (int k = n - 1; k >= 0; --k)
    {
        if ((k & 255) == 0 && cancelIsSet (cancel))
            return std::vector<double> (static_cast<size_t> (n), -1.0);
        states[static_cast<size_t> (k)] = state;
        state = back[static_cast<size_t> (k) * kStates + static_cast<size_t> (state)];
    }
    for (int k = 0; k < n; ++k)
    {
        const int s = states[static_cast<size_t> (k)];
        const auto& f = ev.frames[static_cast<size_t> (k)];
        out[static_cast<size_t> (k)] = s == kUnvoiced || s >= f.candidateCount ? -1.0 : midiOf (f.candidateHz[s]);
    }

    // Odd, so that the window has a middle frame: a 4 ms hop gives 4, raised to 5, two frames on
    // either side.
    int width = std::max (static_cast<int> (std::lround (0.016 / hopTime)), 3);
    if (width % 2 == 0)
        ++width;
    const int half = width / 2;
    if (2 * half >= n)
        return out;
    // The medians read this copy, so a smoothed frame never feeds a later window.
    const auto raw = out;
    std::vector<double> window;
    for (int k = half; k < n - half; ++k)
    {
        if ((k & 255) == 0 && cancelIsSet (cancel))
            return std::vector<double> (static_cast<size_t> (n), -1.0);
        window.clear();
        bool all = true;
        for (int m = k - half; m <= k + half && all; ++m)
        {
            all = raw[static_cast<size_t> (m)] >= 0.0;
            window.push_back (raw[static_cast<size_t> (m)]);
        }
        // A window touching an unvoiced frame leaves its middle as tracked, so -1.0 never mixes
        // into a median.
        if (all)
            out[static_cast<size_t> (k)] = upperMedian (window);
    }
    return out;
}

} // namespace tq
