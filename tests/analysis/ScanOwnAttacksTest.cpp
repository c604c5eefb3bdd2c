// A synth lead's two voices beat: inside a held note its level sinks deep and climbs back, and a
// key that follows just after a trough was begun in that climb, up to 0.1 s before it sounds.
// Phrases of key changes after held notes of several lengths, rendered by fluidsynth from MIDI
// written on the spot and read the way Scan Audio reads them (decodeScanSource), scanned
// by both scans at every size and in BLEND; a note on another key than the note before counts
// early when the scan starts no note of its key within 50 ms of it but one 50 to 150 ms before
// it. aubionotes beside.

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

std::vector<notematch::Note> earlyKeyChanges (const std::vector<notematch::Note>& played, const std::vector<notematch::Note>& found)
{
    std::vector<notematch::Note> out;
    for (size_t i = 1; i < played.size(); ++i)
    {
        const auto& n = played[i];
        if (std::lround (n.pitch) == std::lround (played[i - 1].pitch) || n.onset - played[i - 1].onset - played[i - 1].duration > 0.05)
            continue;
        bool near = false, before = false;
        for (const auto& f : found)
            if (notematch::pitchMatches (f.pitch, n.pitch))
            {
                near = near || std::abs (f.onset - n.onset) <= 0.05;
                before = before || (n.onset - f.onset > 0.05 && n.onset - f.onset <= 0.15);
            }
        if (! near && before)
            out.push_back (n);
    }
    return out;
}

TEST (ScanOwnAttacks, ANoteAfterABeatingLeadStartsAtItsOwnAttack)
{
    test::TempFolder dir ("tq-scanownattacks-");
    struct Case
    {
        const char* name;
        int program;
        const char* soundFont;
        std::vector<int> early;  // per scan of everyScan(), the most key changes begun early
    };
    // (the native scan reads a key's climb only over its partials a window holds apart from the
    // key before's: FluidR3's saw lead began its 69 after the 56 where the 56's second partial,
    // a semitone under the 69, seemed to climb out of its floor as the 56 beat; TimGM6mb's square
    // lead began its 51 after the 61 at 2K and 4K in the 61's climb out of a trough, where the 61
    // was let go before it climbed back to its held level)
    const std::vector<Case> cases { { "square lead", 80, kFluidGm, { 0, 0, 0, 0, 0, 0, 0 } },
                                    { "saw lead", 81, kFluidGm, { 0, 0, 0, 0, 0, 0, 0 } },
                                    { "square lead", 80, kTimGm, { 0, 0, 0, 0, 0, 0, 0 } } };
    const auto engines = everyScan();
    // (key, length, next key): each pair between rests
    const std::vector<std::tuple<int, double, int>> pairs { { 61, 0.418, 51 }, { 67, 0.282, 64 }, { 61, 0.31, 51 }, { 72, 0.42, 78 },
                                                            { 48, 0.64, 61 },  { 51, 0.25, 72 },  { 64, 0.5, 51 },  { 56, 0.35, 69 },
                                                            { 69, 0.45, 60 },  { 60, 0.38, 67 } };
    std::vector<PlayedNote> notes;
    double on = 0.5;
    for (const auto& [a, length, b] : pairs)
    {
        notes.push_back ({ a, on, length - 0.01 });
        notes.push_back ({ b, on + length, 0.4 });
        on += length + 0.4 + 0.5;
    }
    for (const auto& c : cases)
    {
        FluidRender how;
        how.soundFont = c.soundFont;
        auto render = fluidNotes (dir, std::string ("render-") + std::to_string (c.program) + (c.soundFont == kFluidGm ? "-fluid" : "-tim"),
                                  c.program, notes, how);
        ASSERT_GT (render.samples.size(), static_cast<size_t> (on * 44100)) << "fluidsynth or python3-mido missing";
        const auto piece = decodedPiece (dir, std::string ("p-") + std::to_string (c.program) + (c.soundFont == kFluidGm ? "-fluid" : "-tim"),
                                         render.samples, render.rate, render.notes);
        const auto aubio = aubioNotes (piece.wav);
        std::cout << c.name << (c.soundFont == kFluidGm ? " (FluidR3)" : " (TimGM6mb)") << ": aubionotes "
                  << earlyKeyChanges (piece.notes, aubio).size() << " key changes begun early, "
                  << notematch::scoreNotes (piece.notes, aubio, 0.05).text() << std::endl;
        for (size_t e = 0; e < engines.size(); ++e)
        {
            const auto found = engines[e].detail < 0 ? asNotes (nativeNotes (piece)) : asNotes (classicNotes (piece, engines[e].detail));
            const auto early = earlyKeyChanges (piece.notes, found);
            std::cout << "  " << engines[e].name << ": " << early.size() << " begun early" << notematch::notesText (early) << ", "
                      << notematch::scoreNotes (piece.notes, found, 0.05).text() << std::endl;
            SCOPED_TRACE (std::string (c.name) + ", " + engines[e].name + "\n played" + notematch::notesText (piece.notes) + "\n found"
                          + notematch::notesText (found));
            EXPECT_LE (static_cast<int> (early.size()), c.early[e]);
        }
    }
}

