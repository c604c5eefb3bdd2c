// A recording with a DC offset scans as the same recording without one: a tenor sax phrase of 22
// notes (five keys struck twice, let go 25 to 60 ms before they sound again) rendered by
// fluidsynth at a user's defaults, written again with +0.2 added, with an offset that drifts
// slowly, and at half level with +0.4 added. Each file is read the way Scan Audio reads it
// (decodeScanSource) and scanned by the native engine and the classic one at every FFT size and
// in "BLEND": a standing offset gives the notes of the file without one in every engine, the
// drifting one the native notes and classic ones within one note (right, found, pairs split).
// Before, +0.2 dropped the
// native scan from 21 of 22 notes right to 13 (no pair split, 5 notes extra) and the classic one
// at 2K from 21 to 13 (8 extra). aubionotes on each file beside ours.

#include "analysis/ScanDecode.h"
#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <iostream>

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
    int reference;  // the version whose notes it must give
    bool standing;  // an offset that does not move: every engine gives the reference's notes
};

// The piece as Scan Audio reads the file of these samples.
Piece scanned (const test::TempFolder& dir, const Piece& render, const Version& v)
{
    Piece p;
    p.name = std::string ("tenorsax-") + v.name;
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
        { "clean", 1.0, none, 0, true },
        { "dc0.2", 1.0, [] (double) { return 0.2; }, 0, true },
        // from 0 to 0.3 over the phrase with a 0.4 Hz sway of 0.05
        { "drift", 1.0, [] (double t) { return 0.3 * t / 10.0 + 0.05 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.4 * t); }, 0, false },
        { "half", 0.5, none, 3, true },
        { "half-dc0.4", 0.5, [] (double) { return 0.4; }, 3, true },
    };
    std::vector<Piece> pieces;
    for (const auto& v : versions)
        pieces.push_back (scanned (dir, render, v));
    for (const auto& e : kEngines)
    {
        SCOPED_TRACE (e.name);
        std::vector<std::vector<notematch::Note>> found;
        for (size_t k = 0; k < versions.size(); ++k)
        {
            const auto& p = pieces[k];
            found.push_back (e.detail < 0 ? asNotes (nativeNotes (p)) : asNotes (classicNotes (p, e.detail)));
            const auto pairs = countRestruck (p.notes, found.back());
            std::cout << e.name << ", " << versions[k].name << ": " << scoreNotes (p.notes, found.back()).text() << ", pairs split "
                      << pairs.split << " of " << pairs.pairs << std::endl;
        }
        for (size_t k = 0; k < versions.size(); ++k)
        {
            const auto& want = found[static_cast<size_t> (versions[k].reference)];
            const auto& p = pieces[k];
            if (e.detail < 0 || versions[k].standing)
            {
                // the same notes
                const auto same = scoreNotes (want, found[k], 0.02);
                EXPECT_EQ (same.matched, static_cast<int> (want.size())) << versions[k].name << ": " << same.text()
                                                                        << "\n  without the offset" << notematch::notesText (want)
                                                                        << "\n  with it" << notematch::notesText (found[k]);
                EXPECT_EQ (found[k].size(), want.size()) << versions[k].name;
                continue;
            }
            // the classic engine reads a file whose moving offset was taken out within a note of the
            // same file without one (its grid moves by a note on the filter's own change)
            const auto got = scoreNotes (p.notes, found[k]), before = scoreNotes (p.notes, want);
            EXPECT_GE (got.matched, before.matched - 1) << versions[k].name << ": " << got.text();
            EXPECT_LE (std::abs (got.found - before.found), 1) << versions[k].name << ": " << got.text();
            EXPECT_GE (countRestruck (p.notes, found[k]).split, countRestruck (p.notes, want).split - 1) << versions[k].name;
        }
        // the file without an offset scans as well as it did (the classic engine at 512 and 1K 19 notes)
        EXPECT_GE (scoreNotes (pieces[0].notes, found[0]).matched, 19);
    }
    for (size_t k = 0; k < versions.size(); ++k)
    {
        const auto aubio = aubioNotes (pieces[k].wav);
        std::cout << "aubionotes, " << versions[k].name << ": " << scoreNotes (pieces[k].notes, aubio).text() << "; within 100 ms: "
                  << scoreNotes (pieces[k].notes, aubio, 0.1).text() << std::endl;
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
