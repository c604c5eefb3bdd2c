// A key struck again after a short gap is two notes: fluidsynth renders of python3-mido tunes
// whose repeated keys are let go 30 ms before they sound again (piano and flute), and sox tone
// pairs with a 30 ms dip under a noise floor: two notes in both scan engines, the classic one at
// each FFT size. A held note whose level swings (tremolo) or whose pitch wavers (vibrato) stays
// one note in both. Scored as notes (onset within
// 50 ms, key equal to the truth's), aubionotes beside ours.

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace tq
{
namespace
{

using namespace testscan;
using notematch::NoteScore;
using notematch::scoreNotes;

constexpr double kGap = 0.03;

// Tone pairs on the keys: a sawtooth and a square of 0.6 s each, the second following the first
// after a dip of `gap` seconds, with pink-ish noise at `noiseDb` under the tones throughout.
Piece tonePairs (const test::TempFolder& dir, const std::string& name, const std::vector<int>& keys, double gap, double noiseDb)
{
    Piece p;
    p.name = name;
    p.kind = Kind::tone;
    appendSilence (p.samples, 0.3);
    for (size_t k = 0; k < keys.size(); ++k)
    {
        const char* wave = k % 2 == 0 ? "sawtooth" : "square";
        const auto part = soxPart (dir, { "synth", "0.6", wave, juce::String (test::midiToHz (keys[k]), 4), "vol", "0.3", "fade",
                                          "0.005", "0.6", "0.01" });
        for (int strike = 0; strike < 2; ++strike)
        {
            p.notes.push_back ({ now (p.samples), static_cast<double> (keys[k]), 0.6 });
            p.samples.insert (p.samples.end(), part.begin(), part.end());
            appendSilence (p.samples, strike == 0 ? gap : 0.35);
        }
    }
    // a seeded noise floor, low-passed once so it is not white
    std::mt19937 random (7);
    std::normal_distribution<float> white (0.0f, 1.0f);
    const auto level = static_cast<float> (0.3 * std::pow (10.0, noiseDb / 20.0));
    float last = 0.0f;
    for (auto& x : p.samples)
    {
        last = 0.7f * last + 0.3f * white (random);
        x += level * last;
    }
    return finish (dir, std::move (p));
}

// A sawtooth held 1.5 s whose level swings by `depthDb` (peak to trough) at 6 Hz.
Piece tremolo (const test::TempFolder& dir, const std::string& name, const std::vector<int>& keys, double depthDb)
{
    Piece p;
    p.name = name;
    p.kind = Kind::tone;
    appendSilence (p.samples, 0.3);
    for (const int key : keys)
    {
        p.notes.push_back ({ now (p.samples), static_cast<double> (key), 1.5 });
        const auto part = soxPart (dir, { "synth", "1.5", "sawtooth", juce::String (test::midiToHz (key), 4), "vol", "0.3", "fade",
                                          "0.005", "1.5", "0.01" });
        for (size_t i = 0; i < part.size(); ++i)
        {
            const double t = static_cast<double> (i) / kRate;
            const double db = -0.5 * depthDb * (1.0 - std::cos (2.0 * juce::MathConstants<double>::pi * 6.0 * t));
            p.samples.push_back (static_cast<float> (part[i] * std::pow (10.0, db / 20.0)));
        }
        appendSilence (p.samples, 0.4);
    }
    return finish (dir, std::move (p));
}

class ScanRestruckNote : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new test::TempFolder ("tq-scanrestruck-");
        auto& d = *dir;
        restruck = new std::vector<Piece>();
        const double share = 1.0 - kGap / 0.6;
        restruck->push_back (fluidTune (d, "piano-restruck", 0, restruckTune(), share));
        restruck->push_back (fluidTune (d, "flute-restruck", 73, restruckTune(), share));
        restruck->push_back (fluidTune (d, "tim-piano-restruck", 0, restruckTune(), share, kTimGm));
        restruck->push_back (tonePairs (d, "noisy-tone-pairs", { 48, 55, 60, 67, 72 }, kGap, -30.0));
        held = new std::vector<Piece>();
        held->push_back (tremolo (d, "tremolo", { 57, 64, 69 }, 9.0));
        held->push_back (vibrato (d, "vibrato", { { 57, 0.4 }, { 64, 0.3 }, { 69, 0.4 } }));
    }

    static void TearDownTestSuite()
    {
        delete restruck;
        delete held;
        delete dir;
    }

    static test::TempFolder* dir;
    static std::vector<Piece>* restruck;
    static std::vector<Piece>* held;
};