// The played notes that the found notes on their key begin only 50 to 500 ms after, none within
// 50 ms of them.
std::vector<notematch::Note> lateStarts (const std::vector<notematch::Note>& played, const std::vector<notematch::Note>& found)
{
    std::vector<notematch::Note> out;
    for (const auto& n : played)
    {
        bool near = false, after = false;
        for (const auto& f : found)
            if (notematch::pitchMatches (f.pitch, n.pitch))
            {
                near = near || std::abs (f.onset - n.onset) <= 0.05;
                after = after || (f.onset - n.onset > 0.05 && f.onset - n.onset <= 0.5);
            }
        if (! near && after)
            out.push_back (n);
    }
    return out;
}

// A saw lead's attack can rise twice: a first rise, a dip and the tone coming up again, its pitch
// frames unvoiced until the second rise. Notes after rests at several keys and velocities,
// rendered by fluidsynth and scanned natively: each note starts at its first rise.
TEST (ScanOwnAttacks, AnAttackThatRisesTwiceStartsAtItsFirstRise)
{
    test::TempFolder dir ("tq-scanfirstrises-");
    const auto python = test::findPythonWith ("mido");
    ASSERT_FALSE (python.isEmpty()) << "python3-mido missing";
    struct Case
    {
        const char* name;
        int program;
        const char* soundFont;
        int late;  // the most notes begun late
    };
    const std::vector<Case> cases { { "saw lead", 81, kFluidGm, 0 }, { "square lead", 80, kFluidGm, 0 }, { "saw lead", 81, kTimGm, 0 } };
    const std::vector<std::pair<int, int>> keys { { 72, 40 }, { 60, 55 }, { 67, 70 }, { 53, 45 }, { 79, 90 }, { 64, 60 }, { 57, 50 }, { 76, 100 }, { 62, 42 }, { 69, 80 } };
    for (const auto& c : cases)
    {
        juce::String script;
        script << midoScriptOpening (c.program) << "notes = [";
        std::vector<notematch::Note> truth;
        double on = 0.5;
        for (size_t k = 0; k < keys.size(); ++k)
        {
            script << (k > 0 ? "," : "") << "(" << keys[k].first << "," << on << ",0.6," << keys[k].second << ")";
            truth.push_back ({ on, static_cast<double> (keys[k].first), 0.6 });
            on += 1.0;
        }
        script << midoVelocityNotesClosing();
        const std::string tag = std::to_string (c.program) + (c.soundFont == kFluidGm ? "-fluid" : "-tim");
        double rate = 44100.0;
        const auto samples = renderMidoScript (dir, "render-" + tag, python, script, "0.2", "44100", c.soundFont, &rate);
        ASSERT_GT (samples.size(), static_cast<size_t> (on * 44100)) << "fluidsynth missing";
        const auto piece = decodedPiece (dir, "p-" + tag, samples, rate, truth);
        const auto found = asNotes (nativeNotes (piece));
        const auto aubio = aubioNotes (piece.wav);
        const auto late = lateStarts (piece.notes, found);
        std::cout << c.name << (c.soundFont == kFluidGm ? " (FluidR3)" : " (TimGM6mb)") << ": " << late.size() << " notes begun late"
                  << notematch::notesText (late) << ", " << notematch::scoreNotes (piece.notes, found, 0.05).text() << "; aubionotes "
                  << lateStarts (piece.notes, aubio).size() << ", " << notematch::scoreNotes (piece.notes, aubio, 0.05).text() << std::endl;
        SCOPED_TRACE (std::string (c.name) + "\n played" + notematch::notesText (piece.notes) + "\n found" + notematch::notesText (found));
        EXPECT_LE (static_cast<int> (late.size()), c.late);
    }
}

