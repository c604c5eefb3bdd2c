// A nylon guitar's keys played again at once (TimGM6mb, program 24): melodies drawn from fixed
// seeds (keys over the guitar's range, velocities 40 to 127, a tempo of 70 to 160, most keys
// struck twice with the first let go 15 to 60 ms before the second, a level of -30 to -1 dBFS),
// rendered by fluidsynth at a user's defaults, written as a 24-bit WAV and read the way Scan
// Audio reads it (decodeScanSource, which takes out where the samples rest: these renders rest
// about 66 dB under their peak). Each is scanned too as its samples lie in the file. A low
// string's short-block levels swing with its waveform by 15 dB or more; before, one of those
// swings read as the dip of a key let go (`RestrikeLevels::heldDipTrough`), and a few samples'
// constant moved which: in the native scan key 48 struck again at 4.126 s began at 4.049 s
// from the file's rest (seed 61008), and key 48 held from 2.925 s was cut at 3.262 and 3.675 s
// (3.736 s as in the file; seed 61028). The classic scan lost extra notes there too. And the
// first pluck of a melody struck again louder within 300 ms read as an attack that swells slowly
// (`attackSwellSeconds`), so that every key played again began where the note before was let go,
// 60 to 85 ms before its pluck, in every engine (seed 61010). aubionotes on each file beside ours.
// TQ_NYLON_SEEDS="a b c" scans those seeds instead and TQ_SCAN_FLUIDR3 renders them in FluidR3
// (no bound asserted then); TQ_SCAN_NATIVE_ONLY scans natively only.

#include "analysis/ScanDecode.h"
#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <random>
#include <sstream>

