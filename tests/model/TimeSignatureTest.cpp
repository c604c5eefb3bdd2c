/*
 * Pins the packed form of a time signature and what is derived from it: the numerator sits in the
 * upper 16 bits and the denominator in the lower 16, lengths are counted in quarter notes, and
 * validity is tested on the unpacked pair.
 */
#include "model/TimeSignature.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST(TimeSignature, PackingPutsNumeratorHighAndDenominatorLow)
{
    EXPECT_EQ(packTimeSignature(7, 8), 0x00070008);
    const TimeSignature ts = unpackTimeSignature(0x00070008);
    EXPECT_EQ(ts.numerator, 7);
    EXPECT_EQ(ts.denominator, 8);
    // Only the lower 16 bits of the denominator are kept.
    EXPECT_EQ(packTimeSignature(3, 0x10004), 0x00030004);
    // The numerator is taken back as an unsigned shift.
    EXPECT_EQ(unpackTimeSignature(packTimeSignature(0xFFFF, 4)).numerator, 0xFFFF);
}

TEST(TimeSignature, BarAndBeatLengths)
{
    // A beat is 4 / den quarters and a bar is num beats, so 7/8 gives 0.5 and 3.5. With these
    // denominators the results are exact in binary, which allows plain equality.
    const struct
    {
        int num, den;
        double bar, beat;
    } cases[] = {
        {7, 8, 3.5, 0.5}, {4, 4, 4.0, 1.0}, {6, 8, 3.0, 0.5}, {3, 2, 6.0, 2.0}, {5, 16, 1.25, 0.25}, {1, 1, 4.0, 4.0},
    };
    for (const auto& c : cases)
    {
        const TimeSignature ts = unpackTimeSignature(packTimeSignature(c.num, c.den));
        EXPECT_EQ(barLengthInQuarters(ts), c.bar) << c.num << "/" << c.den;
        EXPECT_EQ(beatLengthInQuarters(ts), c.beat) << c.num << "/" << c.den;
    }
}

TEST(TimeSignature, Validity)
{
    // Numerators from 1 to 32 pass, with powers of two from 1 to 32 as denominators; 64 is a power
    // of two but too large.
    const struct
    {
        int num, den;
        bool valid;
    } cases[] = {
        {0, 4, false}, {33, 4, false}, {32, 4, true}, {1, 4, true}, {-1, 4, false}, {4, 3, false}, {4, 12, false},
        {4, 64, false}, {4, 0, false}, {4, 1, true}, {4, 2, true}, {4, 8, true}, {4, 16, true}, {4, 32, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidTimeSignature(c.num, c.den), c.valid) << c.num << "/" << c.den;
}

}  // namespace
}  // namespace tq
