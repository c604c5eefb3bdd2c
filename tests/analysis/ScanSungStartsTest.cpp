// Sung tones taking over from the tone before on another key: a choir's or a voice's tone swells
// over 100 ms or more while the tone before rings on in its release about as loud, so the pitch
// frames read the new key only once the old one has faded, up to 300 ms after it began. Melodies
// of re-struck pairs and key changes, rendered by fluidsynth and read the way Scan Audio reads
// them (decodeScanSource), natively scanned; each note whose key follows another key (not an
// octave off it: there the new key has no partials of its own) is counted late when the scan
// starts no note of its key within 50 ms of it but one 50 to 300 ms after it (a change keyed a
// semitone off counts as not found: keyed right but late, it counts here). aubionotes beside.

#include "analysis/ScanDecode.h"
#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <iostream>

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

}  // namespace
}  // namespace tq
