// A note's ghost outline without a roll: the body box of a flat note, the stroked curve of a
// curved one, the kept slices of a chopped one, and nothing outside the grid.

#include "pianoroll/stamps/GhostNotePath.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// 100 px per beat from x 0, rows 10 px high, one pixel per tenth of a semitone.
GhostNoteFrame frameFor (const NoteData& n)
{
    GhostNoteFrame f;
    f.x = static_cast<float> (n.start * 100.0);
    f.width = static_cast<float> (n.len * 100.0);
    f.gridLeft = 0.0f;
    f.gridRight = 1000.0f;
    f.rowTop = 100.0f;
    f.rowH = 10.0f;
    f.defaultLineWidth = 0.4f;
    f.offsetToPixels = [] (double offset) { return static_cast<float> (-offset * 10.0); };
    return f;
}

NoteData note (double start, double len)
{
    NoteData n;
    n.start = start;
    n.len = len;
    return n;
}

TEST (GhostNotePath, AFlatNoteIsItsBodyBox)
{
    const auto n = note (1.0, 2.0);
    const auto b = makeGhostNotePath (n, frameFor (n)).getBounds();
    EXPECT_FLOAT_EQ (b.getX(), 100.0f);
    EXPECT_FLOAT_EQ (b.getWidth(), 200.0f);
    EXPECT_FLOAT_EQ (b.getY(), 100.0f);
    EXPECT_FLOAT_EQ (b.getHeight(), 10.0f);
}

TEST (GhostNotePath, ACurvedNoteFollowsItsCurveWithItsLineWidth)
{
    auto n = note (0.0, 2.0);
    n.PP = { { 0.0, 0.0 }, { 1.0, 2.0 } };  // two semitones up over the note
    const auto path = makeGhostNotePath (n, frameFor (n));
    // Centre line from y 105 at the start to y 85 at the end; 4 px thick (0.4 of a row).
    EXPECT_TRUE (path.contains (2.0f, 105.0f));
    EXPECT_TRUE (path.contains (100.0f, 95.0f));
    EXPECT_TRUE (path.contains (198.0f, 85.5f));
    EXPECT_FALSE (path.contains (100.0f, 105.0f)) << "the body box is not drawn for a curve";
    EXPECT_FALSE (path.contains (100.0f, 98.0f)) << "thicker than the line width";
    // A note's own line width wins over the default; the stroke is at least 1.5 px.
    n.lineW = 0.8f;
    EXPECT_TRUE (makeGhostNotePath (n, frameFor (n)).contains (100.0f, 98.5f));
    n.lineW = 0.01f;
    EXPECT_NEAR (makeGhostNotePath (n, frameFor (n)).getBounds().getHeight(), 20.0f + 1.5f, 0.8f);
}

TEST (GhostNotePath, AChoppedNoteDrawsItsKeptSlices)
{
    auto n = note (0.0, 4.0);  // 400 px
    n.chop = true;
    n.chopSettings.rs = 0.25;
    n.chopSettings.re = 0.75;  // chop range 100..300 px
    n.chopSettings.CRG = { { 0.0, 0.5 }, { 0.5, 1.0 } };
    n.chopSettings.gap = 0.5;  // each slice keeps its first half
    n.chopSettings.CGP.clear();
    const auto path = makeGhostNotePath (n, frameFor (n));
    struct Probe
    {
        float x;
        bool inside;
    };
    const Probe probes[] { { 50.0f, true }, { 140.0f, true }, { 180.0f, false }, { 240.0f, true },
                           { 280.0f, false }, { 350.0f, true } };
    for (const auto& p : probes)
        EXPECT_EQ (path.contains (p.x, 105.0f), p.inside) << p.x;
    // A slice the gate swallows is skipped; a record without slices draws the note whole.
    n.chopSettings.gap = 1.0;
    EXPECT_FALSE (makeGhostNotePath (n, frameFor (n)).contains (140.0f, 105.0f));
    n.chopSettings.CRG.clear();
    EXPECT_TRUE (makeGhostNotePath (n, frameFor (n)).contains (180.0f, 105.0f));
}

TEST (GhostNotePath, NothingWithoutWidthOrOutsideTheGrid)
{
    struct Case
    {
        double start, len;
    };
    for (const auto& c : { Case { 1.0, 0.0 }, Case { 1.0, -1.0 }, Case { 20.0, 1.0 }, Case { -5.0, 1.0 } })
    {
        const auto n = note (c.start, c.len);
        EXPECT_TRUE (makeGhostNotePath (n, frameFor (n)).isEmpty()) << c.start << " " << c.len;
    }
}

} // namespace
} // namespace tq
