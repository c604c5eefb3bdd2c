/*
 * Turns the request's input into short-block levels, then into a list of onsets ordered by where
 * they begin. Energy novelty gives the first onsets; returns out of dips then either move an
 * onset's rise back or add a weak onset of their own. The dip returns also help divide the sound
 * into passages, whose two flags in turn decide whether even-toned dips are added. The steps
 * therefore depend on their order: levels, onsets, returns, passages and flags, even-toned
 * returns, merging, sorting.
 */
#include "analysis/ClassicInputLevels.h"

#include "analysis/ClassicNoiseFloor.h"
#include "analysis/ClassicRestrike.h"
#include "analysis/ExtractMath.h"
#include "analysis/RestrikeLevels.h"

#include <algorithm>
#include <cmath>

namespace tq
{

InputLevels InputLevels::of (const ClassicExtractRequest& q)
{
    InputLevels out;
    if (q.input == nullptr || q.inputCount <= 0 || ! (q.inputRate > 0.0))
        return out;
    const int block = powerOfTwoBlock (0.0055, q.inputRate);
    out.seconds = block / q.inputRate;
    out.db = blockLevelsDb (q.input, q.inputCount, block);
    out.bright = brightLevelsDb (q.input, q.inputCount, block);
    // over a recording's steady noise, the levels of what sounds over it
    if (const auto noise = inputNoiseFloor (q); noise.present())
    {
        // This comes before the amplitudes and novelty are computed, so onsets, dips and passages
        // are all read from the reduced levels.
        takeNoiseOffLevels (out.db, noise.meanSquare, block);
        takeNoiseOffLevels (out.bright, brightMeanSquareOf (noise), block);
    }
    const auto n = static_cast<std::int64_t> (out.db.size());
    std::vector<double> linear (out.db.size());
    // Novelty works on amplitudes: -20 dB becomes 0.1, and -120 dB or less becomes exactly 0.
    for (size_t k = 0; k < linear.size(); ++k)
        linear[k] = out.db[k] > -120.0 ? std::pow (10.0, out.db[k] / 20.0) : 0.0;
    const auto novelty = energyNovelty (linear, n);
    for (std::int64_t k = 0; k < n;)
    {
        if (novelty[static_cast<size_t> (k)] < kOnsetNovelty)
        {
            ++k;
            continue;
        }
        Onset o { static_cast<int> (k), static_cast<int> (k), 0.0 };
        double bestRise = -1e9;
        for (; k < n && novelty[static_cast<size_t> (k)] >= kOnsetNovelty; ++k)
        {
            o.strength = std::max (o.strength, novelty[static_cast<size_t> (k)]);
            // The last block is compared with itself and gives 0. Equal steps keep the earliest
            // block, so `at` is the block just before the steepest step.
            const double rise = linear[static_cast<size_t> (std::min (k + 1, n - 1))] - linear[static_cast<size_t> (k)];
            if (rise > bestRise)
            {
                bestRise = rise;
                o.at = static_cast<int> (k);
            }
        }
        o.begins = o.rise;
        // With rise 10, at 14 and levels -30, -42, -42, -35 dB, the tie goes to the later block
        // 12, and begins becomes 13.
        for (int j = o.rise; j < o.at; ++j)
            if (out.db[static_cast<size_t> (j)] <= out.db[static_cast<size_t> (o.begins)])
                o.begins = j;
        if (o.at > o.rise)
            o.begins = std::min (o.begins + 1, o.at);
        out.onsets.push_back (o);
    }
    // a slow return out of a dip, which the onsets above can miss, as a weak onset
    // (an onset in the return takes the rise from the trough instead)
    const auto found = out.onsets.size();
    const int near = static_cast<int> (std::lround (0.03 / out.seconds));
    auto returns = dipReturns (out.db, out.seconds);
    // A return whose trough lies within about 30 ms of one already listed is dropped, so earlier
    // sources win, also within the same batch.
    const auto addReturns = [&] (const std::vector<std::pair<int, int>>& more) {
        for (const auto& r : more)
            if (std::none_of (returns.begin(), returns.end(), [&] (const auto& d) { return std::abs (d.first - r.first) <= near; }))
                returns.push_back (r);
    };
    addReturns (reblownReturns (out.db, out.seconds));
    // how each passage dips between its notes and its attacks out of silence shape themselves
    const auto dipsIn = [&] (const SoundPassage& p) {
        return std::count_if (returns.begin(), returns.end(), [&] (const auto& r) { return r.first >= p.from && r.first < p.to; }) >= 2;
    };
    const auto dipsInside = [&] (const SoundPassage& p) {
        std::vector<std::pair<int, int>> strong;
        for (const auto& o : out.onsets)
            if (o.strength > 1.5 && o.at >= p.from && o.at < p.to)
                strong.emplace_back (o.rise, o.at);
        return attacksDipInside (out.db, out.seconds, strong);
    };
    out.passages = soundPassages (out.db, out.bright, out.seconds, [&] (const SoundPassage& a, const SoundPassage& b) {
        return dipsIn (a) != dipsIn (b) || dipsInside (a) != dipsInside (b);
    });
    bool anyDips = false;
    // The flags are settled before the even-toned returns join the list, as `dipsIn` counts
    // whatever `returns` holds when called.
    for (const auto& p : out.passages)
    {
        out.passageDipsBetweenNotes.push_back (dipsIn (p) ? 1 : 0);
        anyDips = anyDips || dipsIn (p);
        out.passageDipsInsideAttacks.push_back (dipsInside (p) ? 1 : 0);
    }
    if (anyDips)
    {
        std::vector<std::pair<int, int>> even;
        for (const auto& r : evenToneDipReturns (out.db, out.seconds))
            if (out.dipsBetweenNotes (r.first))
                even.push_back (r);
        addReturns (even);
    }
    for (const auto& [trough, back] : returns)
    {
        if ((back - trough) * out.seconds > 0.25)
            continue;  // (a decaying tone that never came back)
        bool taken = false;
        // Only onsets from novelty are compared, not those appended by this loop.
        for (size_t k = 0; k < found; ++k)
        {
            const auto& o = out.onsets[k];
            if (o.at >= trough && o.at <= back + near)
            {
                out.onsets[k].rise = std::min (o.rise, trough);
                taken = true;
            }
            // a strong onset soon after the trough is the new note's attack, read as it is
            taken = taken || (o.at >= trough && o.at <= back + 3 * near && o.strength > 1.5);
        }
        // Strength 0 marks it as weak; its rise and beginning are both the trough.
        if (! taken)
            out.onsets.push_back ({ trough, back, 0.0, trough });
    }
    // The appended returns sit at the end until sorted; on equal beginnings the novelty onsets
    // stay first.
    std::stable_sort (out.onsets.begin(), out.onsets.end(), [] (const Onset& a, const Onset& b) { return a.begins < b.begins; });
    return out;
}

} // namespace tq
