// Where a note that takes over from another key begins: a harmonic tone on one key, then one on
// another, the second note placed 100 ms late as a long window's columns place it. It moves back
// to where its key takes over, never into a gap of silence, and a short piece read on a key that
// does not sound at the change goes. A key struck again, the second note read from the release
// on, begins after the dip; a struck tone read a column before its attack begins at it.

#include "analysis/KeyChangeStarts.h"
#include "analysis/RestrikeLevels.h"
#include "analysis/SketchNoteAt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace tq
{
namespace
{

constexpr double kRate = 48000.0;

// Six harmonics at 1/h of `key` from `from` to `to` seconds, rising over `attack` and falling
// over `release` seconds, added to x.
void addTone (std::vector<float>& x, double key, double from, double to, double attack = 0.005, double release = 0.005, double gain = 1.0)
{
    const double hz = 440.0 * std::pow (2.0, (key - 69.0) / 12.0);
    const auto a = static_cast<size_t> (from * kRate), b = std::min (x.size(), static_cast<size_t> (to * kRate));
    for (size_t i = a; i < b; ++i)
    {
        const double t = (static_cast<double> (i) - static_cast<double> (a)) / kRate, left = (static_cast<double> (b - i)) / kRate;
        const double ramp = gain * std::min ({ 1.0, t / attack, left / release });
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin (2.0 * 3.14159265358979323846 * hz * h * t) / h;
        x[i] += static_cast<float> (0.2 * ramp * v);
    }
}

SketchNote noteAt (int key, double start, double length)
{
    return testscan::sketchNoteAt (key, start, length, 0.3);
}

// A request over the input `x` at 60 beats a minute, a beat a second.
ClassicExtractRequest requestOver (const std::vector<float>& x)
{
    ClassicExtractRequest q;
    q.tempo = 60.0;
    q.input = x.data();
    q.inputCount = static_cast<std::int64_t> (x.size());
    q.inputRate = kRate;
    return q;
}

TEST (KeyChangeStarts, ANoteAfterAnotherKeyBeginsWhereItsKeyTakesOver)
{
    struct Case
    {
        const char* what;
        double from, to, silence;  // the first tone sounds from..to, the second from to + silence to 1.2 s
        double ring, rise;         // the first tone's release and the second one's attack, seconds
        std::vector<SketchNote> notes;
        double earliest, latest;  // where the last note may begin
        size_t count;
    };
    const Case cases[] = {
        { "a fourth up at once", 67, 72, 0.0, 0.005, 0.005, { noteAt (67, 0.1, 0.5), noteAt (72, 0.7, 0.5) }, 0.58, 0.62, 2 },
        { "an octave up at once", 60, 72, 0.0, 0.005, 0.005, { noteAt (60, 0.1, 0.5), noteAt (72, 0.7, 0.5) }, 0.58, 0.62, 2 },
        { "a third down, the note before read on over it", 71, 67, 0.0, 0.005, 0.005, { noteAt (71, 0.1, 0.58), noteAt (67, 0.68, 0.5) }, 0.58, 0.62, 2 },
        { "a smear on a key that does not sound", 64, 69, 0.0, 0.005, 0.005,
          { noteAt (64, 0.1, 0.48), noteAt (50, 0.6, 0.06), noteAt (69, 0.68, 0.5) }, 0.58, 0.62, 2 },
        // (its attack, 5 ms after the gap, may be its start; the gap is not)
        { "after 100 ms of silence", 67, 72, 0.1, 0.005, 0.005, { noteAt (67, 0.1, 0.45), noteAt (72, 0.76, 0.4) }, 0.68, 0.76, 2 },
        // (a slow attack under the key before's long release: its key leads only 100 ms later)
        { "a sixth down, the key before ringing on louder at its start", 72, 64, 0.0, 0.4, 0.1,
          { noteAt (72, 0.1, 0.58), noteAt (64, 0.68, 0.5) }, 0.6, 0.66, 2 },
        { "on the same key", 67, 67, 0.0, 0.005, 0.005, { noteAt (67, 0.1, 0.45), noteAt (67, 0.7, 0.4) }, 0.7, 0.7, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<float> x (static_cast<size_t> (1.3 * kRate), 0.0f);
        addTone (x, c.from, 0.1, 0.595 + c.ring, 0.005, c.ring);
        addTone (x, c.to, 0.6 + c.silence, 1.2, c.rise);
        const auto q = requestOver (x);
        auto notes = c.notes;
        const double end = notes.back().start + notes.back().length;
        startNotesAtKeyChanges (notes, q);
        ASSERT_EQ (notes.size(), c.count);
        const auto& last = notes.back();
        EXPECT_GE (last.start, c.earliest - 1e-9);
        EXPECT_LE (last.start, c.latest + 1e-9);
        EXPECT_NEAR (last.start + last.length, end, 1e-9);
        // the note before ends where it begins, and the curve holds its first value over the gain
        EXPECT_LE (notes[notes.size() - 2].start + notes[notes.size() - 2].length, last.start + 1e-9);
        ASSERT_FALSE (last.points.empty());
        EXPECT_DOUBLE_EQ (last.points.front().x, 0.0);
        EXPECT_DOUBLE_EQ (last.points.front().y, 0.3);
        EXPECT_DOUBLE_EQ (last.points.back().x, 1.0);
    }
}

// The new key sounds 16 dB under its level before it is played (a resonance, the key before's
// leakage) while the key before, louder, rings on over its start: it begins where it rose, not
// where it came to lead.
TEST (KeyChangeStarts, ANoteRisingOutOfAFaintSoundingOfItsKeyBeginsWhereItRose)
{
    std::vector<float> x (static_cast<size_t> (1.3 * kRate), 0.0f);
    addTone (x, 67, 0.1, 0.7, 0.005, 0.1, 2.0);
    addTone (x, 72, 0.1, 0.6, 0.005, 0.005, 0.16);
    addTone (x, 72, 0.6, 1.2);
    const auto q = requestOver (x);
    std::vector<SketchNote> notes { noteAt (67, 0.1, 0.6), noteAt (72, 0.68, 0.52) };
    startNotesAtKeyChanges (notes, q);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_GE (notes[1].start, 0.58);
    EXPECT_LE (notes[1].start, 0.625);
    EXPECT_LE (notes[0].start + notes[0].length, notes[1].start + 1e-9);
}

// The key before, its sixth partial on the new key's fourth, dipped for 40 ms 160 ms before the
// new key: the new key, read 20 ms late as it rises under the key before's release, does not
// begin where that partial came back.
TEST (KeyChangeStarts, ANoteDoesNotBeginWhereAPartialOfTheKeyBeforeRose)
{
    std::vector<float> x (static_cast<size_t> (1.3 * kRate), 0.0f);
    for (const auto& [from, to, release] : { std::tuple { 0.1, 0.42, 0.005 }, std::tuple { 0.46, 0.695, 0.1 } })
    {
        addTone (x, 60, from, to, 0.005, release);
        addTone (x, 91, from, to, 0.005, release, 0.33);
    }
    addTone (x, 67, 0.6, 1.2, 0.1);
    const auto q = requestOver (x);
    std::vector<SketchNote> notes { noteAt (60, 0.1, 0.52), noteAt (67, 0.62, 0.58) };
    startNotesAtKeyChanges (notes, q);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_GE (notes[1].start, 0.58);
    EXPECT_LE (notes[1].start, 0.62 + 1e-9);
}

// A key let go and struck again, the second note read from the release on: it begins after the
// dip, not before it.
TEST (KeyChangeStarts, ARestrikeReadOnTheReleaseBeginsAfterTheDip)
{
    struct Case
    {
        const char* what;
        double gap;       // silence between the strikes, from 0.5 s
        double found;     // the second note's start as read
        double earliest, latest;
    };
    const Case cases[] = {
        { "read 60 ms before a 30 ms dip", 0.03, 0.44, 0.49, 0.54 },
        { "read 20 ms before a 40 ms dip", 0.04, 0.48, 0.49, 0.55 },
        { "read after the dip", 0.03, 0.54, 0.54, 0.54 },
        { "no dip: one tone", 0.0, 0.44, 0.44, 0.44 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<float> x (static_cast<size_t> (1.3 * kRate), 0.0f);
        if (c.gap > 0.0)
        {
            addTone (x, 67, 0.1, 0.5);
            addTone (x, 67, 0.5 + c.gap, 1.1);
        }
        else
            addTone (x, 67, 0.1, 1.1);
        const auto q = requestOver (x);
        std::vector<SketchNote> notes { noteAt (67, 0.1, c.found - 0.1), noteAt (67, c.found, 1.1 - c.found) };
        startRestrikesAtTheirTroughs (notes, q);
        ASSERT_EQ (notes.size(), 2u);
        EXPECT_GE (notes[1].start, c.earliest - 1e-9);
        EXPECT_LE (notes[1].start, c.latest + 1e-9);
        EXPECT_NEAR (notes[1].start + notes[1].length, 1.1, 1e-9);
        ASSERT_FALSE (notes[1].points.empty());
        EXPECT_DOUBLE_EQ (notes[1].points.front().x, 0.0);
        EXPECT_DOUBLE_EQ (notes[1].points.back().x, 1.0);
    }
}

// A struck tone on another key, its note read a large FFT's column (46 ms) before its attack at
// 0.6 s as a long window reads it: it begins at the attack, the note before reading on to there.
TEST (KeyChangeStarts, ANoteReadBeforeItsStrikeBeginsAtIt)
{
    struct Case
    {
        const char* what;
        int second;         // the second tone's key
        double sounds;      // where the second tone begins
        double found;       // its note's start as read
        std::vector<double> attacks;
        double start;       // where it begins
    };
    const Case cases[] = {
        { "read 55 ms early", 71, 0.6, 0.545, { 0.1, 0.6 }, 0.6 },
        { "read 35 ms early", 72, 0.6, 0.565, { 0.1, 0.6 }, 0.6 },
        { "its key sounding before the attack", 71, 0.53, 0.545, { 0.1, 0.6 }, 0.545 },
        { "an attack at its start", 71, 0.545, 0.545, { 0.1, 0.545, 0.6 }, 0.545 },
        { "read two columns early", 71, 0.6, 0.505, { 0.1, 0.6 }, 0.505 },
        { "read 20 ms early", 71, 0.6, 0.58, { 0.1, 0.6 }, 0.58 },
        { "on the key before", 65, 0.6, 0.545, { 0.1, 0.6 }, 0.545 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<float> x (static_cast<size_t> (1.3 * kRate), 0.0f);
        addTone (x, 65, 0.1, 0.6, 0.005, 0.3);
        addTone (x, c.second, c.sounds, 1.1, 0.005, 0.3);
        const auto q = requestOver (x);
        std::vector<SketchNote> notes { noteAt (65, 0.1, c.found - 0.1), noteAt (c.second, c.found, 1.1 - c.found) };
        startNotesAtTheirStrikes (notes, c.attacks, 0.0464, q);
        ASSERT_EQ (notes.size(), 2u);
        EXPECT_NEAR (notes[1].start, c.start, 1e-9);
        EXPECT_NEAR (notes[1].start + notes[1].length, 1.1, 1e-9);
        EXPECT_NEAR (notes[0].start + notes[0].length, c.start, 1e-9);
        ASSERT_FALSE (notes[1].points.empty());
        EXPECT_DOUBLE_EQ (notes[1].points.front().x, 0.0);
        EXPECT_DOUBLE_EQ (notes[1].points.back().x, 1.0);
        EXPECT_DOUBLE_EQ (notes[0].points.back().x, 1.0);
        EXPECT_DOUBLE_EQ (notes[0].points.back().y, 0.0);  // held at its last value
    }
}

// A partial of the key before a semitone from a partial of the new key (a 56's second partial,
// 415 Hz, against a 69's 440 Hz) lies inside a 64 ms window's main lobe: the new key's reading
// over its partials off the other key's takes that partial's leak, and moves with its level as
// the tone before beats. Over only the partials the window holds apart, a tone on the key before
// alone reads the new key far under it, at 44.1, 48 and 96 kHz.
TEST (KeyChangeStarts, ANewKeyIsReadOnlyOverThePartialsTheWindowHoldsApart)
{
    struct Case
    {
        int before, key;
        double rate;
    };
    // (the key before's second or third partial a semitone under the new key's first)
    for (const auto& c : std::vector<Case> { { 56, 69, 44100.0 }, { 44, 57, 48000.0 }, { 50, 70, 96000.0 } })
    {
        std::vector<float> x (static_cast<size_t> (c.rate), 0.0f);
        const double hz = 440.0 * std::pow (2.0, (c.before - 69.0) / 12.0);
        for (size_t i = 0; i < x.size(); ++i)
            for (int h = 1; h <= 6; ++h)
                x[i] += static_cast<float> (0.2 * std::sin (2.0 * 3.14159265358979323846 * hz * h * static_cast<double> (i) / c.rate) / h);
        const int window = powerOfTwoBlock (0.064, c.rate, 256);
        const auto n = static_cast<std::int64_t> (x.size());
        const auto centre = n / 2;
        const double before = keyLevelDb (x.data(), n, c.rate, centre, window, c.before, c.key, 8);
        const double leaked = keyLevelDb (x.data(), n, c.rate, centre, window, c.key, c.before, 8);
        const double resolved = resolvedKeyLevelDb (x.data(), n, c.rate, centre, window, c.key, c.before, 8);
        SCOPED_TRACE (std::to_string (c.before) + " then " + std::to_string (c.key) + " at " + std::to_string (c.rate) + ": key before "
                      + std::to_string (before) + " dB, new key " + std::to_string (leaked) + " dB, over the partials held apart "
                      + std::to_string (resolved) + " dB");
        EXPECT_LE (resolved, before - 30.0);
        EXPECT_GE (leaked, resolved + 10.0);
    }
}

TEST (KeyChangeStarts, WithoutTheInputNothingMoves)
{
    std::vector<SketchNote> notes { noteAt (67, 0.1, 0.5), noteAt (72, 0.7, 0.5) };
    ClassicExtractRequest q;
    q.tempo = 60.0;
    startNotesAtKeyChanges (notes, q);
    startRestrikesAtTheirTroughs (notes, q);
    startNotesAtTheirStrikes (notes, { 0.72 }, 0.0464, q);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_DOUBLE_EQ (notes[1].start, 0.7);
    EXPECT_DOUBLE_EQ (notes[0].length, 0.5);
}

// Both keys' levels read from one stretch are each what each reads alone, to the bit: keys an
// octave, a fifth, a semitone and a twelfth apart, against few partials of the other key or many,
// at windows inside the input, astride its start and past its end.
TEST (KeyChangeStarts, BothKeysLevelsAreThoseReadAlone)
{
    std::vector<float> x (static_cast<size_t> (0.6 * kRate), 0.0f);
    addTone (x, 57.0, 0.0, 0.35);
    addTone (x, 64.0, 0.2, 0.6, 0.01, 0.005, 0.7);
    addTone (x, 58.0, 0.3, 0.5, 0.005, 0.005, 0.3);
    const auto n = static_cast<std::int64_t> (x.size());
    struct Keys
    {
        double pitch, other;
        int otherPartials, pitchPartials;
    };
    const std::vector<Keys> cases { { 57, 69, 4, 4 }, { 64, 57, 4, 4 }, { 58, 57, 8, 4 }, { 57, 76, 40, 8 }, { 76, 57, 9, 40 }, { 64, 64, 4, 4 } };
    for (const int window : { 1024, 2048 })
        for (const std::int64_t centre : std::vector<std::int64_t> { 0, 300, 12000, 15000, n - 200, n + 5000 })
            for (const auto& k : cases)
            {
                SCOPED_TRACE (testing::Message() << k.pitch << " against " << k.other << ", window " << window << " at " << centre);
                const auto plain = keyLevelsDb (x.data(), n, kRate, centre, window, k.pitch, k.other, k.otherPartials, k.pitchPartials);
                EXPECT_EQ (plain.first, keyLevelDb (x.data(), n, kRate, centre, window, k.pitch, k.other, k.otherPartials));
                EXPECT_EQ (plain.second, keyLevelDb (x.data(), n, kRate, centre, window, k.other, k.pitch, k.pitchPartials));
                const auto resolved = resolvedKeyLevelsDb (x.data(), n, kRate, centre, window, k.pitch, k.other, k.otherPartials, k.pitchPartials);
                EXPECT_EQ (resolved.first, resolvedKeyLevelDb (x.data(), n, kRate, centre, window, k.pitch, k.other, k.otherPartials));
                EXPECT_EQ (resolved.second, resolvedKeyLevelDb (x.data(), n, kRate, centre, window, k.other, k.pitch, k.pitchPartials));
            }
}

}  // namespace
}  // namespace tq
