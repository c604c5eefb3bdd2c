// A short note read at the strike on a key whose partial the next note's key is joins that
// note: its attack read at a multiple of its period, up to three octaves down at a large FFT's
// columns. Another key, a longer note or a gap past a column leaves both notes. A note read in
// a struck sound's decay on a key still ringing goes, one read an octave under on the key before
// takes its octave, an attack read on the string before, still ringing, starts the note after,
// and so does one read a fifth under the note's key where that key does not sound.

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

// Two seconds of 100 columns of 20 ms at 60 BPM and their grid, every cell empty.
struct TwoSecondGrid
{
    ClassicExtractRequest q;
    std::vector<float> grid;

    TwoSecondGrid()
    {
        q.tempo = 60.0;
        q.startBeat = 0.0;
        q.endBeat = 2.0;
        q.frames = 100;
        grid.assign (static_cast<size_t> (q.frames * q.bins), 0.0f);
        q.grid = grid.data();
    }
    static double timeOf (int frame) { return (frame + 0.5) * 0.02; }
    float& cell (int frame, int key)
    {
        return grid[static_cast<size_t> (frame * q.bins) + static_cast<size_t> ((key - q.lowestPitch) * q.binsPerSemitone)];
    }
    // The key's cells of the columns from `from` up to `to` seconds.
    void set (double from, double to, int key, float amplitude)
    {
        for (int f = 0; f < q.frames; ++f)
            if (timeOf (f) >= from && timeOf (f) < to)
                cell (f, key) = amplitude;
    }
};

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


