/*
 * Checks the small functions that turn the frames of a pitch track into notes and lanes: voicing
 * decisions, snapping to a key, end times of split notes, frame positions and strides, and level
 * mappings. Tables put their rows at and around each limit, and exact comparisons are used where
 * rounding decides the result. Several functions are also given NaN, which has to come back as
 * false or 0 and not spread into a note.
 */
#include "tuning/PitchTrackHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tq
{
namespace
{

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct VoicedCase
{
    float pitch, confidence, gate;
    bool start, hold;
};

TEST(PitchTrackHelpers, VoicedFrameTestsCompareInSinglePrecision)
{
    // Starting needs a confidence of 0.4, holding only 0.8 times that, so 0.33 continues a note
    // but cannot begin one. The gate limit of 0.05 is not relaxed: 0.0499 fails both tests.
    const FrameVoicing v { 0.4f, 0.05f };
    const VoicedCase cases[] = {
        { 60.0f, 0.4f, 0.05f, true, true },      // thresholds met exactly
        { 20.0f, 0.9f, 0.5f, false, false },     // pitch bounds are exclusive
        { 120.0f, 0.9f, 0.5f, false, false },
        { 20.001f, 0.9f, 0.5f, true, true },
        { 60.0f, 0.32f, 0.5f, false, false },    // 0.32f lies below 0.8f * 0.4f
        { 60.0f, 0.33f, 0.5f, false, true },
        { 60.0f, 0.9f, 0.0499f, false, false },
        { kNaN, 0.9f, 0.5f, false, false },
        { 60.0f, kNaN, 0.5f, false, false },
        { 60.0f, 0.9f, kNaN, false, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(isFrameVoicedToStart(v, c.pitch, c.confidence, c.gate), c.start) << c.pitch << " " << c.confidence;
        EXPECT_EQ(isFrameVoicedToHold(v, c.pitch, c.confidence, c.gate), c.hold) << c.pitch << " " << c.confidence;
    }
    // In float the product rounds to the value just above 0.32f, which is why a confidence of
    // 0.32f fails to hold.
    EXPECT_EQ(0.8f * 0.4f, 0.32000002f);
}

struct SnapCase
{
    bool snap;
    std::uint16_t mask;
    int root;
    double pitch;
    int expected;
};

TEST(PitchTrackHelpers, KeySnap)
{
    // Bits count semitones above the root, not above C, so the same mask with root 2 is D major.
    constexpr std::uint16_t major = (1 << 0) | (1 << 2) | (1 << 4) | (1 << 5) | (1 << 7) | (1 << 9) | (1 << 11);
    // Without snapping, or with no usable bit in the mask, the pitch is simply rounded. With the
    // root alone, 66.4 is 5.6 from 72 and 6.4 from 60, so it goes up.
    const SnapCase cases[] = {
        { true, major, 0, 61.0, 60 },    // tie: the lower note
        { true, major, 0, 61.2, 62 },
        { true, major, 0, 66.0, 65 },
        { true, major, 2, 61.0, 61 },    // D major holds C#
        { true, 1, 0, 66.0, 60 },        // root alone: 60 and 72 tie
        { true, 1, 0, 66.4, 72 },
        { true, 1, 9, 60.0, 57 },
        { false, major, 0, 60.5, 61 },   // halves away from zero
        { true, 0, 0, 59.5, 60 },
        { true, 0, 0, 61.4, 61 },
        { true, 0xF000, 0, 61.4, 61 },   // bits above 11 are not a key
        { true, major, -3, 60.0, 59 },   // a negative root wraps: A major, B and C# tie
    };
    for (const auto& c : cases)
        EXPECT_EQ(snapPitchToKey({ c.snap, c.mask, c.root }, c.pitch), c.expected) << c.pitch << " mask " << c.mask;
    EXPECT_EQ(snapPitchToKey({ true, major, 0 }, std::nan("")), 0);
}

TEST(PitchTrackHelpers, PieceEndTimes)
{
    // Frames every 0.02 beat; a note of frames [10, 30) split at 20.
    const double hop = 0.02;
    const double lastOfFirst = 19 * hop, lastOfSecond = 29 * hop;
    // With the flag set, a piece that ends before its note does gets one hop more: 0.38 + 0.04 =
    // 0.42, past the next piece's first frame at 0.40. The last piece, and a piece without the
    // flag, end one hop after their last frame.
    EXPECT_DOUBLE_EQ(pieceEndTime(true, lastOfFirst, hop, 20, 30), lastOfFirst + 2 * hop);
    EXPECT_DOUBLE_EQ(pieceEndTime(true, lastOfSecond, hop, 30, 30), lastOfSecond + hop);
    EXPECT_DOUBLE_EQ(pieceEndTime(false, lastOfFirst, hop, 20, 30), lastOfFirst + hop);
}

TEST(PitchTrackHelpers, FramePositionsAreClamped)
{
    EXPECT_DOUBLE_EQ(normalisedFrameTime(2.5, 2.0, 2.0), 0.25);
    EXPECT_DOUBLE_EQ(normalisedFrameTime(1.0, 2.0, 2.0), 0.0);
    EXPECT_DOUBLE_EQ(normalisedFrameTime(9.0, 2.0, 2.0), 1.0);
    EXPECT_DOUBLE_EQ(normalisedFrameTime(std::nan(""), 2.0, 2.0), 0.0);
}

TEST(PitchTrackHelpers, LaneStride)
{
    struct Case
    {
        int common, lane;
        double length;
        int frames, expected;
    };
    // The point count is density times length, rounded up and held between 4 and 512; the stride
    // is frames divided by points, at least 1. A lane density of 0 falls back to the common one.
    // So 30 / 4 gives 7, and 3 / 4 gives 0, raised to 1.
    const Case cases[] = {
        { 16, 0, 0.1, 30, 7 },       // ceil 1.6 = 2 points, raised to 4
        { 16, 0, 0.1, 3, 1 },
        { 16, 0, 100.0, 51200, 100 },  // capped at 512 points
        { 16, 64, 1.0, 640, 10 },    // the lane's own density
        { 16, 0, 1.0, 640, 40 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(laneFrameStride(c.common, c.lane, c.length, c.frames), c.expected) << c.length << " " << c.frames;
}

TEST(PitchTrackHelpers, LevelMappings)
{
    // The values fit a line in decibels from -34 to -8, clamped to 0 and 1: 0.1 is -20 dB, hence
    // 14 / 26, and 0.02 is -33.98 dB, barely above 0.
    EXPECT_FLOAT_EQ(levelToPressure(1.0f), 1.0f);
    EXPECT_NEAR(levelToPressure(0.1f), 14.0f / 26.0f, 1e-5f);
    EXPECT_NEAR(levelToPressure(0.02f), 0.0008f, 2e-4f);
    EXPECT_EQ(levelToPressure(0.0f), 0.0f);
    EXPECT_EQ(levelToPressure(0.00005f), 0.0f);
    EXPECT_EQ(levelToPressure(kNaN), 0.0f);
    // A range below 1 dB divides by 1.
    EXPECT_FLOAT_EQ(levelToVelocityLoudness(0.1f, -20.5f, -20.0f), 0.5f);
    EXPECT_FLOAT_EQ(levelToVelocityLoudness(0.1f, -60.0f, 0.0f), 40.0f / 60.0f);
    EXPECT_EQ(levelToVelocityLoudness(0.5f, -10.0f, 0.0f), 1.0f - 20.0f * std::log10(2.0f) / 10.0f);
}

}  // namespace
}  // namespace tq
