// A short note read at the strike on a key whose partial the next note's key is joins that
// note: its attack read at a multiple of its period, up to three octaves down at a large FFT's
// columns. Another key, a longer note or a gap past a column leaves both notes. A note read in
// a struck sound's decay on a key still ringing goes.

#include "analysis/ClassicInputLevels.h"
#include "analysis/ClassicNoteEdits.h"
#include "analysis/SketchNoteAt.h"

#include <gtest/gtest.h>

#include <cmath>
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


// A harp's note struck at 1 s on key 67 after one on 63 at 0.5 s: both strings ring on as it
// dies away, and a long window reads their beats as notes on 63 and 67 with no onset. Those go
// (the note on 67 held to the last one's end); a note with an onset of its own, on a key that
// was not ringing, or in a sound that swells after its onset stays.
TEST (ClassicNoteEdits, NotesReadInAStruckSoundsDecayOnTheKeysStillRingingGo)
{
    struct Case
    {
        const char* what;
        int key;
        bool onsetOfItsOwn, swells, goes;
    };
    const Case cases[] = {
        { "the string let go as the note was struck", 63, false, false, true },
        { "the string struck", 67, false, false, true },
        { "a key not ringing", 70, false, false, false },
        { "a note with its own onset", 63, true, false, false },
        { "a bowed sound swelling after its onset", 63, false, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ClassicExtractRequest q;
        q.tempo = 60.0;
        InputLevels in;
        in.seconds = 128.0 / 44100.0;
        for (int j = 0; j * in.seconds < 3.0; ++j)
        {
            const double t = j * in.seconds, since = t < 1.0 ? t - 0.5 : t - 1.0;
            in.db.push_back (t < 0.5 ? -90.0 : c.swells && t >= 1.0 ? -40.0 + 20.0 * std::min (since / 0.4, 1.0) : -20.0 - 25.0 * since);
        }
        const auto onsetAt = [&] (double t) {
            const int b = static_cast<int> (t / in.seconds);
            in.onsets.push_back ({ b, b + 1, 3.0, b });
        };
        onsetAt (0.5);
        onsetAt (1.0);
        if (c.onsetOfItsOwn)
            onsetAt (1.6);
        std::vector<SketchNote> notes { sketchNoteAt (63, 0.5, 0.5), sketchNoteAt (67, 1.0, 0.55), sketchNoteAt (c.key, 1.6, 0.4) };
        dropDecayReadings (notes, in, q);
        ASSERT_EQ (notes.size(), c.goes ? 2u : 3u);
        EXPECT_NEAR (notes[1].start + notes[1].length, c.goes && c.key == 67 ? 2.0 : 1.55, 1e-9);
    }
}

}  // namespace
}  // namespace tq