// A note read on the key of the note before it, where its key's octave outsounds the key it
// read: a long window read a key an octave up on the partials it shares with the key before,
// which rings on beside it. It takes the octave; a key struck again, a low tone whose octave
// outsounds its key all along, and a note after a gap keep their keys.
TEST (ClassicNoteEdits, AnOctaveUpReadOnTheKeyBeforeTakesItsOctave)
{
    struct Case
    {
        const char* what;
        float keyAfter, octaveAfter;  // amplitudes along the second note (the first's: 1 and 0.5)
        float keyBefore;
        double gap;
        int key;
    };
    const Case cases[] = {
        { "an octave up, the key before ringing on", 0.2f, 1.0f, 1.0f, 0.0, 72 },
        { "the key struck again", 1.0f, 0.5f, 1.0f, 0.0, 60 },
        { "a low tone whose octave outsounds its key", 0.4f, 1.0f, 0.4f, 0.0, 60 },
        { "an octave up after a gap", 0.2f, 1.0f, 1.0f, 0.1, 60 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TwoSecondGrid g;
        g.set (0.5, 1.0, 60, c.keyBefore);
        g.set (0.5, 1.0, 72, 0.5f);
        g.set (1.0 + c.gap, 1.4, 60, c.keyAfter);
        g.set (1.0 + c.gap, 1.4, 72, c.octaveAfter);
        std::vector<SketchNote> notes { sketchNoteAt (60, 0.5, 0.5), sketchNoteAt (60, 1.0 + c.gap, 0.4 - c.gap) };
        rekeyOctaveReadings (notes, g.q);
        EXPECT_EQ (notes[0].pitch, 60);
        EXPECT_EQ (notes[1].pitch, c.key);
    }
}


// A legato change an octave up that a long window reads late: the note before holds its key on
// over columns where its octave already outsounds it. The change starts where the octave takes
// over for good; a note whose octave sounds as it always did keeps its end.
TEST (ClassicNoteEdits, AChangeAnOctaveUpStartsWhereTheOctaveTakesOver)
{
    for (const bool takesOver : { true, false })
    {
        SCOPED_TRACE (takesOver);
        TwoSecondGrid g;
        g.set (0.5, 1.0, 62, 1.0f);
        g.set (1.0, 1.5, 62, takesOver ? 0.05f : 1.0f);
        g.set (0.5, 1.5, 74, 0.8f);
        std::vector<SketchNote> notes { sketchNoteAt (62, 0.5, 0.65), sketchNoteAt (74, 1.15, 0.35) };
        rekeyOctaveReadings (notes, g.q);
        EXPECT_NEAR (notes[1].start, takesOver ? 1.01 : 1.15, 1e-9);
        EXPECT_NEAR (notes[0].start + notes[0].length, notes[1].start, 1e-9);
        EXPECT_NEAR (notes[1].start + notes[1].length, 1.5, 1e-9);
    }
}

// A guitar's note on 67 struck as the string of 60 before it still rings: a long window reads its
// attack on 60 for 140 ms. That reading goes and the note on 67 starts in its place; a short note
// on 60 where 60 outsounds the next key (the key struck again), or one after a gap, stays.
TEST (ClassicNoteEdits, AnAttackReadOnTheStringStillRingingStartsTheNoteAfterIt)
{
    struct Case
    {
        const char* what;
        float sixty;  // 60's amplitude along the short reading (67's: 1)
        double gap;   // from the note before
        bool joins;
    };
    const Case cases[] = {
        { "67 outsounds the ringing 60", 0.7f, 0.09, true },
        { "60 struck again", 1.5f, 0.09, false },
        { "after a gap of 200 ms", 0.7f, 0.2, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TwoSecondGrid g;
        const double at = 0.6 + c.gap;
        g.set (0.2, at, 60, 1.0f);
        g.set (at, at + 0.14, 60, c.sixty);
        g.set (at, 2.0, 67, 1.0f);
        std::vector<SketchNote> notes { sketchNoteAt (60, 0.2, 0.4), sketchNoteAt (60, at, 0.14), sketchNoteAt (67, at + 0.18, 0.3) };
        joinRingingAttackReadings (notes, g.q);
        ASSERT_EQ (notes.size(), c.joins ? 2u : 3u);
        EXPECT_EQ (notes.back().pitch, 67);
        EXPECT_NEAR (notes.back().start, c.joins ? at : at + 0.18, 1e-9);
        EXPECT_NEAR (notes.back().start + notes.back().length, at + 0.48, 1e-9);
    }
}

// A guitar's note on 64 whose strike a long window reads a fifth under it (57's third partial
// is 64's second) for 100 ms: that reading is the note's start when 57's own partials do not
// sound there, and stays a note of its own when they do (57 played).
TEST (ClassicNoteEdits, AnAttackReadAFifthUnderItsKeyJoinsTheNoteItStarts)
{
    constexpr double rate = 48000.0;
    const auto tone = [] (double key) { return 440.0 * std::pow (2.0, (key - 69.0) / 12.0); };
    for (const bool fiftySevenSounds : { false, true })
    {
        SCOPED_TRACE (fiftySevenSounds ? "57 sounds under 64" : "64 alone");
        // 64 from 1.0 s with its first four partials (and 57's own partials too in the second case)
        std::vector<float> x (static_cast<size_t> (2.0 * rate), 0.0f);
        for (size_t i = static_cast<size_t> (rate); i < x.size(); ++i)
        {
            const double t = static_cast<double> (i) / rate;
            double v = 0.0;
            for (int h = 1; h <= 4; ++h)
                v += 0.2 / h * std::sin (2.0 * M_PI * h * tone (64.0) * t);
            if (fiftySevenSounds)
                for (const int h : { 1, 2, 4 })
                    v += 0.2 / h * std::sin (2.0 * M_PI * h * tone (57.0) * t);
            x[i] = static_cast<float> (v);
        }
        ClassicExtractRequest q;
        q.tempo = 60.0;
        q.startBeat = 0.0;
        q.endBeat = 2.0;
        q.frames = 43;  // columns of 46 ms
        q.input = x.data();
        q.inputCount = static_cast<std::int64_t> (x.size());
        q.inputRate = rate;
        std::vector<SketchNote> notes { sketchNoteAt (60, 0.3, 0.5), sketchNoteAt (57, 0.98, 0.1), sketchNoteAt (64, 1.08, 0.6) };
        joinMultipleReadings (notes, q);
        ASSERT_EQ (notes.size(), fiftySevenSounds ? 3u : 2u);
        EXPECT_EQ (notes.back().pitch, 64);
        EXPECT_NEAR (notes.back().start, fiftySevenSounds ? 1.08 : 0.98, 1e-9);
        EXPECT_NEAR (notes.back().start + notes.back().length, 1.68, 1e-9);
    }
}

}  // namespace
}  // namespace tq
