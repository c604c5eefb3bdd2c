// A key played again more quietly than the stroke before: fluidsynth renders of MIDI written on
// the spot (python3-mido, `fluidsynth -F` at its defaults), each pair's first note loud and let go
// 20 to 50 ms before the second, quieter, on the same key, then the key a fifth up. Each pair
// should be two notes in the native scan and in the classic one at every FFT size and in "BLEND";
// what is asserted is what each scan splits today (aubionotes printed beside). The cello's level
// falls from the old stroke into the new one's with no dip to come back from; the church organ's
// release and reverberation fill the gap; a quiet strike on a piano, a guitar or a vibraphone, or a
// trumpet tongued again softly, barely moves the level, but its burst stands between the partials
// (FluidR3's piano struck again 14 dB under the old stroke's release, which outsounds it for 100 ms:
// the level only falls on, its partials too, while what lies between them stands against them).

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tq
{
namespace
{

using namespace testscan;

struct LoudNote
{
    int key;
    double onset, length;
    int velocity;
};

struct QuieterCase
{
    const char* name;
    int program;
    const char* soundFont;
    std::vector<int> keys;
    int loud, quiet;           // the pair's velocities
    std::vector<int> reached;  // pairs split at least, per scan of everyScan()
};

void PrintTo (const QuieterCase& c, std::ostream* os) { *os << c.name; }

// Each key a pair (loud, then quiet after a gap of 20, 30, 40 or 50 ms), then the key a fifth up.
std::vector<LoudNote> quieterPairs (const QuieterCase& c)
{
    constexpr double kNote = 0.45;
    std::vector<LoudNote> out;
    double on = 0.5;
    for (size_t k = 0; k < c.keys.size(); ++k)
    {
        const double gap = 0.02 + 0.01 * static_cast<double> (k % 4);
        out.push_back ({ c.keys[k], on, kNote - gap, c.loud });
        out.push_back ({ c.keys[k], on + kNote, kNote - 0.01, c.quiet });
        out.push_back ({ c.keys[k] + 7, on + 2.0 * kNote, kNote - 0.01, c.loud });
        on += 3.0 * kNote;
    }
    return out;
}

// The notes rendered and read the way Scan Audio reads a 24-bit WAV of them.
Piece renderPairs (const test::TempFolder& dir, const QuieterCase& c)
{
    const auto python = test::findPythonWith ("mido");
    if (python.isEmpty())
        return {};
    const auto notes = quieterPairs (c);
    juce::String script;
    script << midoScriptOpening (c.program) << "notes = [";
    for (size_t k = 0; k < notes.size(); ++k)
        script << (k > 0 ? "," : "") << "(" << notes[k].key << "," << notes[k].onset << "," << notes[k].length << ","
               << notes[k].velocity << ")";
    script << midoVelocityNotesClosing();
    double rate = kRate;
    const auto samples = renderMidoScript (dir, c.name, python, script, "0.2", "44100", c.soundFont, &rate);
    std::vector<notematch::Note> truth;
    for (const auto& n : notes)
        truth.push_back ({ n.onset, static_cast<double> (n.key), n.length });
    return samples.empty() ? Piece {} : decodedPiece (dir, c.name, samples, rate, truth);
}

class ScanQuieterRestrike : public ::testing::TestWithParam<QuieterCase>
{
};

TEST_P (ScanQuieterRestrike, AKeyPlayedAgainMoreQuietlyIsTwoNotes)
{
    const auto& c = GetParam();
    test::TempFolder dir ("tq-scanquieterrestrike-");
    const auto piece = renderPairs (dir, c);
    ASSERT_GT (piece.samples.size(), static_cast<size_t> (piece.rate)) << "fluidsynth or python3-mido missing";
    const auto aubio = countRestruck (piece.notes, aubioNotes (piece.wav));
    std::cout << c.name << " aubionotes: pairs split " << aubio.split << " of " << aubio.pairs << "\n";
    const auto scans = everyScan();
    ASSERT_EQ (c.reached.size(), scans.size());
    for (size_t e = 0; e < scans.size(); ++e)
    {
        const auto found = scans[e].detail == -1 ? asNotes (nativeNotes (piece)) : asNotes (classicNotes (piece, scans[e].detail));
        const auto got = countRestruck (piece.notes, found);
        std::cout << c.name << " " << scans[e].name << ": pairs split " << got.split << " of " << got.pairs << " (not at" << got.unsplit
                  << ")\n";
        EXPECT_GE (got.split, c.reached[e]) << scans[e].name << ", not at" << got.unsplit << "; found " << notematch::notesText (found);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, ScanQuieterRestrike,
                          ::testing::Values (QuieterCase { "cello", 42, kFluidGm, { 38, 43, 48, 50, 55, 57 }, 110, 60, { 3, 1, 4, 4, 5, 4, 2 } },
                                             QuieterCase { "cello_tim", 42, kTimGm, { 38, 43, 48, 50, 55, 57 }, 110, 60, { 1, 1, 2, 3, 2, 3, 3 } },
                                             QuieterCase { "viola", 41, kFluidGm, { 50, 55, 60, 62, 67, 69 }, 110, 60, { 5, 4, 4, 4, 3, 3, 4 } },
                                             QuieterCase { "churchorgan", 19, kFluidGm, { 53, 57, 60, 64, 67, 72 }, 100, 80,
                                                           { 1, 1, 1, 1, 1, 1, 1 } },
                                             QuieterCase { "piano", 0, kFluidGm, { 52, 57, 60, 64, 67, 72 }, 110, 45, { 5, 5, 5, 5, 6, 6, 6 } },
                                             QuieterCase { "piano_tim", 0, kTimGm, { 52, 57, 60, 64, 67, 72 }, 110, 45, { 6, 5, 5, 5, 5, 5, 4 } },
                                             QuieterCase { "trumpet", 56, kFluidGm, { 55, 60, 64, 67, 70, 72 }, 110, 60, { 6, 3, 4, 4, 4, 4, 4 } },
                                             QuieterCase { "guitar", 24, kFluidGm, { 45, 50, 55, 60, 64, 67 }, 110, 60, { 5, 3, 3, 3, 3, 3, 3 } },
                                             QuieterCase { "vibraphone", 11, kFluidGm, { 55, 60, 64, 67, 70, 72 }, 110, 60,
                                                           { 5, 4, 4, 4, 4, 4, 4 } }),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace tq
