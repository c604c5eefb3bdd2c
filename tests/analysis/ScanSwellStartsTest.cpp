// A cello high on its strings swells so slowly out of each bow stroke that the level's trough
// between two notes, and the point where the new pitch takes over, come up to 150 ms after the
// new note was played; a note that follows another at once starts where the note before was let
// go. Played detached (let go 150 ms before the next) its release falls on alone to the next
// note's attack: both scans keep the starts that attack gives (a start moved to where the note
// before was let go put 10 of the 12 notes 100 to 190 ms early).

#include "analysis/ScanMaterial.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tq
{
namespace
{

using namespace testscan;
using notematch::scoreNotes;

const std::vector<int> kKeys { 67, 72, 64, 69, 62, 65, 71, 60, 74, 63, 67, 72 };

struct Played
{
    const char* name;
    double share;  // of each 0.4 s step the note sounds
    int nativeRight, classicRight;  // of the 12 notes, at least
};

TEST (ScanSwellStarts, DetachedNotesOfASlowlySwellingCelloKeepTheirAttacks)
{
    test::TempFolder dir ("tq-scanswellstarts-");
    for (const auto& p : { Played { "let go 30 ms before", 0.925, 11, 9 }, Played { "detached", 0.625, 12, 12 } })
    {
        SCOPED_TRACE (p.name);
        const auto piece = fluidMelody (dir, p.share > 0.9 ? "cello-close" : "cello-detached", 42, kKeys, 0.4, p.share);
        ASSERT_GT (piece.samples.size(), static_cast<size_t> (piece.rate)) << "fluidsynth or python3-mido missing";
        const auto native = asNotes (nativeNotes (piece));
        const auto n = scoreNotes (piece.notes, native);
        std::cout << p.name << "\n  native " << n.text() << "\n  " << notematch::notesText (native) << std::endl;
        EXPECT_GE (n.matched, p.nativeRight);
        for (const int detail : { kDetail512, kDetail2k, kDetail8k, kDetailBlend })
        {
            const auto classic = asNotes (classicNotes (piece, detail));
            const auto c = scoreNotes (piece.notes, classic);
            std::cout << "  classic " << detail << " " << c.text() << "\n  " << notematch::notesText (classic) << std::endl;
            EXPECT_GE (c.matched, p.classicRight) << detail;
        }
    }
}

} // namespace
} // namespace tq
