// Held keyboard notes whose ring beats or trembles as it dies away: the honky-tonk piano (GM 4),
// whose detuned strings beat, and electric piano 2 (GM 6), whose ring trembles, rendered loud
// (fluidsynth at gain 1) in both Debian fonts from melodies drawn from a seed, the last key held a
// second. As the ring beats its level sinks deep and comes back, with no new attack, and the held
// key should be one note in both engines at every FFT size and in "BLEND"; what is asserted is
// what each scan reaches today (renders whose held key is split, of 24 a table). Seeds 1 to 6
// are for tuning a rule, seeds 101 to 106 for scoring it; aubionotes beside.

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>

namespace tq
{
namespace
{

using namespace testscan;

// Six keys from `seed` over 48 to 87, 0.2 s apart, the last held 1 s.
std::vector<PlayedNote> heldLastKey (unsigned seed)
{
    std::mt19937 random (seed);
    std::vector<PlayedNote> notes;
    int last = -1;
    for (int k = 0; k < 6; ++k)
    {
        int key = 48 + static_cast<int> (random() % 40);
        key += key == last ? 3 : 0;
        notes.push_back ({ key, 0.3 + 0.2 * k, k < 5 ? 0.2 : 1.0 });
        last = key;
    }
    return notes;
}

// Renders whose held key the scan gives as two notes or more (found notes on its key that begin
// from 50 ms before it to its end).
struct Split
{
    int renders = 0, split = 0;
    std::string where;
};

// The renders of seeds `from` to `to` read by every scan, each scan (by detail) splitting at most
// `most` of them.
void scoreSeeds (unsigned from, unsigned to, const std::vector<std::pair<int, int>>& most)
{
    test::TempFolder dir ("tq-scantremble-");
    std::vector<Piece> pieces;
    for (unsigned seed = from; seed <= to; ++seed)
        for (const int program : { 3, 5 })
            for (const char* font : { kFluidGm, kTimGm })
            {
                pieces.push_back (fluidNotes (dir, std::to_string (program) + (font == kTimGm ? "-tim-" : "-fluid-") + std::to_string (seed), program,
                                              heldLastKey (seed), { 44100, 1.0, font }));
                ASSERT_GT (pieces.back().samples.size(), static_cast<size_t> (pieces.back().rate)) << "fluidsynth or python3-mido missing";
            }
    for (const auto& e : everyScanAnd ({ { "aubionotes", -2 } }))
    {
        Split s;
        for (const auto& p : pieces)
        {
            const auto notes = e.detail == -2 ? aubioNotes (p.wav) : e.detail < 0 ? asNotes (nativeNotes (p)) : asNotes (classicNotes (p, e.detail));
            const auto& held = p.notes.back();
            int on = 0;
            for (const auto& f : notes)
                on += notematch::pitchMatches (f.pitch, held.pitch) && f.onset >= held.onset - 0.05 && f.onset < held.onset + held.duration ? 1 : 0;
            ++s.renders;
            if (on > 1)
            {
                ++s.split;
                s.where += " " + p.name;
            }
        }
        std::cout << e.name << ": held key split in " << s.split << " of " << s.renders << " renders" << s.where << std::endl;
        if (e.detail == -2)
            continue;
        const auto want = std::find_if (most.begin(), most.end(), [&] (const auto& m) { return m.first == e.detail; });
        ASSERT_NE (want, most.end());
        EXPECT_LE (s.split, want->second) << e.name << ":" << s.where;
    }
}

TEST (ScanHeldTremble, HeldBeatingKeysOfTheTuningSeeds)
{
    scoreSeeds (1, 6, { { -1, 7 }, { kDetail512, 5 }, { kDetail1k, 5 }, { kDetail2k, 5 }, { kDetail4k, 4 }, { kDetail8k, 3 }, { kDetailBlend, 5 } });
}

TEST (ScanHeldTremble, HeldBeatingKeysOfTheScoringSeeds)
{
    scoreSeeds (101, 106, { { -1, 4 }, { kDetail512, 6 }, { kDetail1k, 6 }, { kDetail2k, 6 }, { kDetail4k, 6 }, { kDetail8k, 6 }, { kDetailBlend, 6 } });
}

} // namespace
} // namespace tq
