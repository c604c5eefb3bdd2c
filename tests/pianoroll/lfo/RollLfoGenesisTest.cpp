// The LFO-genesis bracket drawn directly into an image.

#include "pianoroll/core/RollFixture.h"

namespace tq::test
{
namespace
{

class RollLfoGenesisTest : public RollTest
{
protected:
    // A note of pitch 60 at beat 1 whose points 0 and 1 lie `spanPx` pixels apart.
    NoteData spanNote (float spanPx) const
    {
        NoteData n;
        n.id = 7;
        n.nn = 60;
        n.start = 1.0;
        n.len = 2.0;
        const double w = 2.0 * roll->getPixelsPerBeat();
        n.PP = { PitchPoint { 0.2, 0.0 }, PitchPoint { 0.2 + spanPx / w, 0.0 } };
        return n;
    }

    juce::Image draw (const NoteData& n, int first = 0, int last = 1)
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->drawLfoGenesisBracket (g, n, first, last);
        return image;
    }
};

TEST_F (RollLfoGenesisTest, NeedsFourteenPixels)
{
    roll->viewStartBeat = 0.0f;
    roll->scrollRows = 55.0f;
    struct Case { float span; size_t records; };
    const Case cases[] = { { 13.0f, 0 }, { 13.9f, 0 }, { 14.0f, 1 }, { 60.0f, 1 } };
    for (const auto& c : cases)
    {
        roll->lfoGenesisSpans.clear();
        const auto n = spanNote (c.span);
        const auto img = draw (n);
        ASSERT_EQ (roll->lfoGenesisSpans.size(), c.records) << c.span;
        if (c.records == 0)
            continue;
        const auto& r = roll->lfoGenesisSpans.front();
        EXPECT_EQ (r.noteId, 7);
        EXPECT_FLOAT_EQ (r.area.getHeight(), 8.0f);
        EXPECT_NEAR (r.area.getWidth(), c.span, 1e-3f);
        // The line lies above the curve by at least 16 px, and is drawn there.
        const float yc = roll->pitchToY (60) + roll->getRowHeight() / 2.0f;
        const float t = r.area.getCentreY();
        EXPECT_LE (t, yc - 16.0f);
        EXPECT_GT (img.getPixelAt (juce::roundToInt (r.area.getCentreX()), juce::roundToInt (t)).getAlpha(), 0);
    }
}

TEST_F (RollLfoGenesisTest, NothingOverAnLfoOrAboveTheHeaderOrForBadSpans)
{
    roll->viewStartBeat = 0.0f;
    roll->scrollRows = 55.0f;
    auto n = spanNote (60.0f);
    NoteLfo seg;
    seg.t0 = n.PP[1].t - 0.001;  // overlaps the span's end by a little
    seg.t1 = 0.9;
    auto withLfo = n;
    withLfo.LFO = { seg };

    auto high = n;  // the line would lie above the header
    roll->scrollRows = static_cast<float> (127 - 60);  // its row right under the header

    roll->lfoGenesisSpans.clear();
    draw (high);
    EXPECT_TRUE (roll->lfoGenesisSpans.empty());

    roll->scrollRows = 55.0f;
    draw (withLfo);
    draw (n, 1, 0);       // backwards
    draw (n, 1, 1);       // empty
    NoteData zero = n;
    zero.len = 0.0;
    draw (zero);
    EXPECT_TRUE (roll->lfoGenesisSpans.empty());

    // Out-of-range indices mean the note's start and end.
    draw (n, -1, 99);
    ASSERT_EQ (roll->lfoGenesisSpans.size(), 1u);
    EXPECT_NEAR (roll->lfoGenesisSpans[0].area.getX(), roll->beatToX (1.0), 1e-3f);
}

TEST_F (RollLfoGenesisTest, HoveredBracketIsBrighter)
{
    roll->viewStartBeat = 0.0f;
    roll->scrollRows = 55.0f;
    const auto n = spanNote (80.0f);
    roll->lfoGenesisSpans.clear();
    roll->lfoGenesisHoverIndex = -1;
    const auto plain = draw (n);
    const auto area = roll->lfoGenesisSpans.front().area;
    roll->lfoGenesisSpans.clear();
    roll->lfoGenesisHoverIndex = 0;
    const auto hovered = draw (n);
    const int x = juce::roundToInt (area.getCentreX()), y = juce::roundToInt (area.getCentreY());
    EXPECT_GT (hovered.getPixelAt (x, y).getAlpha(), plain.getPixelAt (x, y).getAlpha());
    EXPECT_GT (hovered.getPixelAt (x, y - 3).getAlpha(), 0);   // the 6 px glow
    EXPECT_EQ (plain.getPixelAt (x, y - 3).getAlpha(), 0);
}

} // namespace
} // namespace tq::test