namespace tq
{
namespace
{

using namespace testscan;
using notematch::scoreNotes;

struct Drawn
{
    std::vector<SeededNote> notes;
    double levelDb = -6.0;
};

Drawn drawNylon (unsigned seed, double seconds)
{
    std::mt19937 random (seed);
    const auto uniform = [&] (double a, double b) { return std::uniform_real_distribution<double> (a, b) (random); };
    Drawn d;
    const double beat = 60.0 / uniform (70.0, 160.0);
    d.levelDb = uniform (-30.0, -1.0);
    d.notes = drawSeededNotes (random, beat, 40, 76, seconds - 1.5);
    return d;
}

// The melody written by python3-mido and rendered by `fluidsynth -F` at its defaults (44.1 kHz,
// gain 0.2), brought to its level.
std::vector<float> renderNylon (const test::TempFolder& dir, const std::string& name, const Drawn& d, const char* soundFont, double& rate)
{
    auto s = renderSeededNotes (dir, name, 24, d.notes, soundFont, &rate);
    scaleToDb (s, d.levelDb);
    return s;
}

std::vector<notematch::Note> scanned (const Piece& p, const ScanEngine& e)
{
    if (e.detail == -2)
        return aubioNotes (p.wav);
    return e.detail == -1 ? asNotes (nativeNotes (p)) : asNotes (classicNotes (p, e.detail));
}

// The found notes on a key played again that begin 50 ms or more before its second pluck,
// while its first sounds.
std::string earlyAgain (const std::vector<notematch::Note>& played, const std::vector<notematch::Note>& found)
{
    std::string out;
    for (size_t k = 1; k < played.size(); ++k)
        if (std::round (played[k - 1].pitch) == std::round (played[k].pitch))
            for (const auto& f : found)
                if (std::abs (f.pitch - played[k].pitch) < 0.5 && f.onset > played[k - 1].onset + 0.05 && f.onset <= played[k].onset - 0.05)
                    out += " " + std::to_string (f.onset).substr (0, 5) + " for " + std::to_string (played[k].onset).substr (0, 5);
    return out;
}

// Whether two scans give the same notes: one on each key, begun within 10 ms of each other.
bool sameNotes (const std::vector<notematch::Note>& a, const std::vector<notematch::Note>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (std::round (a[k].pitch) != std::round (b[k].pitch) || std::abs (a[k].onset - b[k].onset) > 0.01)
            return false;
    return true;
}

TEST (ScanNylonRestrike, KeysPlayedAgainStartAtTheirPluckWhereverTheFileRests)
{
    test::TempFolder dir ("tq-scannylonrestrike-");
    std::vector<unsigned> seeds { 61008, 61028, 61010 };
    const char* chosen = std::getenv ("TQ_NYLON_SEEDS");
    if (chosen != nullptr)
    {
        seeds.clear();
        std::istringstream in (chosen);
        for (unsigned s = 0; in >> s;)
            seeds.push_back (s);
    }
    const bool fluid = std::getenv ("TQ_SCAN_FLUIDR3") != nullptr, bound = chosen == nullptr && ! fluid;

    // played notes the native scan cut in two: from the file's rest key 48 at 3.751 s, its next
    // pluck begun 77 ms early inside it (61008), and key 48 held from 2.925 s (61028); from
    // either read the keys struck again at 0.75, 2.577 and 4.654 s, begun 60 to 85 ms early where
    // the notes before them were let go (61010)
    const std::map<unsigned, std::vector<double>> watched {
        { 61008u, { 3.751 } },
        { 61028u, { 2.925 } },
        { 61010u, { 0.5, 1.892, 3.968 } },
    };
    const auto playedAt = [] (const std::vector<notematch::Note>& played, double onset) {
        std::vector<notematch::Note> out;
        for (const auto& n : played)
            if (std::abs (n.onset - onset) < 0.005)
                out.push_back (n);
        return out;
    };
    const auto engines = std::getenv ("TQ_SCAN_NATIVE_ONLY") != nullptr ? std::vector<ScanEngine> { { "native", -1 } }
                                                                         : everyScanAnd ({ { "aubionotes", -2 } });
    for (const auto seed : seeds)
    {
        const auto d = drawNylon (seed, 7.0);
        double rate = 44100.0;
        const std::string name = "nylon" + std::to_string (seed);
        const auto samples = renderNylon (dir, name + "-render", d, fluid ? kFluidGm : kTimGm, rate);
        ASSERT_GT (samples.size(), static_cast<size_t> (rate)) << "fluidsynth or python3-mido missing";
        const auto truth = seededTruth (d.notes);
        const auto read = decodedPiece (dir, name, samples, rate, truth);
        ASSERT_GT (read.samples.size(), static_cast<size_t> (rate));
        Piece asInFile = read;
        asInFile.samples = readMono (read.wav);
        std::cout << "seed " << seed << " (" << (fluid ? "FluidR3" : "TimGM6mb") << ", " << d.levelDb << " dBFS, " << truth.size()
                  << " notes)\n  played" << notematch::notesText (truth) << "\n";
        for (const auto& e : engines)
        {
            SCOPED_TRACE (std::string (e.name) + ", seed " + std::to_string (seed));
            const auto fromRest = scanned (read, e);
            const auto score = scoreNotes (truth, fromRest);
            const auto pairs = countRestruck (truth, fromRest);
            const auto early = earlyAgain (truth, fromRest);
            std::cout << "  " << e.name << ": " << score.text() << ", pairs split " << pairs.split << " of " << pairs.pairs << " (not at"
                      << pairs.unsplit << "), begun early" << (early.empty() ? " none" : early) << "\n";
            if (e.detail == -2)
                continue;
            const auto asIs = scanned (asInFile, e);
            if (! sameNotes (asIs, fromRest))
                std::cout << "    as in the file" << notematch::notesText (asIs) << "\n    from its rest " << notematch::notesText (fromRest)
                          << "\n";
            // (the native scan gives the same notes from the file's samples and from their rest,
            // and each of the notes it had cut one note)
            if (! bound || e.detail != -1)
                continue;
            EXPECT_TRUE (sameNotes (asIs, fromRest)) << notematch::notesText (asIs) << "\n" << notematch::notesText (fromRest);
            for (const double pluck : watched.at (seed))
            {
                const auto note = playedAt (truth, pluck);
                ASSERT_EQ (note.size(), 1u) << pluck;
                EXPECT_EQ (sameKeyPieces (note.front(), fromRest).size(), 1u) << pluck;
                EXPECT_EQ (sameKeyPieces (note.front(), asIs).size(), 1u) << pluck;
            }
        }
    }
}

} // namespace
} // namespace tq