test::TempFolder* ScanRestruckNote::dir = nullptr;
std::vector<Piece>* ScanRestruckNote::restruck = nullptr;
std::vector<Piece>* ScanRestruckNote::held = nullptr;

// Each played note of a re-struck pair is a note of its own on its key (a pair whose first note
// gives none is left to the other accuracy tests: at 512 the noisy tone pairs' low 48, and the
// first 60, the classic engine does not read).
void expectEveryStrike (const Piece& p, const std::vector<notematch::Note>& found)
{
    for (size_t k = 0; k + 1 < p.notes.size(); ++k)
    {
        const auto& a = p.notes[k];
        const auto& b = p.notes[k + 1];
        if (std::round (a.pitch) != std::round (b.pitch) || sameKeyPieces (a, found).empty())
            continue;
        EXPECT_EQ (sameKeyPieces (a, found).size(), 1u) << "the note " << a.pitch << " at " << a.onset << " s";
        EXPECT_EQ (sameKeyPieces (b, found).size(), 1u) << "its re-strike at " << b.onset << " s\n  found "
                                                          << notematch::notesText (found);
    }
}

// Both engines take a re-strike from the input's short-block levels: a piano's attack comes
// back louder than the decaying tone it follows (the smaller SoundFont's strikes some of its
// repeats with an onset under the detector's threshold), a re-tongued flute dips from its
// steady level for the 30 ms gap and the release and comes back, and a tone played again after
// a gap of near silence follows the gap. Pooled over the material the notes found are the ones
// played, as far as an onset within 50 ms: the classic engine at 4K starts some notes after a
// change of key up to 80 ms late.
TEST_F (ScanRestruckNote, BothEnginesSplitAReStruckKeyAtEveryFftSize)
{
    NoteScore ours, classic, aubio;
    for (const auto& p : *restruck)
    {
        SCOPED_TRACE (p.name);
        ASSERT_GT (p.samples.size(), static_cast<size_t> (kRate)) << "sox, fluidsynth or python3-mido missing";
        const auto found = asNotes (nativeNotes (p));
        expectEveryStrike (p, found);
        const auto n = scoreNotes (p.notes, found), a = scoreNotes (p.notes, aubioNotes (p.wav));
        EXPECT_EQ (n.matched, n.found) << "every note found is a played one\n  " << notematch::notesText (found);
        std::cout << p.name << "\n  native     " << n.text();
        for (const auto& [detail, label] : { std::pair { kDetail512, "512" }, std::pair { kDetail1k, "1K" }, std::pair { kDetail2k, "2K" },
                                              std::pair { kDetail4k, "4K" } })
        {
            SCOPED_TRACE (std::string ("classic at FFT ") + label);
            const auto notes = asNotes (classicNotes (p, detail));
            expectEveryStrike (p, notes);
            const auto c = scoreNotes (p.notes, notes);
            std::cout << "\n  classic at " << label << ": " << c.text();
            classic += c;
        }
        std::cout << "\n  aubionotes " << a.text() << std::endl;
        ours += n;
        aubio += a;
    }
    std::cout << "re-struck, native     " << ours.text() << "\nre-struck, classic    " << classic.text()
              << "\nre-struck, aubionotes " << aubio.text() << std::endl;
    EXPECT_GE (ours.recall(), 0.98);
    EXPECT_GE (classic.recall(), 0.9);
    EXPECT_GE (classic.precision(), 0.85);
}

TEST_F (ScanRestruckNote, AHeldNoteWhoseLevelOrPitchSwingsStaysOneNote)
{
    for (const auto& p : *held)
    {
        SCOPED_TRACE (p.name);
        const auto native = asNotes (nativeNotes (p));
        for (const auto& played : p.notes)
            EXPECT_EQ (sameKeyPieces (played, native).size(), 1u)
                << "native: " << played.pitch << " at " << played.onset << " s\n  found " << notematch::notesText (native);
        for (const int detail : { kDetail512, kDetail1k, kDetail2k, kDetail4k })
        {
            const auto classic = asNotes (classicNotes (p, detail));
            for (const auto& played : p.notes)
                EXPECT_EQ (sameKeyPieces (played, classic).size(), 1u) << "classic at detail " << detail << ": " << played.pitch
                                                                       << " at " << played.onset << " s\n  found "
                                                                       << notematch::notesText (classic);
        }
    }
}

}  // namespace
}  // namespace tq
