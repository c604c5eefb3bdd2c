// A short note read at the strike on a key whose partial the next note's key is joins that
// note: its attack read at a multiple of its period, up to three octaves down at a large FFT's
// columns. Another key, a longer note or a gap past a column leaves both notes.

#include "analysis/ClassicNoteEdits.h"
#include "analysis/SketchNoteAt.h"

#include <gtest/gtest.h>

#include <vector>

namespace tq
{
namespace
{

using testscan::sketchNoteAt;

TEST (ClassicNoteEdits, AnAttackReadAtAMultipleOfItsPeriodJoinsTheNoteItStarts)
{
    struct Case
    {
        const char* what;
        int down;             // semitones under the note's key
        double length, gap;   // of the short reading, and to the note after it, seconds
        bool joins;
    };
    const Case cases[] = {
        { "an octave down", 12, 0.09, 0.0, true },
        { "a twelfth down", 19, 0.09, 0.046, true },
        { "two octaves and a third down", 28, 0.09, 0.046, true },
        { "two octaves and a fifth down", 31, 0.093, 0.046, true },
        { "three octaves down", 36, 0.07, 0.02, true },
        { "an octave down over three columns, the note read inside the last", 12, 0.139, -0.046, true },
        { "two octaves and a tone down: no partial", 26, 0.07, 0.02, false },
        { "a fifth down: no partial", 7, 0.07, 0.0, false },
        { "a twelfth down but 150 ms long", 19, 0.15, 0.0, false },
        { "a twelfth down two columns before", 19, 0.09, 0.1, false },
        { "an octave down, the note read over most of it", 12, 0.12, -0.08, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ClassicExtractRequest q;
        q.tempo = 60.0;
        q.startBeat = 0.0;
        q.endBeat = 10.0;
        q.frames = 216;  // columns of 46 ms
        std::vector<SketchNote> notes { sketchNoteAt (60, 0.5, 0.4), sketchNoteAt (73 - c.down, 1.0, c.length), sketchNoteAt (73, 1.0 + c.length + c.gap, 0.3) };
        joinMultipleReadings (notes, q);
        EXPECT_EQ (notes.size(), c.joins ? 2u : 3u);
        if (notes.size() != (c.joins ? 2u : 3u))
            continue;
        EXPECT_EQ (notes.back().pitch, 73);
        EXPECT_NEAR (notes.back().start, c.joins ? 1.0 : 1.0 + c.length + c.gap, 1e-9);
        EXPECT_NEAR (notes.back().start + notes.back().length, 1.3 + c.length + c.gap, 1e-9);
    }
}

}  // namespace
}  // namespace tq
