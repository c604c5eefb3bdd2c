// A 3-minute file of re-struck keys: the piano tune whose repeated keys are let go 30 ms
// before they sound again, played 23 times over in one fluidsynth render (137 re-struck pairs,
// those where one repeat ends and the next begins on middle C among them). The re-struck pairs
// are two notes from the first repeat to the last, in the native engine and in the classic one
// at each FFT size, and the onsets late in the file lie where they lie early on (no drift).
// Scored as notes (onset within 50 ms, key equal to the truth's), aubionotes beside ours.

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <random>

namespace tq
{
namespace
{

using namespace testscan;
using notematch::NoteScore;
using notematch::scoreNotes;

constexpr int kRepeats = 23;

class ScanRestruckLong : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = std::make_unique<test::TempFolder> ("tq-scanrestrucklong-");
        std::vector<std::pair<int, double>> tune;
        for (int r = 0; r < kRepeats; ++r)
            for (const auto& note : restruckTune())
                tune.push_back (note);
        piece = std::make_unique<Piece> (fluidTune (*dir, "piano-restruck-3min", 0, tune, 1.0 - 0.03 / 0.6));
    }

    static void TearDownTestSuite()
    {
        piece.reset();
        dir.reset();
    }

    static inline std::unique_ptr<test::TempFolder> dir;
    static inline std::unique_ptr<Piece> piece;
};

// The re-struck pairs (the second of two notes on one key) split, and the onset offsets of the
// matched notes in the first and the last minute.
struct LongScore
{
    int pairs = 0, split = 0;
    std::string unsplit;  // the onsets of the pairs that are not two notes
    double earlyOffset = 0.0, lateOffset = 0.0;
    int early = 0, late = 0;
};

LongScore scoreLong (const Piece& p, const std::vector<notematch::Note>& found)
{
    LongScore s;
    const double length = now (p.samples);
    for (size_t k = 0; k < p.notes.size(); ++k)
    {
        const auto& n = p.notes[k];
        if (k > 0 && std::round (p.notes[k - 1].pitch) == std::round (n.pitch))
        {
            ++s.pairs;
            if (sameKeyPieces (p.notes[k - 1], found).size() == 1 && sameKeyPieces (n, found).size() == 1)
                ++s.split;
            else
                s.unsplit += " " + std::to_string (n.onset);
        }
        const notematch::Note* nearest = nullptr;
        for (const auto& f : found)
            if (std::abs (f.pitch - n.pitch) < 0.5 && std::abs (f.onset - n.onset) <= 0.05
                && (nearest == nullptr || std::abs (f.onset - n.onset) < std::abs (nearest->onset - n.onset)))
                nearest = &f;
        if (nearest == nullptr)
            continue;
        if (n.onset < 60.0)
        {
            s.earlyOffset += nearest->onset - n.onset;
            ++s.early;
        }
        else if (n.onset > length - 60.0)
        {
            s.lateOffset += nearest->onset - n.onset;
            ++s.late;
        }
    }
    s.earlyOffset /= std::max (s.early, 1);
    s.lateOffset /= std::max (s.late, 1);
    return s;
}

// The classic engine's columns are at most 8192 over the file, 22 ms each here whatever the FFT
// size, and at 2K and 4K some of its notes still start more than 50 ms late: its floors of
// notes found stand just under what it reaches. At 1K and 2K it still cuts 4 and 3 of the 137
// re-struck notes in two or loses them (at 1K its line reads the tone a twelfth down for 50 ms,
// 80 ms after the attack).
TEST_F (ScanRestruckLong, EveryReStruckPairOfAThreeMinuteFileIsTwoNotesWithNoDrift)
{
    ASSERT_NE (piece, nullptr);
    const auto& p = *piece;
    ASSERT_GT (now (p.samples), 175.0) << "fluidsynth or python3-mido missing";
    const auto report = [&] (const std::string& engine, const std::vector<notematch::Note>& found) {
        const auto n = scoreNotes (p.notes, found);
        const auto s = scoreLong (p, found);
        std::cout << engine << ": " << n.text() << "\n  re-struck pairs split " << s.split << " of " << s.pairs
                  << (s.unsplit.empty() ? "" : ", not at" + s.unsplit) << "\n  mean onset offset " << s.earlyOffset * 1000.0
                  << " ms in the first minute (" << s.early << " notes), " << s.lateOffset * 1000.0 << " ms in the last ("
                  << s.late << ")" << std::endl;
        return std::make_pair (n, s);
    };
    struct Expected
    {
        const char* engine;
        int detail;  // -1: native
        int unsplit;  // re-struck pairs at most not two notes
        double found;  // precision and recall at least
    };
    for (const auto& e : { Expected { "native", -1, 0, 0.98 }, Expected { "classic at FFT 512", kDetail512, 0, 0.94 },
                           Expected { "classic at FFT 1K", kDetail1k, 4, 0.91 }, Expected { "classic at FFT 2K", kDetail2k, 4, 0.87 },
                           Expected { "classic at FFT 4K", kDetail4k, 0, 0.73 } })
    {
        SCOPED_TRACE (e.engine);
        const auto [n, s] = report (e.engine, e.detail < 0 ? asNotes (nativeNotes (p)) : asNotes (classicNotes (p, e.detail)));
        EXPECT_EQ (s.pairs, 137);
        EXPECT_LE (s.pairs - s.split, e.unsplit);
        EXPECT_GE (n.recall(), e.found);
        EXPECT_GE (n.precision(), e.found);
        // the last minute's notes are found and start as the first minute's do
        EXPECT_GE (s.late, s.early * 9 / 10);
        EXPECT_LT (std::abs (s.lateOffset - s.earlyOffset), 0.005);
    }
    // aubionotes reads its onsets some 50 ms after the note-on: its notes within 100 ms beside
    const auto aubio = aubioNotes (p.wav);
    report ("aubionotes", aubio);
    std::cout << "  within 100 ms: " << scoreNotes (p.notes, aubio, 0.1).text() << std::endl;
}