// A synth lead's quiet note that takes over from a loud one on another key, with no attack of its
// own, sounds under the release of the note before near the input's floor: its pitch frames read
// its key clearly but were left unvoiced for their level until the note grew, and it was begun up
// to 0.3 s late; the classic scan read the note before on over it. Pairs drawn from a fixed seed
// (keys over the lead's range, the first note at velocity 100-127, the second at 40-55 taking
// over 10 ms after it was let go, a level of -30 to -1 dBFS a render), rendered by fluidsynth in
// both Debian fonts and scanned natively and classically at every size and in BLEND: each note
// starts within 50 ms of where it was played, none 50 to 150 ms before it.
TEST (ScanOwnAttacks, AQuietNoteUnderTheReleaseOfTheNoteBeforeStartsWhereItSounds)
{
    test::TempFolder dir ("tq-scanquietunder-");
    const auto python = test::findPythonWith ("mido");
    ASSERT_FALSE (python.isEmpty()) << "python3-mido missing";
    struct Case
    {
        const char* name;
        int program;
        const char* soundFont;
        unsigned seed;
        int late, early;  // the most notes begun late, and key changes begun early
        std::vector<int> classicLate;  // the classic scan's at each size and in BLEND (none early)
    };
    // (FluidR3's saw lead began a 78 after a 55 60 ms late, where the 55's fifteenth partial, a
    // bin from the 78's fourth, read in the 78's floor as loud as it; keys were begun early where
    // their key came to outsound the key before's falling release before they sounded, a 75
    // after a 55, whose third partial lies a semitone under the 75, a 59 after a 57 and a 73
    // after a 51; the voice lead's quiet keys were read at first at the period they shared with
    // the release before, an octave, a twelfth or two octaves under the new key or the old one: a
    // 52 before a 71 after a 63, a 47 held as a 66 after a 59)
    // (the classic scan began them late where it read the key before on over them, or split a
    // short reading of it off its release just before them; left: keys whose partials climb no
    // faster than the release falls, a voice lead's most of all)
    const std::vector<Case> cases { { "saw lead", 81, kFluidGm, 17601, 0, 0, { 1, 0, 0, 0, 0, 0 } },
                                    { "saw lead", 81, kTimGm, 17602, 0, 0, { 0, 0, 0, 0, 0, 0 } },
                                    { "square lead", 80, kFluidGm, 17603, 0, 0, { 1, 1, 1, 2, 1, 1 } },
                                    { "square lead", 80, kTimGm, 17604, 0, 0, { 0, 0, 0, 0, 1, 0 } },
                                    { "voice lead", 85, kFluidGm, 17605, 0, 0, { 3, 1, 2, 3, 2, 4 } } };
    for (const auto& c : cases)
    {
        std::mt19937 random (c.seed);
        const auto between = [&] (int a, int b) { return std::uniform_int_distribution<int> (a, b) (random); };
        juce::String script;
        script << midoScriptOpening (c.program) << "notes = [";
        std::vector<notematch::Note> truth;
        double on = 0.5;
        for (int k = 0; k < 10; ++k)
        {
            const int a = between (48, 84);
            int b = between (48, 84);
            if (std::abs (b - a) < 2)
                b = a + (a < 72 ? 5 : -5);
            const double first = between (30, 50) / 100.0;
            script << (k > 0 ? "," : "") << "(" << a << "," << on << "," << first - 0.01 << "," << between (100, 127) << "),(" << b << ","
                   << on + first << ",0.5," << between (40, 55) << ")";
            truth.push_back ({ on, static_cast<double> (a), first - 0.01 });
            truth.push_back ({ on + first, static_cast<double> (b), 0.5 });
            on += first + 1.1;
        }
        script << midoVelocityNotesClosing();
        const std::string tag = std::to_string (c.seed);
        double rate = 44100.0;
        auto samples = renderMidoScript (dir, "render-" + tag, python, script, "0.2", "44100", c.soundFont, &rate);
        ASSERT_GT (samples.size(), static_cast<size_t> (on * 44100)) << "fluidsynth missing";
        float peak = 0.0f;
        for (float x : samples)
            peak = std::max (peak, std::abs (x));
        const auto gain = static_cast<float> (std::pow (10.0, std::uniform_real_distribution<double> (-30.0, -1.0) (random) / 20.0) / peak);
        for (auto& x : samples)
            x *= gain;
        const auto piece = decodedPiece (dir, "p-" + tag, samples, rate, truth);
        const auto found = asNotes (nativeNotes (piece));
        const auto aubio = aubioNotes (piece.wav);
        const auto late = lateStarts (piece.notes, found), early = earlyKeyChanges (piece.notes, found);
        std::cout << c.name << (c.soundFont == kFluidGm ? " (FluidR3)" : " (TimGM6mb)") << ": " << late.size() << " notes begun late"
                  << notematch::notesText (late) << ", " << early.size() << " early" << notematch::notesText (early) << ", "
                  << notematch::scoreNotes (piece.notes, found, 0.05).text() << "; aubionotes " << lateStarts (piece.notes, aubio).size() << " late, "
                  << notematch::scoreNotes (piece.notes, aubio, 0.05).text() << std::endl;
        SCOPED_TRACE (std::string (c.name) + "\n played" + notematch::notesText (piece.notes) + "\n found" + notematch::notesText (found));
        EXPECT_LE (static_cast<int> (late.size()), c.late);
        EXPECT_LE (static_cast<int> (early.size()), c.early);
        size_t k = 0;
        for (const auto& e : everyScan())
        {
            if (e.detail < 0)
                continue;
            const auto classic = asNotes (classicNotes (piece, e.detail));
            const auto classicLate = lateStarts (piece.notes, classic);
            std::cout << "  " << e.name << ": " << classicLate.size() << " notes begun late" << notematch::notesText (classicLate) << ", "
                      << earlyKeyChanges (piece.notes, classic).size() << " early, " << notematch::scoreNotes (piece.notes, classic, 0.05).text()
                      << std::endl;
            SCOPED_TRACE (std::string (e.name) + " found" + notematch::notesText (classic));
            EXPECT_LE (static_cast<int> (classicLate.size()), c.classicLate[k++]);
            EXPECT_EQ (earlyKeyChanges (piece.notes, classic).size(), 0u);
        }
    }
}

}  // namespace
}  // namespace tq
