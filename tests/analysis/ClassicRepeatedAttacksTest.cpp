// A classic note over a held tone whose attack's course sounds again as the key is let go and
// played again at once is two notes, as a lead's key is: its level dips only a few dB as the old
// key's release gives way to the new attack.

#include "analysis/ClassicRepeatedAttacks.h"
#include "analysis/StrokeTones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tq
{
namespace
{

using namespace strokes;
constexpr int kKey = 60;

// A stroke let go at `until`, falling 20 dB in 150 ms.
template <typename Levels>
void addTone (std::vector<float>& out, double from, double until, Levels db)
{
    strokes::addTone (out, from, until, db, 0.15);
}

// The notes' starts (seconds) after the pass over one note on the key from 0.1 s to 1.5 s.
std::vector<double> startsAfterThePass (const std::vector<float>& x)
{
    ClassicExtractRequest q;
    q.input = x.data();
    q.inputCount = static_cast<std::int64_t> (x.size());
    q.inputRate = kRate;
    q.tempo = 60.0;
    q.inputStartBeat = 0.0;
    std::vector<SketchNote> notes (1);
    notes[0].pitch = kKey;
    notes[0].start = 0.1;
    notes[0].length = 1.4;
    splitAtRepeatedAttacks (notes, InputLevels::of (q), q);
    std::vector<double> starts;
    for (const auto& n : notes)
        starts.push_back (n.start);
    return starts;
}

TEST (ClassicRepeatedAttacks, AKeyLetGoAndPlayedAgainIsTwoNotes)
{
    for (const double gap : { 0.025, 0.04, 0.06 })
    {
        SCOPED_TRACE (gap);
        std::vector<float> x (static_cast<size_t> (1.7 * kRate));
        addTone (x, 0.1, 0.8, [] (int h, double t) { return strokeDb (h, t - 0.1); });
        const double again = 0.8 + gap;
        addTone (x, again, 1.5, [again] (int h, double t) { return strokeDb (h, t - again); });
        const auto starts = startsAfterThePass (x);
        ASSERT_EQ (starts.size(), 2u);
        EXPECT_NEAR (starts[1], again, 0.03);
    }
    // held on, the one key
    std::vector<float> held (static_cast<size_t> (1.7 * kRate));
    addTone (held, 0.1, 1.5, [] (int h, double t) { return strokeDb (h, t - 0.1); });
    EXPECT_EQ (startsAfterThePass (held).size(), 1u);
}

} // namespace
} // namespace tq