// The melodies of the file below, made from `seed`: piano, flute and clarinet, a minute each.
std::vector<std::pair<int, std::vector<PlayedNote>>> restruckMelodies (unsigned seed)
{
    std::mt19937 random (seed);
    std::vector<std::pair<int, std::vector<PlayedNote>>> out;
    for (const int program : { 0, 73, 71 })
    {
        auto notes = restruckMelodyFrom (random, 59.0, { 0.02, 0.03, 0.04, 0.05, 0.06 });
        out.emplace_back (program, std::move (notes));
    }
    return out;
}

// The parts of `restruckMelodies (seed)` whose program is in `programs`, one after another, a minute each.
Piece restruckMix (const test::TempFolder& dir, unsigned seed, const std::vector<int>& programs)
{
    Piece mix;
    mix.rate = 44100.0;
    for (const auto& [program, notes] : restruckMelodies (seed))
    {
        if (std::find (programs.begin(), programs.end(), program) == programs.end())
            continue;
        auto part = fluidNotes (dir, "mix-" + std::to_string (program), program, notes);
        if (part.samples.size() < static_cast<size_t> (50.0 * part.rate))
            return {};
        const double offset = static_cast<double> (mix.samples.size()) / mix.rate;
        part.samples.resize (static_cast<size_t> (60.0 * part.rate), 0.0f);
        mix.samples.insert (mix.samples.end(), part.samples.begin(), part.samples.end());
        for (auto n : part.notes)
        {
            n.onset += offset;
            mix.notes.push_back (n);
        }
    }
    mix.name = "restruck-mix-" + std::to_string (seed);
    return finish (dir, std::move (mix));
}

