// A synth lead's key played again more quietly, or let go only a few ms before it sounds again:
// fluidsynth renders of MIDI written on the spot (python3-mido, `fluidsynth -F` at its defaults)
// of the square, saw and voice leads in both Debian fonts, each melody drawn from a seed: pairs on
// keys from 48 to 84, the first at velocity 90 to 127, the second 20 or more under it (down to
// 40), let go 3 to 60 ms before it, each pair followed by another key, brought to a level of -30
// to -1 dBFS. A lead's oscillators start again at each key played (their phases, the filter's
// sweep, the balance of the partials), where the level hardly moves. Each pair should be two
// notes in the native scan and in the classic one at every FFT size and in "BLEND"; what is
// asserted is what each scan splits today (about half), and that no more notes played once are
// cut (aubionotes beside).
// TQ_LEAD_RESTRIKE_SEEDS (a list of seeds) draws other melodies (no floor asserted);
// TQ_LEAD_RESTRIKE_KEEP (a folder) keeps the renders there.

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace tq
{
namespace
{

using namespace testscan;

using LeadNote = SeededNote;

struct Lead
{
    const char* name;
    int program;
};

const std::vector<Lead> kLeads { { "squarelead", 80 }, { "sawlead", 81 }, { "voicelead", 85 } };

// Eight pairs from a seed, each followed by another key; the level in `levelDb`.
std::vector<LeadNote> drawPairs (unsigned seed, double& levelDb)
{
    std::mt19937 random (seed);
    const auto uniform = [&] (double a, double b) { return std::uniform_real_distribution<double> (a, b) (random); };
    const auto between = [&] (int a, int b) { return std::uniform_int_distribution<int> (a, b) (random); };
    levelDb = uniform (-30.0, -1.0);
    std::vector<LeadNote> out;
    double on = 0.5;
    for (int k = 0; k < 8; ++k)
    {
        const int key = between (48, 84), loud = between (90, 127);
        const double length = uniform (0.3, 0.6), gap = between (3, 60) / 1000.0;
        out.push_back ({ key, on, length - gap, loud });
        out.push_back ({ key, on + length, length - 0.01, between (40, loud - 20) });
        const int steps[] { -5, -4, -3, 3, 4, 5, 7 };
        out.push_back ({ std::clamp (key + steps[between (0, 6)], 48, 84), on + 2.0 * length, length - 0.01, between (60, 127) });
        on += 3.0 * length;
    }
    return out;
}

Piece renderLead (const test::TempFolder& dir, const std::string& name, int program, const char* soundFont, unsigned seed)
{
    double levelDb = 0.0;
    const auto notes = drawPairs (seed, levelDb);
    double rate = kRate;
    auto samples = renderSeededNotes (dir, name, program, notes, soundFont, &rate);
    if (peakOf (samples) <= 0.0f)
        return {};
    scaleToDb (samples, levelDb);
    return decodedPiece (dir, name, samples, rate, seededTruth (notes));
}

std::vector<unsigned> seeds()
{
    std::vector<unsigned> out;
    if (const char* list = std::getenv ("TQ_LEAD_RESTRIKE_SEEDS"))
    {
        std::istringstream s (list);
        for (std::string part; std::getline (s, part, ',');)
            out.push_back (static_cast<unsigned> (std::stoul (part)));
        return out;
    }
    return { 21001, 21002 };
}

// Pairs split and notes cut in two (a note played once, on its key, read as two or more) per scan
// over every render, aubionotes last.
TEST (ScanLeadRestrikes, ALeadsKeyPlayedAgainQuietlyOrAtOnceIsTwoNotes)
{
    test::TempFolder dir ("tq-scanleadrestrikes-");
    auto scans = everyScan();
    scans.push_back ({ "aubionotes", -2 });
    std::vector<int> pairs (scans.size()), split (scans.size()), cut (scans.size()), right (scans.size()), found (scans.size()), played (scans.size());
    const auto list = seeds();
    for (const unsigned seed : list)
        for (const auto& lead : kLeads)
            for (const char* font : { kFluidGm, kTimGm })
            {
                const std::string name = std::string (lead.name) + (font == kFluidGm ? "-fluid-" : "-tim-") + std::to_string (seed);
                const auto piece = renderLead (dir, name, lead.program, font, seed * 100 + static_cast<unsigned> (lead.program));
                ASSERT_GT (piece.samples.size(), static_cast<size_t> (piece.rate)) << "fluidsynth or python3-mido missing";
                if (const char* keep = std::getenv ("TQ_LEAD_RESTRIKE_KEEP"))
                    piece.wav.copyFileTo (juce::File (keep).getChildFile (name + ".wav"));
                const auto byScan = notesOfEachScan (piece, scans);
                for (size_t e = 0; e < scans.size(); ++e)
                {
                    const auto& notes = byScan[e];
                    const auto got = countRestruck (piece.notes, notes);
                    const auto score = notematch::scoreNotes (piece.notes, notes, 0.05);
                    pairs[e] += got.pairs;
                    split[e] += got.split;
                    right[e] += score.matched;
                    found[e] += score.found;
                    played[e] += static_cast<int> (piece.notes.size());
                    // (a note played once whose key reads as two or more notes over it)
                    for (size_t k = 0; k < piece.notes.size(); ++k)
                        if (sameKeyPieces (piece.notes[k], notes).size() > 1)
                            ++cut[e];
                    std::cout << name << " " << scans[e].name << ": pairs split " << got.split << " of " << got.pairs << " (not at" << got.unsplit
                              << "), " << score.text() << "\n";
                    if (std::getenv ("TQ_SCAN_PRINT_NOTES") != nullptr)
                        std::cout << "    played" << notematch::notesText (piece.notes) << "\n    found" << notematch::notesText (notes) << "\n";
                }
            }
    // (pairs split at least, notes cut at most, per scan of everyScan())
    const std::vector<int> reached { 48, 42, 48, 52, 52, 44, 49 }, cutAtMost { 10, 24, 24, 22, 23, 15, 25 };
    for (size_t e = 0; e < scans.size(); ++e)
    {
        std::cout << "| " << scans[e].name << " | " << split[e] << " of " << pairs[e] << " | " << right[e] << " of " << played[e] << ", "
                  << found[e] << " found | " << cut[e] << " cut |\n";
        if (scans[e].detail == -2 || std::getenv ("TQ_LEAD_RESTRIKE_SEEDS") != nullptr)
            continue;
        EXPECT_GE (split[e], reached[e]) << scans[e].name;
        EXPECT_LE (cut[e], cutAtMost[e]) << scans[e].name;
    }
}

} // namespace
} // namespace tq
