// Sung tones taking over from the tone before on another key: a choir's or a voice's tone swells
// over 100 ms or more while the tone before rings on in its release about as loud, so the pitch
// frames read the new key only once the old one has faded, up to 300 ms after it began. Melodies
// of re-struck pairs and key changes, rendered by fluidsynth and read the way Scan Audio reads
// them (decodeScanSource), natively scanned; each note whose key follows another key (not an
// octave off it: there the new key has no partials of its own) is counted late when the scan
// starts no note of its key within 50 ms of it but one 50 to 300 ms after it (a change keyed a
// semitone off counts as not found: keyed right but late, it counts here). aubionotes beside.
// Legato choir tunes of semitone and octave steps are counted alike, step by step, with the
// classic scan beside (its notes found held to a floor: a step left as one bent note is lost).

#include "analysis/ScanDecode.h"
#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>

namespace tq
{
namespace
{

using namespace testscan;

// The played notes that follow another key (not an octave off it) whose key the found notes
// begin only 50 to 300 ms after them.
std::vector<notematch::Note> lateKeyChanges (const std::vector<notematch::Note>& played, const std::vector<notematch::Note>& found)
{
    std::vector<notematch::Note> out;
    for (size_t i = 1; i < played.size(); ++i)
    {
        const auto& n = played[i];
        const int step = std::abs (static_cast<int> (std::lround (n.pitch - played[i - 1].pitch)));
        if (step == 0 || step % 12 == 0)
            continue;
        bool near = false, after = false;
        for (const auto& f : found)
            if (notematch::pitchMatches (f.pitch, n.pitch))
            {
                near = near || std::abs (f.onset - n.onset) <= 0.05;
                after = after || (f.onset - n.onset > 0.05 && f.onset - n.onset <= 0.3);
            }
        if (! near && after)
            out.push_back (n);
    }
    return out;
}

TEST (ScanSungStarts, AKeyTakingOverFromASungToneStartsWhereItSounds)
{
    test::TempFolder dir ("tq-scansungstarts-");
    struct Case
    {
        const char* name;
        int program;
        unsigned seed;
        const char* soundFont;
        int late;  // the most key changes begun late
    };
    const std::vector<Case> cases { { "choir aahs", 52, 1755, kFluidGm, 4 }, { "choir aahs", 52, 1761, kFluidGm, 5 },
                                    { "voice oohs", 53, 1756, kFluidGm, 0 }, { "synth voice", 54, 1757, kFluidGm, 2 } };
    for (const auto& c : cases)
    {
        FluidRender how;
        how.soundFont = c.soundFont;
        auto render = fluidNotes (dir, std::string ("render-") + std::to_string (c.program) + "-" + std::to_string (c.seed), c.program,
                                  restruckMelody (c.seed, 15.0), how);
        ASSERT_GT (render.samples.size(), static_cast<size_t> (14.0 * 44100)) << "fluidsynth or python3-mido missing";
        const auto piece = decodedPiece (dir, std::string ("p-") + std::to_string (c.program) + "-" + std::to_string (c.seed), render.samples,
                                         render.rate, render.notes);
        const auto found = asNotes (nativeNotes (piece));
        const auto late = lateKeyChanges (piece.notes, found), aubioLate = lateKeyChanges (piece.notes, aubioNotes (piece.wav));
        std::cout << c.name << " (seed " << c.seed << "): " << late.size() << " key changes begun late" << notematch::notesText (late)
                  << "; aubionotes " << aubioLate.size() << std::endl;
        SCOPED_TRACE (std::string (c.name) + ", seed " + std::to_string (c.seed) + "\n played" + notematch::notesText (piece.notes) + "\n found"
                      + notematch::notesText (found));
        EXPECT_LE (static_cast<int> (late.size()), c.late);
    }
}

// A legato choir tune drawn from `seed`: `count` notes of 0.4 to 0.6 s on keys 56 to 80, each a
// semitone or an octave up or down from the one before, the note before let go as the next sounds.
std::vector<PlayedNote> semitoneAndOctaveSteps (unsigned seed, int count)
{
    std::mt19937 random (seed);
    const std::vector<double> lengths { 0.4, 0.5, 0.6 };
    std::vector<PlayedNote> notes;
    int key = 64 + static_cast<int> (random() % 5);
    double on = 0.5;
    for (int k = 0; k < count; ++k)
    {
        const double length = lengths[random() % lengths.size()];
        notes.push_back ({ key, on, length });
        on += length;
        int step = random() % 2 == 0 ? 1 : 12;
        step *= random() % 2 == 0 ? 1 : -1;
        if (key + step < 57 || key + step > 79)  // (turned back: an octave may still leave by a key)
            step = -step;
        key += step;
    }
    return notes;
}

// The played notes a semitone or an octave from the one before whose key the found notes begin
// only 50 to 300 ms after them, and those steps' count.
std::pair<std::vector<notematch::Note>, int> lateSteps (const std::vector<notematch::Note>& played, const std::vector<notematch::Note>& found,
                                                        int size)
{
    std::vector<notematch::Note> out;
    int steps = 0;
    for (size_t i = 1; i < played.size(); ++i)
    {
        const auto& n = played[i];
        if (std::abs (static_cast<int> (std::lround (n.pitch - played[i - 1].pitch))) != size)
            continue;
        ++steps;
        bool near = false, after = false;
        for (const auto& f : found)
            if (notematch::pitchMatches (f.pitch, n.pitch))
            {
                near = near || std::abs (f.onset - n.onset) <= 0.05;
                after = after || (f.onset - n.onset > 0.05 && f.onset - n.onset <= 0.3);
            }
        if (! near && after)
            out.push_back (n);
    }
    return { out, steps };
}

TEST (ScanSungStarts, ASemitoneOrOctaveStepOfALegatoChoirStartsWhereTheNewKeyTakesOver)
{
    test::TempFolder dir ("tq-scansungsteps-");
    // Tuned on these seeds (before, FluidR3 10 and 11 begun late, 7 and 9 of them semitone
    // steps, and 5 and 8 of the 24 notes found; TimGM6mb 3 and 3 late, 7 and 11 found: semitone
    // steps read as one note bent over part of it; the classic scan at 512 found 4, 2, 5 and 4,
    // the same). TQ_SUNG_STEP_SEEDS=a,b,.. scans those seeds in both fonts instead (no floor or
    // ceiling asserted).
    struct Case
    {
        unsigned seed;
        const char* soundFont;
        int late;     // the most semitone and octave steps begun late, native
        int found;    // the fewest notes found (on the key, begun within 50 ms), native
        int classic;  // the fewest notes found, classic
    };
    std::vector<Case> cases { { 4301, kFluidGm, 8, 11, 4 }, { 4302, kFluidGm, 9, 11, 2 }, { 4301, kTimGm, 3, 10, 5 }, { 4302, kTimGm, 2, 15, 8 } };
    if (const char* seeds = std::getenv ("TQ_SUNG_STEP_SEEDS"))
    {
        cases.clear();
        for (const auto& t : juce::StringArray::fromTokens (seeds, ",", ""))
            for (const char* font : { kFluidGm, kTimGm })
                cases.push_back ({ static_cast<unsigned> (t.getIntValue()), font, 1000, 0, 0 });
    }
    for (const auto& c : cases)
    {
        FluidRender how;
        how.soundFont = c.soundFont;
        const std::string name = std::to_string (c.seed) + (c.soundFont == kTimGm ? "-tim" : "-fluid");
        auto render = fluidNotes (dir, "render-" + name, 52, semitoneAndOctaveSteps (c.seed, 24), how);
        ASSERT_GT (render.samples.size(), static_cast<size_t> (10.0 * 44100)) << "fluidsynth or python3-mido missing";
        const auto piece = decodedPiece (dir, "p-" + name, render.samples, render.rate, render.notes);
        const auto native = asNotes (nativeNotes (piece)), classic = asNotes (classicNotes (piece)), aubio = aubioNotes (piece.wav);
        std::cout << name << ":";
        for (const int size : { 1, 12 })
        {
            const auto [late, steps] = lateSteps (piece.notes, native, size);
            std::cout << " " << (size == 1 ? "semitone" : "octave") << " steps " << steps << ", begun late native " << late.size()
                      << notematch::notesText (late) << ", classic " << lateSteps (piece.notes, classic, size).first.size() << ", aubionotes "
                      << lateSteps (piece.notes, aubio, size).first.size() << ";";
        }
        std::cout << "\n native " << notematch::scoreNotes (piece.notes, native).text() << "\n classic "
                  << notematch::scoreNotes (piece.notes, classic).text() << std::endl;
        SCOPED_TRACE (name + "\n played" + notematch::notesText (piece.notes) + "\n found" + notematch::notesText (native));
        EXPECT_LE (static_cast<int> (lateSteps (piece.notes, native, 1).first.size() + lateSteps (piece.notes, native, 12).first.size()), c.late);
        EXPECT_GE (notematch::scoreNotes (piece.notes, native).matched, c.found);
        if (classicDetail() == kDetail512)
        {
            EXPECT_GE (notematch::scoreNotes (piece.notes, classic).matched, c.classic) << "classic" << notematch::notesText (classic);
        }
    }
}

}  // namespace
}  // namespace tq
