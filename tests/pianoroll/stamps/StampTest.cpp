// Building a stamp from notes (offsets, baked LFO regions, summary) and its thumbnail.

#include "pianoroll/stamps/Stamp.h"
#include "support/PointBuilders.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

NoteData note (int nn, double start, double len)
{
    NoteData n;
    n.nn = nn;
    n.start = start;
    n.len = len;
    return n;
}

using tq::testing::ccCurve;
using tq::testing::pitchCurve;

// Flattens a curve to plain (time, value) pairs, which compare with == and print readably when
// EXPECT_EQ fails.
std::vector<std::pair<double, double>> pairs (const PitchPointList& l)
{
    std::vector<std::pair<double, double>> out;
    for (const auto& p : l)
        out.push_back ({ p.t, p.p });
    return out;
}

std::vector<std::pair<double, double>> pairs (const CCPointList& l)
{
    std::vector<std::pair<double, double>> out;
    for (const auto& p : l)
        out.push_back ({ p.t, p.v });
    return out;
}

} // namespace

TEST (StampTest, FromNotesKeepsOffsetsAndSoundingCurvesOnly)
{
    // The earliest start (3.0) and the lowest key (60) become the stamp's origin. So high lands at
    // beat 0.0 and pitch 4, low at 4.0 - 3.0 = 1.0 and pitch 0, and both end at 4.5, which gives
    // 1.5 beats in total.
    auto high = note (64, 3.0, 1.5);
    high.mp = 0.2;
    high.vel = 80;
    high.id = 17;
    high.colA = 0xff000000;
    auto low = note (60, 4.0, 0.5);
    const auto s = Stamp::fromNotes ({ high, low });
    ASSERT_EQ (s.notes.size(), 2u);
    EXPECT_EQ (s.notes[0].beatOffset, 0.0);
    EXPECT_EQ (s.notes[0].pitchOffset, 4);
    EXPECT_EQ (s.notes[0].microPitch, 0.2);
    EXPECT_EQ (s.notes[0].velocity, 80);
    EXPECT_EQ (s.notes[1].beatOffset, 1.0);
    EXPECT_EQ (s.notes[1].pitchOffset, 0);
    EXPECT_EQ (s.noteCount, 2);
    EXPECT_EQ (s.totalBeats, 1.5);
    EXPECT_EQ (s.pitchSpan, 4);
    EXPECT_TRUE (s.name.isEmpty());
    EXPECT_TRUE (s.tags.isEmpty());
    EXPECT_TRUE (s.createdDate.isNotEmpty());
    EXPECT_TRUE (s.thumbnailDirty);

    // Empty input gives a stamp with no notes and no creation date, while a filled one is dated as
    // it is built.
    const auto none = Stamp::fromNotes ({});
    EXPECT_TRUE (none.notes.empty());
    EXPECT_TRUE (none.createdDate.isEmpty());
}

TEST (StampTest, LfoRegionsAreBakedIntoTheCurvesTheyCover)
{
    auto n = note (60, 0.0, 4.0);
    // The points at 0.3 and 0.5 fall inside the region 0.2 to 0.6 and give way to the LFO's own
    // points; those at 0.0 and 0.9 lie outside and stay.
    n.PP = pitchCurve ({ { 0.0, 0.0 }, { 0.3, 5.0 }, { 0.5, 5.0 }, { 0.9, 2.0 } });
    NoteLfo pitch;
    pitch.t0 = 0.2;
    pitch.t1 = 0.6;
    // Given out of time order on purpose: the baked curve must still come out sorted by time.
    pitch.GP = ccCurve ({ { 0.6, 1.0 }, { 0.2, 1.0 }, { 0.4, -1.0 } });
    NoteLfo silent;  // nothing rendered: the curve keeps its points
    silent.t0 = 0.0;
    silent.t1 = 1.0;
    n.LFO = { pitch, silent };
    n.PressP = ccCurve ({ { 0.0, 0.5 }, { 0.5, 0.9 }, { 1.0, 0.5 } });
    n.SlideP = ccCurve ({ { 0.0, 0.5 }, { 1.0, 0.5 } });
    ExprLfo press;
    press.type = 0;
    press.t0 = 0.4;
    press.t1 = 0.6;
    press.EAP = ccCurve ({ { 0.4, 0.1 }, { 0.6, 0.2 } });
    // Same region as press but on pan, where the note has no points of its own, so the result is
    // just the two LFO points.
    ExprLfo pan = press;
    pan.type = 2;
    n.ExprLFO = { press, pan };

    const auto s = Stamp::fromNotes ({ n });
    const auto& b = s.notes[0];
    EXPECT_EQ (pairs (b.pitchPoints), (std::vector<std::pair<double, double>> { { 0.0, 0.0 }, { 0.2, 1.0 }, { 0.4, -1.0 }, { 0.6, 1.0 }, { 0.9, 2.0 } }));
    EXPECT_EQ (pairs (b.pressure), (std::vector<std::pair<double, double>> { { 0.0, 0.5 }, { 0.4, 0.1 }, { 0.6, 0.2 }, { 1.0, 0.5 } }));
    EXPECT_EQ (pairs (b.slide), pairs (n.SlideP));
    EXPECT_EQ (pairs (b.pan), (std::vector<std::pair<double, double>> { { 0.4, 0.1 }, { 0.6, 0.2 } }));
}

TEST (StampTest, ThumbnailShowsAShortLastNoteAsAMark)
{
    Stamp s;
    StampNote longNote;
    longNote.lengthBeats = 8.0;
    StampNote shortNote;
    // The note ends at 8.0, level with the long one. At 200 pixels for 8 beats its true width is
    // about a quarter of a pixel, so it shows only if drawing widens it to a mark.
    shortNote.beatOffset = 7.99;
    shortNote.lengthBeats = 0.01;
    shortNote.pitchOffset = 5;
    s.notes = { longNote, shortNote };
    // The notes were set directly and not through fromNotes, so the summary is brought up to date
    // before drawing.
    s.updateSummary();
    s.renderThumbnail (200, 60);
    ASSERT_TRUE (s.thumbnail.isValid());
    EXPECT_FALSE (s.thumbnailDirty);
    EXPECT_EQ (s.thumbnail.getWidth(), 200);
    const auto background = juce::Colour (0xff0d1117);
    // The short note sits at the right end of the top row (x 196.8 .. 198.8, y about 7.5).
    EXPECT_NE (s.thumbnail.getPixelAt (197, 7), background);
    EXPECT_EQ (s.thumbnail.getPixelAt (100, 7), background);
    // The long note fills the bottom row across.
    EXPECT_NE (s.thumbnail.getPixelAt (100, 52), background);

    s.notes.clear();
    // With no notes left, rendering drops the old image and still clears the flag, so an empty
    // stamp does not count as waiting for a thumbnail.
    s.thumbnailDirty = true;
    s.renderThumbnail (200, 60);
    EXPECT_FALSE (s.thumbnail.isValid());
    EXPECT_FALSE (s.thumbnailDirty);
}

} // namespace tq::test
