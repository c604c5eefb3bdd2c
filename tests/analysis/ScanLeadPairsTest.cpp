// A synth lead's melodies drawn from seeds of their own: the square, saw and voice leads (GM 80,
// 81, 85) each rendered in both Debian fonts (fluidsynth at a user's defaults, MIDI written on the
// spot by python3-mido), keys 48 to 84, velocities 40 to 127, a tempo of 70 to 160, most keys
// struck twice with the first let go 15 to 60 ms before the second, brought to a level of -30 to
// -1 dBFS, written as a 24-bit WAV and read the way Scan Audio reads it. Every render is scanned
// natively and by the classic scan at every FFT size and in "BLEND", aubionotes beside; per scan
// the pairs split, precision and recall over the tuning seeds and over the scoring seeds, and the
// pairs the native scan splits that the classic one does not. What is asserted is what each scan
// reaches on either set today, and that no note played once is cut more.
// TQ_LEAD_PAIRS_KEEP (a folder) keeps the renders there, TQ_LEAD_PAIRS_ONLY (a render's name)
// scans that render alone; TQ_SCAN_PRINT_NOTES prints the notes.

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>
#include <sstream>

namespace tq
{
namespace
{

using namespace testscan;

constexpr const char* kFluid = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr const char* kTim = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct Lead
{
    const char* name;
    int program;
};

const std::vector<Lead> kLeads { { "squarelead", 80 }, { "sawlead", 81 }, { "voicelead", 85 } };

// Tuning seeds and scoring seeds: the two never meet.
const std::vector<unsigned> kTuningSeeds { 24101, 24102 }, kScoringSeeds { 34101, 34102 };

struct Drawn
{
    std::vector<SeededNote> notes;
    double levelDb = -6.0;
};

// A melody of about 7 s from a seed.
Drawn drawLeadMelody (unsigned seed)
{
    std::mt19937 random (seed);
    const auto uniform = [&] (double a, double b) { return std::uniform_real_distribution<double> (a, b) (random); };
    Drawn d;
    const double beat = 60.0 / uniform (70.0, 160.0);
    d.levelDb = uniform (-30.0, -1.0);
    d.notes = drawSeededNotes (random, beat, 48, 84, 5.5);
    return d;
}

Piece renderLeadMelody (const test::TempFolder& dir, const std::string& name, int program, const char* font, const Drawn& d)
{
    double rate = kRate;
    auto samples = renderSeededNotes (dir, name, program, d.notes, font, &rate);
    if (peakOf (samples) <= 0.0f)
        return {};
    scaleToDb (samples, d.levelDb);
    return decodedPiece (dir, name, samples, rate, seededTruth (d.notes));
}

// The second notes' onsets of the pairs split.
std::vector<double> splitPairs (const std::vector<notematch::Note>& played, const std::vector<notematch::Note>& found)
{
    std::vector<double> out;
    for (size_t k = 1; k < played.size(); ++k)
        if (std::round (played[k - 1].pitch) == std::round (played[k].pitch) && sameKeyPieces (played[k - 1], found).size() == 1
            && sameKeyPieces (played[k], found).size() == 1)
            out.push_back (played[k].onset);
    return out;
}

struct Tally
{
    int pairs = 0, split = 0, cut = 0, nativeOnly = 0;
    notematch::NoteScore score;
};

TEST (ScanLeadPairs, SeededLeadMelodiesInBothFonts)
{
    test::TempFolder dir ("tq-scanleadpairs-");
    auto scans = everyScan();
    scans.push_back ({ "aubionotes", -2 });
    std::vector<Tally> tuning (scans.size()), scoring (scans.size());
    for (const bool scored : { false, true })
        for (const unsigned seed : scored ? kScoringSeeds : kTuningSeeds)
            for (const auto& lead : kLeads)
                for (const char* font : { kFluid, kTim })
                {
                    const std::string name = std::string (lead.name) + (font == kFluid ? "-fluid-" : "-tim-") + std::to_string (seed);
                    if (const char* only = std::getenv ("TQ_LEAD_PAIRS_ONLY"); only != nullptr && name != only)
                        continue;
                    const auto drawn = drawLeadMelody (seed * 100 + static_cast<unsigned> (lead.program));
                    const auto piece = renderLeadMelody (dir, name, lead.program, font, drawn);
                    ASSERT_GT (piece.samples.size(), static_cast<size_t> (piece.rate)) << "fluidsynth or python3-mido missing";
                    if (const char* keep = std::getenv ("TQ_LEAD_PAIRS_KEEP"))
                        piece.wav.copyFileTo (juce::File (keep).getChildFile (name + ".wav"));
                    const auto byScan = notesOfEachScan (piece, scans);
                    const auto native = splitPairs (piece.notes, byScan.front());
                    std::cout << (scored ? "scoring " : "tuning ") << name << " (" << std::fixed << std::setprecision (1) << drawn.levelDb
                              << " dBFS)\n";
                    for (size_t e = 0; e < scans.size(); ++e)
                    {
                        const auto& notes = byScan[e];
                        const auto got = countRestruck (piece.notes, notes);
                        const auto split = splitPairs (piece.notes, notes);
                        auto& t = (scored ? scoring : tuning)[e];
                        t.pairs += got.pairs;
                        t.split += got.split;
                        t.score += notematch::scoreNotes (piece.notes, notes, 0.05);
                        std::string only;
                        for (const double s : native)
                            if (std::find (split.begin(), split.end(), s) == split.end())
                            {
                                ++t.nativeOnly;
                                only += " " + std::to_string (s).substr (0, 5);
                            }
                        // (a note played once whose key reads as two or more notes over it)
                        for (size_t k = 0; k < piece.notes.size(); ++k)
                        {
                            const bool pairedAfter = k + 1 < piece.notes.size() && std::round (piece.notes[k + 1].pitch) == std::round (piece.notes[k].pitch);
                            const bool pairedBefore = k > 0 && std::round (piece.notes[k - 1].pitch) == std::round (piece.notes[k].pitch);
                            if (! pairedAfter && ! pairedBefore && sameKeyPieces (piece.notes[k], notes).size() > 1)
                                ++t.cut;
                        }
                        std::cout << "  " << scans[e].name << ": split " << got.split << " of " << got.pairs << " (not at" << got.unsplit << ")"
                                  << (only.empty() || e == 0 ? "" : ", native only at" + only) << "\n";
                        if (std::getenv ("TQ_SCAN_PRINT_NOTES") != nullptr)
                            std::cout << "    played" << notematch::notesText (piece.notes) << "\n    found" << notematch::notesText (notes) << "\n";
                    }
                }
    // (per scan of everyScan(), tuning and scoring seeds: pairs split at least, notes cut at most)
    const std::vector<int> splitTuning { 32, 38, 38, 37, 35, 34, 38 }, splitScoring { 29, 28, 29, 28, 27, 27, 28 };
    const std::vector<int> cutScoring { 7, 8, 7, 6, 6, 5, 6 };
    const bool measuring = std::getenv ("TQ_LEAD_PAIRS_ONLY") != nullptr;
    for (size_t e = 0; e + 1 < scans.size() && ! measuring; ++e)
    {
        EXPECT_GE (tuning[e].split, splitTuning[e]) << scans[e].name;
        EXPECT_GE (scoring[e].split, splitScoring[e]) << scans[e].name;
        EXPECT_EQ (tuning[e].cut, 0) << scans[e].name;
        EXPECT_LE (scoring[e].cut, cutScoring[e]) << scans[e].name;
    }
    for (const bool scored : { false, true })
    {
        std::cout << (scored ? "\nScoring seeds" : "\nTuning seeds")
                  << "\n| scan | pairs split | precision | recall | native splits, this scan not | single notes cut |\n|---|---|---|---|---|---|\n";
        for (size_t e = 0; e < scans.size(); ++e)
        {
            const auto& t = (scored ? scoring : tuning)[e];
            std::cout << "| " << scans[e].name << " | " << t.split << "/" << t.pairs << " | " << std::setprecision (2) << t.score.precision()
                      << " | " << t.score.recall() << " | " << t.nativeOnly << " | " << t.cut << " |\n";
        }
    }
    std::cout << std::flush;
}

} // namespace
} // namespace tq
