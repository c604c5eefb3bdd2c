// Low tones through the classic scan's shortest windows. At 512 (and 1K under 86 Hz) a window
// holds a low tone's partials less than two bins apart; they beat in every bin and the grid's
// frames scatter over the rows, so the scan missed most notes under about 175 Hz at 512 that
// it reads at 2K. Melodies drawn from fixed seeds over the low range of a trombone, a French
// horn, a cello, a bassoon and a piano (keys 36 to 55, most struck twice with 15 to 60 ms
// between), rendered by fluidsynth in both Debian SoundFonts and read as Scan Audio reads a WAV,
// are scanned at 512, 1K, 2K and in "BLEND", aubionotes beside (within 50 ms and 100 ms).

#include "analysis/ClassicExtractJob.h"
#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iomanip>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace tq
{
namespace
{

using namespace testscan;
using notematch::NoteScore;
using notematch::scoreNotes;

struct LowProgram
{
    const char* name;
    int program, low, high;
};

const std::vector<LowProgram> kLowPrograms {
    { "trombone", 57, 36, 55 }, { "frenchhorn", 60, 38, 55 }, { "cello", 42, 36, 55 }, { "bassoon", 70, 36, 55 }, { "piano", 0, 36, 55 },
};

// Seeds of these melodies: none of them tunes a rule.
constexpr unsigned kLowSeed = 41700;

// Notes of a quarter to half a second over the program's keys until `seconds`, six of ten played
// twice with the first let go 15 to 60 ms before the second.
std::vector<PlayedNote> lowMelody (unsigned seed, const LowProgram& in, double seconds)
{
    std::mt19937 random (seed);
    const auto between = [&] (int a, int b) { return std::uniform_int_distribution<int> (a, b) (random); };
    std::vector<PlayedNote> notes;
    double on = 0.5;
    int last = -1;
    while (on < seconds - 1.0)
    {
        int key = between (in.low, in.high);
        if (key == last)
            key = key < in.high ? key + 1 : key - 1;
        const double first = between (25, 50) / 100.0;
        if (between (0, 9) < 6)
        {
            const double second = between (25, 50) / 100.0, gap = between (15, 60) / 1000.0;
            notes.push_back ({ key, on, first - gap });
            notes.push_back ({ key, on + first, second - 0.01 });
            on += first + second;
        }
        else
        {
            notes.push_back ({ key, on, first - 0.01 });
            on += first;
        }
        last = key;
    }
    notes.back().length = 0.8;
    return notes;
}

struct Scored
{
    NoteScore score;
    int pairs = 0, split = 0;
};

std::string text (const Scored& s)
{
    std::ostringstream o;
    o << std::fixed << std::setprecision (2) << "P " << s.score.precision() << " R " << s.score.recall() << ", pairs split " << s.split << "/"
      << s.pairs;
    return o.str();
}

TEST (ScanSmallFftLowTones, LowMelodiesReadAtFiveTwelveAsAtTwoK)
{
    test::TempFolder dir ("tq-scansmallfftlow-");
    const std::vector<ScanEngine> engines { { "classic512", kDetail512 },     { "classic1K", kDetail1k },      { "classic2K", kDetail2k },
                                            { "classicBLEND", kDetailBlend }, { "aubionotes", -2 },            { "aubionotes100ms", -2, 0.1 } };
    std::vector<Scored> total (engines.size());
    unsigned seed = kLowSeed;
    for (const auto& in : kLowPrograms)
        for (const char* font : { kFluidGm, kTimGm })
        {
            FluidRender how;
            how.soundFont = font;
            const auto notes = lowMelody (seed++, in, 6.0);
            auto rendered = fluidNotes (dir, std::string (in.name) + (font == kFluidGm ? "-fluid" : "-tim"), in.program, notes, how);
            ASSERT_GT (rendered.samples.size(), static_cast<size_t> (rendered.rate)) << in.name << ": fluidsynth or python3-mido missing";
            auto p = decodedPiece (dir, rendered.name + "-scan", rendered.samples, rendered.rate, rendered.notes);
            ASSERT_FALSE (p.samples.empty());
            const auto aubio = aubioNotes (p.wav);
            std::cout << in.name << (font == kFluidGm ? " (FluidR3)" : " (TimGM6mb)") << ":";
            for (size_t e = 0; e < engines.size(); ++e)
            {
                const auto found = engines[e].detail == -2 ? aubio : asNotes (classicNotes (p, engines[e].detail));
                Scored s;
                s.score = scoreNotes (p.notes, found, engines[e].within);
                const auto pairs = countRestruck (p.notes, found);
                s.pairs = pairs.pairs;
                s.split = pairs.split;
                total[e].score += s.score;
                total[e].pairs += s.pairs;
                total[e].split += s.split;
                std::cout << " " << engines[e].name << " " << text (s) << ";";
            }
            std::cout << "\n";
        }
    for (size_t e = 0; e < engines.size(); ++e)
        std::cout << "all " << engines[e].name << ": " << text (total[e]) << "\n";
    // 512 reads these tones about as the longer window does (it found 9 % of the notes, 7 of 53
    // pairs split, where 2K finds 70 %, 37 pairs); these floors lie a margin under what it reaches
    const auto& at512 = total[0];
    const auto& at2k = total[2];
    EXPECT_GE (at512.score.recall(), 0.55);
    EXPECT_GE (at512.score.recall(), at2k.score.recall() - 0.1);
    EXPECT_GE (at512.score.precision(), at2k.score.precision() - 0.05);
    EXPECT_GE (at512.split, at2k.split * 2 / 3);
}

// The roll's run hands the grid's window size to the extractor with the input: the job's notes
// of a trombone's low keys at 512 are those the scan's passes find reading them through the
// longer window.
TEST (ScanSmallFftLowTones, TheRollsRunReadsLowTonesAsTheScanDoes)
{
    test::TempFolder dir ("tq-scansmallfftjob-");
    auto p = fluidNotes (dir, "trombone", 57, { { 43, 0.5, 0.5 }, { 43, 1.05, 0.5 }, { 48, 1.6, 0.6 } });
    ASSERT_GT (p.samples.size(), static_cast<size_t> (p.rate)) << "fluidsynth or python3-mido missing";
    const auto direct = classicNotes (p, kDetail512);
    ASSERT_GE (direct.size(), 2u);
    SpectralAnalysisOutput out;
    ASSERT_TRUE (analyseAt (p, kDetail512, out));
    const auto q = classicRequestOf (out, p.samples, p.rate);
    ClassicExtractInput input { std::make_shared<const std::vector<float>> (p.samples), p.rate, 0.0, 512, 440.0 };
    ClassicExtractJob job;
    std::mutex mutex;
    std::vector<NoteData> got;
    bool done = false;
    ASSERT_TRUE (job.start (out.levels, out.frameLevel, out.frames, q.startBeat, q.endBeat, q.tempo, {}, [&] (std::vector<NoteData> notes) {
        std::lock_guard<std::mutex> lock (mutex);
        got = std::move (notes);
        done = true;
    }, input));
    for (int i = 0; i < 60000; ++i)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            if (done)
                break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    std::lock_guard<std::mutex> lock (mutex);
    ASSERT_TRUE (done);
    ASSERT_EQ (got.size(), direct.size());
    for (size_t k = 0; k < got.size(); ++k)
    {
        EXPECT_EQ (got[k].nn, direct[k].pitch);
        EXPECT_NEAR (got[k].start, direct[k].start, 1e-9);
    }
}

} // namespace
} // namespace tq
