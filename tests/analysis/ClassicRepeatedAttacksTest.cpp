// A classic note over a held tone whose attack's course sounds again as the key is let go and
// played again at once is two notes, as a lead's key is: its level dips only a few dB as the old
// key's release gives way to the new attack.

#include "analysis/ClassicRepeatedAttacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tq
{
namespace
{

constexpr double kRate = 44100.0, kPi = 3.14159265358979323846;
constexpr int kKey = 60;
constexpr double kHz = 261.63;

// Partial h's level (dB) `since` seconds into an attack: the balance moves 6 to 12 dB and back
// over the first 250 ms, the held tone drifting 3 dB at rates of its own per partial.
double strokeDb (int h, double since)
{
    constexpr double attack[4] { 0.0, -12.0, 6.0, -9.0 }, rates[4] { 1.3, 2.1, 3.7, 4.9 };
    const double a = since < 0.25 ? attack[h] * std::sin (kPi * since / 0.25) : 0.0;
    return a + 3.0 * std::sin (2.0 * kPi * rates[h] * since + h);
}

// Four partials from `from` to `until` (let go there, falling 20 dB in 150 ms), their levels
// `db (h, t)`.
template <typename Levels>
void addTone (std::vector<float>& out, double from, double until, Levels db)
{
    double phase[4] {};
    for (size_t i = static_cast<size_t> (from * kRate); i < out.size(); ++i)
    {
        const double t = i / kRate, fall = t < until ? 0.0 : -20.0 * (t - until) / 0.15;
        if (fall < -60.0)
            break;
        double x = 0.0;
        for (int h = 0; h < 4; ++h)
        {
            phase[h] += 2.0 * kPi * kHz * (h + 1) / kRate;
            x += std::pow (10.0, (db (h, t) + fall) / 20.0) * std::sin (phase[h]) / (h + 1);
        }
        out[i] += static_cast<float> (0.05 * x);
    }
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
