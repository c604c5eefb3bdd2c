// Bowed strings drawn from fixed seeds: GM violin, viola, cello and contrabass in both Debian
// SoundFonts, each playing melodies of its own seeds (keys over its range, velocities 40 to 127,
// a tempo of 70 to 160, most keys bowed twice with the first let go 15 to 60 ms before the
// second), brought to -30 to -1 dBFS, written as a 24-bit WAV and read the way Scan Audio reads
// it. Every render is scanned by the native engine and the classic one at every FFT size and in
// "BLEND", aubionotes beside; the table is printed per seed set and engine, with each render's
// pairs left one note and its notes that match none played. What is asserted is what the scans
// reach on the tuning and the scoring seeds today, with a margin. TQ_SCAN_PRINT_NOTES prints
// every render's played and found notes.

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

namespace tq
{
namespace
{

using namespace testscan;
using notematch::NoteScore;

struct Bowed
{
    const char* name;
    int program;
    int low, high;
};

const std::vector<Bowed> kBowed { { "violin", 40, 55, 88 }, { "viola", 41, 48, 76 }, { "cello", 42, 36, 69 }, { "contrabass", 43, 28, 55 } };

// The tuning seeds and the scoring seeds never meet.
constexpr unsigned kTuning = 37100, kScoring = 47100;

struct Render
{
    const Bowed* in = nullptr;
    bool scoring = false;
    const char* soundFont = kFluidGm;
    double tempo = 120.0, levelDb = -6.0;
    std::vector<SeededNote> notes;
    Piece piece;
};

Render drawRender (unsigned seed, const Bowed& in, const char* soundFont)
{
    std::mt19937 random (seed);
    Render r;
    r.in = &in;
    r.soundFont = soundFont;
    r.tempo = std::uniform_real_distribution<double> (70.0, 160.0) (random);
    r.levelDb = std::uniform_real_distribution<double> (-30.0, -1.0) (random);
    r.notes = drawSeededNotes (random, 60.0 / r.tempo, in.low, in.high, 5.5);
    return r;
}

bool renderOne (const test::TempFolder& dir, Render& r, const std::string& name)
{
    double rate = 44100.0;
    auto samples = renderSeededNotes (dir, name + "-render", r.in->program, r.notes, r.soundFont, &rate);
    if (samples.empty())
        return false;
    float peak = 0.0f;
    for (float x : samples)
        peak = std::max (peak, std::abs (x));
    if (peak <= 0.0f)
        return false;
    const auto g = static_cast<float> (std::pow (10.0, r.levelDb / 20.0) / peak);
    for (auto& x : samples)
        x *= g;
    std::vector<notematch::Note> truth;
    for (const auto& n : r.notes)
        truth.push_back ({ n.onset, static_cast<double> (n.key), n.length });
    r.piece = decodedPiece (dir, name, samples, rate, truth);
    return r.piece.samples.size() > static_cast<size_t> (rate);
}

// Found notes that match no played note (onset within `within`, same key).
std::string falseNotes (const std::vector<notematch::Note>& played, const std::vector<notematch::Note>& found, double within)
{
    std::string out;
    for (const auto& f : found)
    {
        const bool matched = std::any_of (played.begin(), played.end(), [&] (const notematch::Note& p) {
            return std::abs (p.onset - f.onset) <= within && notematch::pitchMatches (f.pitch, p.pitch);
        });
        if (! matched)
            out += " " + std::to_string (f.onset).substr (0, 5) + "/" + std::to_string (static_cast<int> (std::lround (f.pitch)));
    }
    return out;
}

struct Cell
{
    NoteScore score;
    int pairs = 0, split = 0;
};

std::string cellText (const Cell& c)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision (2) << c.split << "/" << c.pairs << "; " << c.score.precision() << "/" << c.score.recall();
    return s.str();
}

// What each scan keeps on either seed set: pairs split and precision at least (native, 512, 1K,
// 2K, 4K, 8K, BLEND).
struct Floor
{
    int split;
    double precision;
};

// (two pairs and 0.04 under what each reaches today)
const std::map<std::string, std::pair<Floor, Floor>> kFloors {
    { "native", { { 20, 0.67 }, { 15, 0.72 } } },     { "classic512", { { 18, 0.73 }, { 13, 0.68 } } },
    { "classic1K", { { 17, 0.64 }, { 16, 0.67 } } },  { "classic2K", { { 19, 0.66 }, { 18, 0.69 } } },
    { "classic4K", { { 18, 0.70 }, { 17, 0.74 } } },  { "classic8K", { { 19, 0.77 }, { 16, 0.76 } } },
    { "classicBLEND", { { 18, 0.69 }, { 18, 0.75 } } },
};

TEST (ScanBowedStrokes, SeededBowedMelodiesInBothFontsKeepWhatTheyReach)
{
    test::TempFolder dir ("tq-scanbowedstrokes-");
    const auto engines = everyScanAnd ({ { "aubionotes", -2 }, { "aubionotes100ms", -2, 0.1 } });
    std::vector<Render> renders;
    for (const bool scoring : { false, true })
        for (size_t k = 0; k < kBowed.size(); ++k)
            for (const char* font : { kFluidGm, kTimGm })
            {
                const unsigned seed = (scoring ? kScoring : kTuning) + 10 * static_cast<unsigned> (k) + (font == kTimGm ? 1u : 0u);
                auto r = drawRender (seed, kBowed[k], font);
                r.scoring = scoring;
                const std::string name = std::string (kBowed[k].name) + (font == kTimGm ? "-tim" : "-fluid") + (scoring ? "-scoring" : "-tuning");
                ASSERT_TRUE (renderOne (dir, r, name)) << name << ": fluidsynth or python3-mido missing";
                renders.push_back (std::move (r));
            }
    std::vector<std::vector<std::vector<notematch::Note>>> found (renders.size());
    for (size_t k = 0; k < renders.size(); ++k)
        found[k] = notesOfEachScan (renders[k].piece, engines);
    std::map<std::string, Cell> cells[2];
    for (size_t k = 0; k < renders.size(); ++k)
    {
        const auto& r = renders[k];
        std::cout << (r.scoring ? "scoring " : "tuning ") << r.in->name << " (" << (r.soundFont == kTimGm ? "TimGM6mb" : "FluidR3") << ", "
                  << std::fixed << std::setprecision (1) << r.tempo << " BPM, " << r.levelDb << " dBFS):\n";
        if (std::getenv ("TQ_SCAN_PRINT_NOTES") != nullptr)
            std::cout << "  played" << notematch::notesText (r.piece.notes) << "\n";
        for (size_t e = 0; e < engines.size(); ++e)
        {
            const auto score = notematch::scoreNotes (r.piece.notes, found[k][e], engines[e].within);
            const auto pairs = countRestruck (r.piece.notes, found[k][e]);
            auto& c = cells[r.scoring ? 1 : 0][engines[e].name];
            c.score += score;
            c.pairs += pairs.pairs;
            c.split += pairs.split;
            std::cout << "  " << engines[e].name << ": " << score.text() << ", pairs " << pairs.split << "/" << pairs.pairs << " (not at"
                      << pairs.unsplit << "), false" << falseNotes (r.piece.notes, found[k][e], engines[e].within) << "\n";
            if (std::getenv ("TQ_SCAN_PRINT_NOTES") != nullptr)
                std::cout << "    found" << notematch::notesText (found[k][e]) << "\n";
        }
    }
    for (const int set : { 0, 1 })
    {
        std::cout << "\n" << (set == 1 ? "Scoring" : "Tuning") << " seeds\n| engine | pairs split; precision/recall |\n|---|---|\n";
        for (const auto& e : engines)
            std::cout << "| " << e.name << " | " << cellText (cells[set][e.name]) << " |\n";
    }
    std::cout << std::flush;
    for (const int set : { 0, 1 })
        for (const auto& [name, floors] : kFloors)
        {
            const auto& c = cells[set][name];
            const auto& floor = set == 1 ? floors.second : floors.first;
            SCOPED_TRACE (name + (set == 1 ? ", scoring: " : ", tuning: ") + cellText (c));
            EXPECT_GE (c.split, floor.split);
            EXPECT_GE (c.score.precision(), floor.precision);
        }
}

// A key bowed loud, then another bowed at once far more quietly (FluidR3): the old stroke's
// release outsounds the new one until it has fallen 15 dB or more, and the level holds where it
// stops falling, the new stroke having swelled under it. The new note starts where the old one
// was let go, not where its pitch takes over (100 to 200 ms later). What is asserted is what
// each scan reaches today (aubionotes printed beside); the viola's attacks come within 6 dB of
// their level in under 50 ms, and its late starts are left as they were.
struct QuietAfterLoud
{
    const char* name;
    int program;
    std::vector<int> keys;     // each odd one bowed at 115, then the next at 60
    std::vector<int> reached;  // quieter notes begun within 50 ms, per scan of everyScan()
};

void PrintTo (const QuietAfterLoud& c, std::ostream* os) { *os << c.name; }

class ScanBowedQuietAfterLoud : public ::testing::TestWithParam<QuietAfterLoud>
{
};

TEST_P (ScanBowedQuietAfterLoud, TheQuieterKeyStartsWhereTheLoudOneWasLetGo)
{
    const auto& c = GetParam();
    test::TempFolder dir ("tq-scanbowedquiet-");
    Render r;
    const Bowed in { c.name, c.program, 0, 127 };
    r.in = &in;
    r.levelDb = -12.0;
    double on = 0.5;
    for (size_t k = 0; k + 1 < c.keys.size(); k += 2)
    {
        r.notes.push_back ({ c.keys[k], on, 0.49, 115 });
        r.notes.push_back ({ c.keys[k + 1], on + 0.5, 0.6, 60 });
        on += 1.6;
    }
    ASSERT_TRUE (renderOne (dir, r, c.name)) << "fluidsynth or python3-mido missing";
    const auto engines = everyScanAnd ({ { "aubionotes", -2 } });
    const auto found = notesOfEachScan (r.piece, engines);
    for (size_t e = 0; e < engines.size(); ++e)
    {
        int quietRight = 0, quiet = 0;
        for (size_t k = 1; k < r.piece.notes.size(); k += 2, ++quiet)
            quietRight += notematch::scoreNotes ({ r.piece.notes[k] }, found[e]).matched;
        std::cout << c.name << " " << engines[e].name << ": quieter notes begun within 50 ms " << quietRight << " of " << quiet
                  << ", found" << notematch::notesText (found[e]) << "\n";
        if (e < c.reached.size())
        {
            EXPECT_GE (quietRight, c.reached[e]) << engines[e].name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Table, ScanBowedQuietAfterLoud,
                          ::testing::Values (QuietAfterLoud { "cello", 42, { 52, 44, 57, 50, 55, 48 }, { 3, 3, 2, 3, 3, 3, 3 } },
                                             QuietAfterLoud { "viola", 41, { 64, 57, 60, 67, 62, 55 }, { 3, 1, 2, 3, 2, 2, 3 } }),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace tq
