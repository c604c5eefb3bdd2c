// Sung tones keyed on the pitch they hold. FluidR3's choir scoops into each key from about a
// semitone under (or slides from the key before) over 100 to 250 ms, a large part of a note of
// 0.3 to 0.5 s, and its samples sit 10 to 50 cents off by key. Melodies of re-struck pairs and
// key changes, rendered by fluidsynth in both Debian SoundFonts and read the way Scan Audio reads
// them (decodeScanSource), natively scanned: a played note counts as keyed a semitone off when
// the scan begins a note a semitone off it from 100 ms before it to 400 ms after it (before the
// next played note; not one on the next note's key within 50 ms of it) and none on its key.
// aubionotes beside. To measure: TQ_SUNG_KEY_SEEDS=a,b,.. scans the FluidR3 choir on those seeds
// instead (no ceiling asserted).

#include "analysis/ScanDecode.h"
#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace tq
{
namespace
{

using namespace testscan;

std::vector<notematch::Note> keyedASemitoneOff (const std::vector<notematch::Note>& played, const std::vector<notematch::Note>& found)
{
    std::vector<notematch::Note> out;
    for (size_t i = 0; i < played.size(); ++i)
    {
        const auto& n = played[i];
        const double next = i + 1 < played.size() ? played[i + 1].onset : 1e9;
        bool onKey = false, off = false;
        for (const auto& f : found)
            if (f.onset >= n.onset - 0.1 && f.onset < std::min (next, n.onset + 0.4))
            {
                // (one on the next played note's key begun within 50 ms of it is that note)
                const bool isNext = i + 1 < played.size() && notematch::pitchMatches (f.pitch, played[i + 1].pitch)
                                    && std::abs (f.onset - next) <= 0.05;
                onKey = onKey || notematch::pitchMatches (f.pitch, n.pitch);
                off = off || (std::abs (std::abs (f.pitch - n.pitch) - 1.0) < 0.5 && ! isNext);
            }
        if (off && ! onKey)
            out.push_back (n);
    }
    return out;
}

TEST (ScanSungKeys, ASungToneTakesTheKeyItHolds)
{
    test::TempFolder dir ("tq-scansungkeys-");
    struct Case
    {
        int program;
        unsigned seed;
        const char* soundFont;
        int off;  // the most notes keyed a semitone off
    };
    std::vector<Case> cases { { 52, 1761, kFluidGm, 1 }, { 52, 1762, kFluidGm, 2 }, { 52, 1763, kFluidGm, 0 },
                              { 52, 1755, kFluidGm, 0 }, { 52, 1761, kTimGm, 0 },   { 53, 1762, kFluidGm, 0 },
                              { 54, 1763, kFluidGm, 0 } };
    if (const char* seeds = std::getenv ("TQ_SUNG_KEY_SEEDS"))
    {
        cases.clear();
        for (const auto& t : juce::StringArray::fromTokens (seeds, ",", ""))
            cases.push_back ({ 52, static_cast<unsigned> (t.getIntValue()), kFluidGm, 1000 });
    }
    for (const auto& c : cases)
    {
        FluidRender how;
        how.soundFont = c.soundFont;
        const std::string name = std::to_string (c.program) + "-" + std::to_string (c.seed) + (c.soundFont == kTimGm ? "-tim" : "");
        auto render = fluidNotes (dir, "render-" + name, c.program, restruckMelody (c.seed, 15.0), how);
        ASSERT_GT (render.samples.size(), static_cast<size_t> (14.0 * 44100)) << "fluidsynth or python3-mido missing";
        const auto piece = decodedPiece (dir, "p-" + name, render.samples, render.rate, render.notes);
        const auto found = asNotes (nativeNotes (piece));
        const auto off = keyedASemitoneOff (piece.notes, found), aubioOff = keyedASemitoneOff (piece.notes, aubioNotes (piece.wav));
        std::cout << "program " << c.program << ", seed " << c.seed << (c.soundFont == kTimGm ? " (TimGM6mb)" : " (FluidR3)") << ": "
                  << off.size() << " keyed a semitone off" << notematch::notesText (off) << "; aubionotes " << aubioOff.size() << std::endl;
        SCOPED_TRACE (name + "\n played" + notematch::notesText (piece.notes) + "\n found" + notematch::notesText (found));
        EXPECT_LE (static_cast<int> (off.size()), c.off);
    }
}

}  // namespace
}  // namespace tq