// Three minutes made the way a user makes them (`fluidsynth -F` at its defaults): a minute each of
// piano, flute and clarinet melodies of 0.3 to 0.5 s notes on ten keys, most of them played twice
// with the first let go 20, 30, 40, 50 or 60 ms before the second (157 re-struck pairs), the rest
// followed at once by another key (167 re-struck pairs). Each scan splits 90 % of the pairs or
// more with a precision of 0.9 or more, the native one 95 % (161), the classic one 95 % or more
// at 512, 96 % at 1K and 97 % at 2K and 4K (160 to 164: a flute let go while its note still
// swells and blown again is two notes); most of those left are flute notes re-tongued with
// hardly a dip. The classic scan at 8K and in "BLEND" splits as many as at 4K.
TEST (ScanRestruckMix, ReStruckPairsOfThreeInstrumentsAtEveryGapAreTwoNotes)
{
    test::TempFolder dir ("tq-scanrestruckmix-");
    const auto mix = restruckMix (dir, 151, { 0, 73, 71 });
    ASSERT_GT (mix.samples.size(), static_cast<size_t> (150.0 * mix.rate)) << "fluidsynth or python3-mido missing";
    const auto report = [&] (const std::string& engine, const std::vector<notematch::Note>& found) {
        const auto n = scoreNotes (mix.notes, found);
        const auto s = scoreLong (mix, found);
        std::cout << engine << ": " << n.text() << "\n  re-struck pairs split " << s.split << " of " << s.pairs
                  << (s.unsplit.empty() ? "" : ", not at" + s.unsplit) << std::endl;
        return std::make_pair (n, s);
    };
    // the first notes of pairs that follow another key and start more than 50 ms late
    const auto lateFirsts = [&] (const std::vector<notematch::Note>& found) {
        int late = 0;
        for (size_t k = 2; k < mix.notes.size(); ++k)
        {
            const auto &before = mix.notes[k - 2], &first = mix.notes[k - 1];
            if (std::round (first.pitch) != std::round (mix.notes[k].pitch) || std::round (before.pitch) == std::round (first.pitch))
                continue;
            const auto pieces = sameKeyPieces (first, found);
            late += ! pieces.empty() && std::none_of (pieces.begin(), pieces.end(), [&] (const auto& f) { return f.onset <= first.onset + 0.05; });
        }
        return late;
    };
    // the second notes of pairs split from the first that start more than 50 ms late
    const auto lateSeconds = [&] (const std::vector<notematch::Note>& found) {
        int late = 0;
        for (size_t k = 1; k < mix.notes.size(); ++k)
        {
            const auto &first = mix.notes[k - 1], &second = mix.notes[k];
            if (std::round (first.pitch) != std::round (second.pitch))
                continue;
            const auto pieces = sameKeyPieces (second, found);
            late += pieces.size() == 1 && pieces.front().onset > second.onset + 0.05
                    && std::none_of (found.begin(), found.end(), [&] (const auto& f) {
                           return std::abs (f.pitch - second.pitch) < 0.5 && std::abs (f.onset - second.onset) <= 0.05;
                       });
        }
        return late;
    };
    NoteScore at4k;
    int split4k = 0;
    // (the classic scan's long windows read a flute's new key late: its weak onset as the key
    // changes starts the note when the window reads it one to three columns later)
    // (a re-struck note starts at its strike also where the note before is read on a little past it)
    for (const auto& [engine, detail, split, late, lateSecond] :
         { std::tuple { "native", -1, 0.95, -1, -1 }, std::tuple { "classic at FFT 512", kDetail512, 0.95, 2, 2 },
           std::tuple { "classic at FFT 1K", kDetail1k, 0.96, 3, 1 }, std::tuple { "classic at FFT 2K", kDetail2k, 0.97, 2, 1 },
           std::tuple { "classic at FFT 4K", kDetail4k, 0.97, 1, 2 } })
    {
        SCOPED_TRACE (engine);
        const auto found = detail < 0 ? asNotes (nativeNotes (mix)) : asNotes (classicNotes (mix, detail));
        const auto [n, s] = report (engine, found);
        EXPECT_GE (s.pairs, 150);
        EXPECT_GE (static_cast<double> (s.split), split * s.pairs);
        EXPECT_GE (n.precision(), 0.9);
        if (detail == kDetail4k)
        {
            at4k = n;
            split4k = s.split;
        }
        if (late >= 0)
        {
            std::cout << "  first notes of pairs after another key more than 50 ms late: " << lateFirsts (found) << std::endl;
            std::cout << "  second notes of pairs more than 50 ms late: " << lateSeconds (found) << std::endl;
            EXPECT_LE (lateSeconds (found), lateSecond);
            EXPECT_LE (lateFirsts (found), late);
        }
    }
    // at 8K and in "BLEND" no more notes than were played (no attack read a key or two octaves
    // down, no piece of the note before left over the strike), as many pairs split as at 4K and
    // as many notes with no lower precision: a note after another key starts where its key takes
    // over, not a 46 ms column or the blend's longest window later, also an octave up where the
    // key before still outsounds it there
    for (const auto& [engine, detail] : { std::pair { "classic at FFT 8K", kDetail8k }, std::pair { "classic in BLEND", kDetailBlend } })
    {
        SCOPED_TRACE (engine);
        const auto [n, s] = report (engine, asNotes (classicNotes (mix, detail)));
        EXPECT_LE (n.found, n.played);
        EXPECT_GE (n.precision(), 0.96);
        EXPECT_GE (n.recall(), 0.94);
        EXPECT_GE (n.matched, at4k.matched);
        EXPECT_GE (n.precision(), at4k.precision());
        EXPECT_GE (s.split, split4k);
    }
    const auto aubio = aubioNotes (mix.wav);
    report ("aubionotes", aubio);
    std::cout << "  within 100 ms: " << scoreNotes (mix.notes, aubio, 0.1).text() << std::endl;
}

// The flute and clarinet minutes of another seed's file: flute notes re-tongued whose level sinks
// slowly 7 dB or more and comes back with no onset at all, some after a short note still
// swelling, and a clarinet note let go into 60 ms of near silence, whose second note starts where
// the level comes back, not where it went under. The native scan splits all 108 pairs (105
// before it read a held note's attack sounding again; the three left dipped 5 dB or less, lay
// that deep for 25 ms or less, or came back no louder).
TEST (ScanRestruckMix, NativeSplitsBlownNotesLetGoWithNoOnsetOrIntoNearSilence)
{
    test::TempFolder dir ("tq-scanrestruckblown-");
    const auto mix = restruckMix (dir, 2027, { 73, 71 });
    ASSERT_GT (mix.samples.size(), static_cast<size_t> (110.0 * mix.rate)) << "fluidsynth or python3-mido missing";
    const auto found = asNotes (nativeNotes (mix));
    const auto n = scoreNotes (mix.notes, found);
    const auto s = scoreLong (mix, found);
    std::cout << "native: " << n.text() << "\n  re-struck pairs split " << s.split << " of " << s.pairs
              << (s.unsplit.empty() ? "" : ", not at" + s.unsplit) << std::endl;
    EXPECT_GE (s.split, 108);
    EXPECT_GE (n.recall(), 0.98);
    EXPECT_GE (n.precision(), 0.96);
}

}  // namespace
}  // namespace tq
