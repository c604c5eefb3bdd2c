// A recording with a DC offset scans as the same recording without one: a tenor sax phrase of 22
// notes (five keys struck twice, let go 25 to 60 ms before they sound again) rendered by
// fluidsynth at a user's defaults, written again with +0.2 added, with an offset that drifts
// slowly, and at half level with +0.4 added; and melodies of six families with drifts drawn from
// a seed. Each file is read the way Scan Audio reads it (decodeScanSource) and scanned by the
// native engine and the classic one at every FFT size and in "BLEND": every offset, standing or
// drifting, gives the notes of the file without one in every engine. Before, +0.2 dropped the
// native scan from 21 of 22 notes right to 13 (no pair split, 5 notes extra) and the classic one
// at 2K from 21 to 13 (8 extra); the drift, taken out by a 10 Hz high-pass, moved the classic
// scan at 512 and 1K by a note. aubionotes on each file beside ours.

#include "analysis/ScanDecode.h"
#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace tq
{
namespace
{

using namespace testscan;
using notematch::scoreNotes;

using Engine = ScanEngine;

const std::vector<Engine> kEngines = everyScan();

// A copy of a render: its level scaled and an offset (of the time in seconds) added.
struct Version
{
    const char* name;
    double level;
    std::function<double (double)> offset;
    int reference;  // the version whose notes it must give in every engine
};

// The piece as Scan Audio reads the file of these samples.
Piece scanned (const test::TempFolder& dir, const Piece& render, const std::string& tag, const Version& v)
{
    Piece p;
    p.name = tag + "-" + v.name;
    p.kind = Kind::melody;
    p.notes = render.notes;
    std::vector<float> samples (render.samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float> (v.level * render.samples[i] + v.offset (static_cast<double> (i) / render.rate));
    p.wav = dir.child (p.name + ".wav");
    EXPECT_TRUE (test::writeScanWav (p.wav, render.rate, { samples }, 24));
    EXPECT_TRUE (readAsScanAudio (p));
    return p;
}

// Every engine gives each version the notes it gives the version's reference (right, found and
// pairs split printed for each), but those `held` leaves out; the notes per engine and version.
std::vector<std::vector<std::vector<notematch::Note>>> expectTheReferencesNotes (
    const std::vector<Version>& versions, const std::vector<Piece>& pieces,
    const std::function<bool (const Engine&)>& held = [] (const Engine&) { return true; })
{
    std::vector<std::vector<std::vector<notematch::Note>>> all;
    for (const auto& e : kEngines)
    {
        SCOPED_TRACE (e.name);
        std::vector<std::vector<notematch::Note>> found;
        for (size_t k = 0; k < versions.size(); ++k)
        {
            const auto& p = pieces[k];
            found.push_back (e.detail < 0 ? asNotes (nativeNotes (p)) : asNotes (classicNotes (p, e.detail)));
            const auto pairs = countRestruck (p.notes, found.back());
            std::cout << e.name << ", " << p.name << ": " << scoreNotes (p.notes, found.back()).text() << ", pairs split " << pairs.split
                      << " of " << pairs.pairs << std::endl;
        }
        for (size_t k = 0; held (e) && k < versions.size(); ++k)
        {
            const auto& want = found[static_cast<size_t> (versions[k].reference)];
            const auto same = scoreNotes (want, found[k], 0.02);
            EXPECT_EQ (same.matched, static_cast<int> (want.size())) << pieces[k].name << ": " << same.text()
                                                                    << "\n  without the offset" << notematch::notesText (want)
                                                                    << "\n  with it" << notematch::notesText (found[k]);
            EXPECT_EQ (found[k].size(), want.size()) << pieces[k].name;
        }
        all.push_back (std::move (found));
    }
    return all;
}

void printAubioNotes (const std::vector<Version>& versions, const std::vector<Piece>& pieces)
{
    for (size_t k = 0; k < versions.size(); ++k)
    {
        const auto aubio = aubioNotes (pieces[k].wav);
        std::cout << "aubionotes, " << pieces[k].name << ": " << scoreNotes (pieces[k].notes, aubio).text() << "; within 100 ms: "
                  << scoreNotes (pieces[k].notes, aubio, 0.1).text() << std::endl;
    }
}

TEST (ScanOffset, AnOffsetChangesNoNoteInEitherEngine)
{
    test::TempFolder dir ("tq-scanoffset-");
    // (key, ms let go before the next note-on): five keys played twice
    const auto tune = tuneOf ({ { 55, 30 }, { 55, 0 }, { 58, 0 }, { 60, 0 }, { 62, 25 }, { 62, 0 }, { 63, 0 }, { 65, 0 },
                                { 67, 45 }, { 67, 0 }, { 65, 0 }, { 63, 0 }, { 62, 0 }, { 60, 60 }, { 60, 0 }, { 58, 0 },
                                { 57, 0 }, { 55, 0 }, { 58, 35 }, { 58, 0 }, { 62, 0 }, { 60, 0 } });
    const auto render = fluidNotes (dir, "tenorsax", 66, tune);
    ASSERT_GT (render.samples.size(), static_cast<size_t> (render.rate)) << "fluidsynth or python3-mido missing";
    float peak = 0.0f;
    for (float x : render.samples)
        peak = std::max (peak, std::abs (x));
    ASSERT_LT (peak, 0.75f);

    const auto none = [] (double) { return 0.0; };
    const std::vector<Version> versions {
        { "clean", 1.0, none, 0 },
        { "dc0.2", 1.0, [] (double) { return 0.2; }, 0 },
        // from 0 to 0.3 over the phrase with a 0.4 Hz sway of 0.05
        { "drift", 1.0, [] (double t) { return 0.3 * t / 10.0 + 0.05 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.4 * t); }, 0 },
        { "half", 0.5, none, 3 },
        { "half-dc0.4", 0.5, [] (double) { return 0.4; }, 3 },
    };
    std::vector<Piece> pieces;
    for (const auto& v : versions)
        pieces.push_back (scanned (dir, render, "tenorsax", v));
    const auto found = expectTheReferencesNotes (versions, pieces);
    // the file without an offset scans as well as it did (the classic engine at 512 and 1K 19 notes)
    for (size_t e = 0; e < kEngines.size(); ++e)
        EXPECT_GE (scoreNotes (pieces[0].notes, found[e][0]).matched, 19) << kEngines[e].name;
    printAubioNotes (versions, pieces);
}

// Drifts drawn from a seed under melodies of the six families ScanSeededMix plays in turn: a
// program, twelve keys over its range, and an offset from -0.2 to 0.2 at the start, moving by up
// to 0.4 over the melody, swaying by 0.02 to 0.1 at 0.1 to 0.9 Hz. The native scan and the classic
// one at 2K, 4K and 8K give the notes of the melody without it. (The classic scan at 512 and 1K,
// and "BLEND", which combines them with the larger sizes, are left out: in the quiet harp of the
// first draw a sway of 2e-6 at 0.85 Hz alone, under the 1.5e-5 of the harp's own samples under
// 2 Hz that any reading of a drift takes with it, moves their notes, where the same at 1 kHz
// moves none.)
TEST (ScanOffset, SeededDriftsChangeNoNote)
{
    struct Family { const char* name; int program, low, high; };
    const Family families[] = { { "cello", 42, 36, 69 },    { "altosax", 65, 49, 81 },   { "harp", 46, 40, 84 },
                                { "marimba", 12, 48, 84 },  { "choiraahs", 52, 48, 79 }, { "squarelead", 80, 48, 84 } };
    test::TempFolder dir ("tq-scanoffset-");
    constexpr unsigned kSeed = 27590;
    for (unsigned draw = 0; draw < 2; ++draw)
    {
        std::mt19937 rng (kSeed + draw);
        const auto& f = families[std::uniform_int_distribution<size_t> (0, std::size (families) - 1) (rng)];
        std::vector<std::pair<int, int>> keys;
        for (int k = 0; k < 12; ++k)
        {
            const int key = std::uniform_int_distribution<int> (f.low, f.high) (rng);
            keys.push_back ({ key, std::uniform_int_distribution<int> (15, 60) (rng) });  // (ms let go before the next)
        }
        const auto render = fluidNotes (dir, std::string ("seeded-") + f.name, f.program, tuneOf (keys, 0.45));
        ASSERT_GT (render.samples.size(), static_cast<size_t> (render.rate)) << "fluidsynth or python3-mido missing";
        const auto uniform = [&rng] (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (rng); };
        const double start = uniform (-0.2, 0.2), move = uniform (-0.4, 0.4), sway = uniform (0.02, 0.1), hz = uniform (0.1, 0.9),
                     phase = uniform (0.0, 6.283), seconds = static_cast<double> (render.samples.size()) / render.rate;
        float peak = 0.0f;
        for (float x : render.samples)
            peak = std::max (peak, std::abs (x));
        ASSERT_LT (peak + std::abs (start) + std::abs (move) + sway, 0.99f);
        SCOPED_TRACE (std::string (f.name) + ": " + std::to_string (start) + " moving " + std::to_string (move) + ", sway "
                      + std::to_string (sway) + " at " + std::to_string (hz) + " Hz");
        const auto drift = [=] (double t) { return start + move * t / seconds + sway * std::sin (2.0 * juce::MathConstants<double>::pi * hz * t + phase); };
        const std::vector<Version> versions { { "clean", 1.0, [] (double) { return 0.0; }, 0 }, { "drift", 1.0, drift, 0 } };
        std::vector<Piece> pieces;
        for (const auto& v : versions)
            pieces.push_back (scanned (dir, render, std::string ("seeded-") + f.name, v));
        expectTheReferencesNotes (versions, pieces,
                                  [] (const Engine& e) { return e.detail != kDetail512 && e.detail != kDetail1k && e.detail != kDetailBlend; });
        printAubioNotes (versions, pieces);
    }
}

// A moving offset added to a sound that holds nothing under the scans' lowest key leaves the
// sound's samples: tones of 27.5, 55 and 110 Hz struck eight times (a 20 ms attack, a decay and a
// 50 ms release) under a drift from 0 to 0.3 with a 0.4 Hz sway of 0.05 come out within 1% of
// their peak of the same tones without it, sample by sample, the ends too. (A 10 Hz high-pass
// run both ways left its ring after each attack: 5% of the peak at 27.5 Hz, 2% at 55.)
TEST (ScanOffset, AMovingOffsetLeavesTheSamplesOfTheSoundWithoutIt)
{
    const double rate = 44100.0, pi = juce::MathConstants<double>::pi;
    const auto n = static_cast<size_t> (10.0 * rate);
    for (const double hz : { 27.5, 55.0, 110.0 })
    {
        std::vector<float> sound (n, 0.0f);
        for (int strike = 0; strike < 8; ++strike)
        {
            const auto from = static_cast<size_t> ((0.3 + 1.2 * strike) * rate);
            for (size_t i = from; i < std::min (n, from + static_cast<size_t> (rate)); ++i)
            {
                const double t = static_cast<double> (i - from) / rate;
                const double attack = t < 0.02 ? 0.5 - 0.5 * std::cos (pi * t / 0.02) : 1.0;
                const double release = t > 0.95 ? 0.5 + 0.5 * std::cos (pi * (t - 0.95) / 0.05) : 1.0;
                sound[i] += static_cast<float> (0.6 * std::exp (-3.0 * t) * attack * release * std::sin (2.0 * pi * hz * t));
            }
        }
        auto clean = sound, drifting = sound;
        for (size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double> (i) / rate;
            drifting[i] += static_cast<float> (0.3 * t / 10.0 + 0.05 * std::sin (2.0 * pi * 0.4 * t));
        }
        removeDcOffset (clean, rate);
        removeDcOffset (drifting, rate);
        float apart = 0.0f, cleanApart = 0.0f;
        for (size_t i = 0; i < n; ++i)
        {
            apart = std::max (apart, std::abs (drifting[i] - sound[i]));
            cleanApart = std::max (cleanApart, std::abs (clean[i] - sound[i]));
        }
        EXPECT_EQ (cleanApart, 0.0f) << hz << " Hz: a sound resting at 0 keeps its samples";
        EXPECT_LT (apart, 0.006f) << hz << " Hz";
        std::cout << hz << " Hz: the drift's copy " << apart << " from the sound" << std::endl;
    }
}

// The offset filter itself: a standing offset and a slow drift leave nothing, a tone of the
// scan's lowest key (27.5 Hz) and a click keep their level and place.
TEST (ScanOffset, TheOffsetFilterKeepsTheScansTonesAndTheirTimes)
{
    const double rate = 48000.0;
    const auto n = static_cast<size_t> (4.0 * rate);
    std::vector<float> offset (n), tone (n), click (n, 0.25f);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        offset[i] = static_cast<float> (0.3 + 0.1 * t / 4.0 + 0.05 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.3 * t));
        tone[i] = static_cast<float> (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 27.5 * t));
    }
    click[n / 2] += 0.5f;
    removeDcOffset (offset, rate);
    removeDcOffset (tone, rate);
    removeDcOffset (click, rate);
    float left = 0.0f, tonePeak = 0.0f;
    for (size_t i = 0; i < n; ++i)
        left = std::max (left, std::abs (offset[i]));
    for (size_t i = n / 4; i < 3 * n / 4; ++i)
        tonePeak = std::max (tonePeak, std::abs (tone[i]));
    EXPECT_LT (left, 0.005f);
    EXPECT_NEAR (tonePeak, 0.5f, 0.01f);
    const auto loudest = std::max_element (click.begin(), click.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_EQ (static_cast<size_t> (loudest - click.begin()), n / 2);
    EXPECT_NEAR (*loudest, 0.5f, 0.01f);
    EXPECT_LT (std::abs (click.front()), 0.002f);
    EXPECT_LT (std::abs (click.back()), 0.002f);
}

// A sound with a standing offset added gives the samples of the same sound without one, to the
// float's rounding: a decaying tone struck out of silence, with +0.2, -0.4 and +0.01.
TEST (ScanOffset, AStandingOffsetLeavesTheSamplesOfTheSoundWithoutIt)
{
    const double rate = 44100.0;
    const auto n = static_cast<size_t> (2.0 * rate);
    std::vector<float> sound (n, 0.0f);
    for (size_t i = n / 4; i < n; ++i)
    {
        const double t = static_cast<double> (i - n / 4) / rate;
        sound[i] = static_cast<float> (0.6 * std::exp (-3.0 * t) * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t));
    }
    auto clean = sound;
    removeDcOffset (clean, rate);
    for (const float offset : { 0.2f, -0.4f, 0.01f })
    {
        auto copy = sound;
        for (auto& x : copy)
            x += offset;
        removeDcOffset (copy, rate);
        float apart = 0.0f;
        for (size_t i = 0; i < n; ++i)
            apart = std::max (apart, std::abs (copy[i] - clean[i]));
        EXPECT_LT (apart, 1e-6f) << offset;
    }
}

}  // namespace
}  // namespace tq
