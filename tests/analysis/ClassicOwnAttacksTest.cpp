// A classic note after a tone that beats, read in the beat's trough 100 ms before its key is
// played: it begins at its key's own attack when it holds a note's length after it. One that
// ends soon after that attack (a reading before the next note on its key), one on the key
// before and one after a steady tone keep their starts.

#include "analysis/ClassicOwnAttacks.h"
#include "analysis/SketchNoteAt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tq
{
namespace
{

constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;

// Six harmonics at 1/h of `key` from `from` to `to` seconds (5 ms ramps), added to x; with
// `beat` Hz, two voices that far apart, the level sinking to nothing at `trough` seconds.
void addTone (std::vector<float>& x, double key, double from, double to, double beat = 0.0, double trough = 0.0)
{
    const double hz = 440.0 * std::pow (2.0, (key - 69.0) / 12.0);
    const auto a = static_cast<size_t> (from * kRate), b = std::min (x.size(), static_cast<size_t> (to * kRate));
    for (size_t i = a; i < b; ++i)
    {
        const double u = static_cast<double> (i) / kRate, t = u - from, left = to - u;
        double gain = std::min ({ 1.0, t / 0.005, left / 0.005 });
        if (beat > 0.0)
            gain *= std::abs (std::sin (kPi * beat * (u - trough)));
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin (2.0 * kPi * hz * h * t) / h;
        x[i] += static_cast<float> (0.2 * gain * v);
    }
}

TEST (ClassicOwnAttacks, ANoteReadInTheBeatBeforeItBeginsAtItsOwnAttack)
{
    struct Case
    {
        const char* what;
        double beat;      // Hz of the tone before's beat (0: a steady tone)
        int key;          // of the note read at 0.5 s; 72 is played at 0.6 s
        double length;    // of that note
        double earliest, latest;
    };
    const Case cases[] = {
        { "after a beating tone", 2.0, 72, 0.5, 0.58, 0.62 },
        { "after a beating tone, ending 40 ms after the attack", 2.0, 72, 0.14, 0.5, 0.5 },
        { "on the key before", 2.0, 64, 0.5, 0.5, 0.5 },
        { "after a steady tone", 0.0, 72, 0.5, 0.5, 0.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<float> x (static_cast<size_t> (1.4 * kRate), 0.0f);
        addTone (x, 64, 0.1, 0.6, c.beat, 0.5);
        addTone (x, 72, 0.6, 1.2);
        ClassicExtractRequest q;
        q.tempo = 60.0;
        q.input = x.data();
        q.inputCount = static_cast<std::int64_t> (x.size());
        q.inputRate = kRate;
        std::vector<SketchNote> notes { testscan::sketchNoteAt (64, 0.1, 0.4), testscan::sketchNoteAt (c.key, 0.5, c.length, 0.3) };
        const double end = 0.5 + c.length;
        startNotesAtOwnAttacks (notes, q);
        ASSERT_EQ (notes.size(), 2u);
        const auto& n = notes.back();
        EXPECT_GE (n.start, c.earliest - 1e-9);
        EXPECT_LE (n.start, c.latest + 1e-9);
        EXPECT_NEAR (n.start + n.length, end, 1e-9);
        // the note before reads on to where it begins
        EXPECT_NEAR (notes.front().start + notes.front().length, n.start, 1e-9);
        ASSERT_FALSE (n.points.empty());
        EXPECT_DOUBLE_EQ (n.points.front().x, 0.0);
        EXPECT_DOUBLE_EQ (n.points.back().x, 1.0);
    }
}

TEST (ClassicOwnAttacks, WithoutTheInputNothingMoves)
{
    ClassicExtractRequest q;
    q.tempo = 60.0;
    std::vector<SketchNote> notes { testscan::sketchNoteAt (64, 0.1, 0.4), testscan::sketchNoteAt (72, 0.5, 0.5) };
    startNotesAtOwnAttacks (notes, q);
    EXPECT_DOUBLE_EQ (notes.back().start, 0.5);
    EXPECT_DOUBLE_EQ (notes.front().length, 0.4);
}

}  // namespace
}  // namespace tq
