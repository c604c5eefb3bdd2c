// A held tone bowed again while it rings repeats the way its partials' balance moved as its
// first stroke began; the same tone held on does not, nor does one whose balance comes back
// again and again (a loop, a steady vibrato).

#include "analysis/AttackRecurrence.h"
#include "analysis/StrokeTones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tq
{
namespace
{

using namespace strokes;

// A stroke let go at `until`, falling 20 dB in 60 ms.
template <typename Levels>
void addTone (std::vector<float>& out, double from, double until, Levels db)
{
    strokes::addTone (out, from, until, db, 0.06);
}

double findIn (const std::vector<float>& x, double begins, double ends)
{
    AttackRecurrence r (x.data(), static_cast<std::int64_t> (x.size()), kRate);
    return r.find (begins, ends, kHz);
}

TEST (AttackRecurrence, AToneBowedAgainIsReadWhereItsStrokeBegan)
{
    for (const double gap : { 0.015, 0.035, 0.06 })
    {
        SCOPED_TRACE (gap);
        std::vector<float> x (static_cast<size_t> (1.6 * kRate));
        addTone (x, 0.1, 0.8, [] (int h, double t) { return strokeDb (h, t - 0.1); });
        const double again = 0.8 + gap;
        addTone (x, again, 1.5, [again] (int h, double t) { return strokeDb (h, t - again); });
        EXPECT_NEAR (findIn (x, 0.1, 1.5), again, 0.03);
    }
}

TEST (AttackRecurrence, AHeldToneOrOneWhoseBalanceComesBackIsNone)
{
    // held on
    std::vector<float> held (static_cast<size_t> (1.6 * kRate));
    addTone (held, 0.1, 1.5, [] (int h, double t) { return strokeDb (h, t - 0.1); });
    EXPECT_LT (findIn (held, 0.1, 1.5), 0.0);
    // its attack's balance looped every 200 ms
    std::vector<float> looped (static_cast<size_t> (1.6 * kRate));
    addTone (looped, 0.1, 1.5, [] (int h, double t) { return strokeDb (h, std::fmod (t - 0.1, 0.2)); });
    EXPECT_LT (findIn (looped, 0.1, 1.5), 0.0);
    // a steady tone: no balance moves
    std::vector<float> steady (static_cast<size_t> (1.6 * kRate));
    addTone (steady, 0.1, 1.5, [] (int, double) { return 0.0; });
    EXPECT_LT (findIn (steady, 0.1, 1.5), 0.0);
}

} // namespace
} // namespace tq
