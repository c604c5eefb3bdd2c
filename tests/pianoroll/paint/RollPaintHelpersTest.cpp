// The output-channel overlay and the small paint and layout helpers, painted into images.

#include "pianoroll/core/RollFixture.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "model/CurveEval.h"

namespace tq::test
{
namespace
{

// Checks the roll's painting and layout helpers by drawing into a transparent image and reading
// single pixels back, or by comparing the geometry a call leaves on the roll. Notes go into the
// sequence first, and paintChannelMarks refreshes the roll's note cache before it draws, so the
// overlay sees them. Pixel positions come from beatToX, pitchToY and the fixture's fixed roll
// size, at which one beat is 31.25 px wide. The scrollbar and auto-scroll tests instead set state
// on the roll, make one call and compare the state afterwards.
class RollPaintHelpersTest : public RollTest
{
protected:
    // Cleared to transparent, so an alpha of 0 later proves that nothing was painted at that
    // pixel.
    juce::Image blank() const { return juce::Image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true); }

    // Besides the pixels, this call can change brushDesign.outputChannel, which the focus test
    // relies on.
    juce::Image paintChannelMarks()
    {
        auto image = blank();
        juce::Graphics g (image);
        roll->refreshNoteCache();
        roll->drawNoteChannelMarks (g);
        return image;
    }

    // Returns the new note's id. The note reaches the roll's cache only at the next
    // refreshNoteCache, and channel 0 stands for no output channel.
    int addNote (int pitch, double start, double len, int channel, PitchPointList curve = {})
    {
        NoteData n;
        n.nn = pitch;
        n.start = start;
        n.len = len;
        n.och = channel;
        n.PP = std::move (curve);
        return seq.addNoteCopy (n);
    }

    // The alpha floor keeps an unpainted or faint pixel from matching a dark colour; the tolerance
    // applies to red, green and blue separately.
    static bool near (juce::Colour a, juce::Colour b, int tolerance = 24)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance && a.getAlpha() > 0xC0;
    }

    // The colour within one pixel above or below y, where antialiasing may split a line.
    static bool nearAround (const juce::Image& image, int x, float y, juce::Colour c, int tolerance = 24)
    {
        const int row = static_cast<int> (y);
        for (int dy = -1; dy <= 1; ++dy)
        {
            // A line split over two pixel rows leaves each of them partly transparent, hence the
            // lower alpha floor of 0x80 here against 0xC0 in near.
            const auto p = image.getPixelAt (x, row + dy);
            if (std::abs (p.getRed() - c.getRed()) <= tolerance && std::abs (p.getGreen() - c.getGreen()) <= tolerance
                && std::abs (p.getBlue() - c.getBlue()) <= tolerance && p.getAlpha() > 0x80)
                return true;
        }
        return false;
    }
};

// ---- output-channel overlay --------------------------------------------------------------------

TEST (RollChannelColours, FifteenHuesNeighboursFarApart)
{
    // The hue moves 7/15 of the circle per channel and wraps: channel 3 is at 14/15, and channel
    // 15 at 14 * 7 = 98, which is 8 modulo 15. As 7 and 15 share no factor, no hue repeats within
    // 15 channels.
    EXPECT_NEAR (outputChannelColour (1).getHue(), 0.0f, 1.0e-3);
    EXPECT_NEAR (outputChannelColour (2).getHue(), 7.0f / 15.0f, 1.0e-3);
    EXPECT_NEAR (outputChannelColour (3).getHue(), 14.0f / 15.0f, 1.0e-3);
    EXPECT_NEAR (outputChannelColour (15).getHue(), 8.0f / 15.0f, 1.0e-3);
    EXPECT_NEAR (outputChannelColour (4).getSaturation(), 0.7f, 0.01f);
    std::set<int> hues;
    for (int ch = 1; ch <= 15; ++ch)
        hues.insert (juce::roundToInt (outputChannelColour (ch).getHue() * 15.0f) % 15);
    // The modulo above folds a hue that rounds up to 15 back to 0, so red cannot be counted twice.
    EXPECT_EQ (hues.size(), 15u);
}

TEST (RollChannelColours, CurvedOutlineSegments)
{
    // One segment per 3 px of width, held between 8 and 256: 600 px gives 200, 2000 px would give
    // 666, and 10 px would give 3.
    EXPECT_EQ (channelOutlineSegments (600.0f), 200);
    EXPECT_EQ (channelOutlineSegments (2000.0f), 256);
    EXPECT_EQ (channelOutlineSegments (10.0f), 8);
}

TEST_F (RollPaintHelpersTest, FlatNotesGetOutlinesAndBadgesWhereThereIsRoom)
{
    // Beat 4 lies at x = 46 + 4 * 31.25 = 171, so the columns probed below are 4 px (175), 10 px
    // (181) and 29 px (200) into the notes.
    roll->scrollRows = 55.0f;  // pitch 72 at the grid's top
    addNote (70, 4.0, 2.0, 3);             // 62.5 px wide: outline and badge
    addNote (68, 4.0, 0.64, 5);            // 20 px: outline only
    addNote (66, 4.0, 0.032, 7);           // 1 px: nothing
    addNote (64, 4.0, 2.0, 0);             // no channel: nothing
    const auto image = paintChannelMarks();

    const auto colour3 = outputChannelColour (3);
    const float y70 = roll->pitchToY (70.0);
    EXPECT_TRUE (near (image.getPixelAt (200, static_cast<int> (y70 + 1.5f)), colour3)) << "top edge of the outline";
    EXPECT_TRUE (near (image.getPixelAt (175, static_cast<int> (y70 + 3.5f)), colour3)) << "badge";
    EXPECT_TRUE (near (image.getPixelAt (175, static_cast<int> (y70 + 3.5f)), colour3));

    const float y68 = roll->pitchToY (68.0);
    // Column 181 is the middle of the 20 px note, away from both of its vertical edges.
    EXPECT_TRUE (nearAround (image, 181, y68 + 1.0f, outputChannelColour (5)));
    EXPECT_EQ (image.getPixelAt (175, static_cast<int> (y68 + 5.0f)).getAlpha(), 0) << "no badge on a 20 px note";

    const float y66 = roll->pitchToY (66.0);
    // Column 171 is the only one the 1 px note could fill, so it is scanned down from the top of
    // the row.
    for (int dy = 0; dy < 20; ++dy)
        EXPECT_EQ (image.getPixelAt (171, static_cast<int> (y66) + dy).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (200, static_cast<int> (roll->pitchToY (64.0) + 1.5f)).getAlpha(), 0);
}

TEST_F (RollPaintHelpersTest, ZoomedOutNotesHaveNoBadges)
{
    roll->zoomY = 2.0f;  // rows 8 px high
    roll->scrollRows = 40.0f;
    // Guards the premise: the note is 62.5 px wide, enough for a badge, so only the low row can be
    // what suppresses it.
    ASSERT_LT (roll->getRowHeight(), 9.0f);
    addNote (70, 4.0, 2.0, 3);
    const auto image = paintChannelMarks();
    const float y = roll->pitchToY (70.0);
    EXPECT_TRUE (near (image.getPixelAt (200, static_cast<int> (y + 1.5f)), outputChannelColour (3)));
    EXPECT_EQ (image.getPixelAt (176, static_cast<int> (y + 4.0f)).getAlpha(), 0);
}

TEST_F (RollPaintHelpersTest, CurvedNotesAreTracedAlongTheirPitch)
{
    roll->scrollRows = 55.0f;
    // The curve climbs from 0 to 2 semitones over the note's 4 beats, which are 125 px wide.
    addNote (66, 4.0, 4.0, 2, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 2.0 } });
    const auto image = paintChannelMarks();
    const auto colour = outputChannelColour (2);
    const float x0 = roll->beatToX (4.0), x1 = roll->beatToX (8.0);
    const float rh = roll->getRowHeight();
    const float y0 = roll->pitchToY (66.0);
    EXPECT_TRUE (near (image.getPixelAt (static_cast<int> (x0 + 5.0f), static_cast<int> (y0 + 4.0f)), colour)) << "badge";
    // Position 0.99 is about 124 px into the note, close to the column probed at x1 - 3. The trace
    // is compared with the curve evaluator rather than with a fixed pixel row.
    const float yEnd = roll->pitchToY (66.0 + evaluatePitchCurve (PitchPointList { { 0.0, 0.0 }, { 1.0, 2.0 } }, 0.99));
    // A smaller y is a higher pitch. With the end more than one row up, even the lower trace lies
    // above y0.
    EXPECT_LT (yEnd, y0 - rh) << "the curve rises";
    EXPECT_TRUE (nearAround (image, static_cast<int> (x1 - 3.0f), yEnd + 1.0f, colour)) << "upper trace";
    EXPECT_TRUE (nearAround (image, static_cast<int> (x1 - 3.0f), yEnd + rh - 1.0f, colour)) << "lower trace";
    // Inside the row of the base pitch at the note's end; paint here would mean a flat outline had
    // been drawn as well.
    EXPECT_EQ (image.getPixelAt (static_cast<int> (x1 - 3.0f), static_cast<int> (y0 + 10.0f)).getAlpha(), 0);
}

TEST_F (RollPaintHelpersTest, NothingIsDrawnOverTheHeaderOrKeyboard)
{
    roll->scrollRows = 55.0f;
    // Unclipped, the note would start at x = 46 - 62.5 = -16.5 and cross the keyboard, and its row
    // 54 would lie in the header while row 55 is at the top.
    addNote (73, -2.0, 8.0, 4);  // starts left of the grid, row above the grid's top
    const auto image = paintChannelMarks();
    for (int y = 0; y < roll->headerHeight; y += 3)
        for (int x = 0; x < roll->getWidth(); x += 7)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
    // The header is sampled on a coarse grid, but here each keyboard column is checked, since an
    // overlap at the keys could be a narrow one.
    for (int y = roll->headerHeight; y < 200; y += 3)
        for (int x = 0; x < roll->keyboardWidth; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

// The channel is taken over during painting, and only when the focused note differs from the one
// seen at the previous paint.
TEST_F (RollPaintHelpersTest, FocusFollowSetsTheNewNoteChannel)
{
    const int five = addNote (60, 0.0, 1.0, 5);
    const int none = addNote (62, 0.0, 1.0, 0);
    roll->focusedNoteId = five;
    paintChannelMarks();
    EXPECT_EQ (roll->brushDesign.outputChannel, 5);

    roll->brushDesign.outputChannel = 9;  // set by hand meanwhile: the same focus does not reset it
    paintChannelMarks();
    EXPECT_EQ (roll->brushDesign.outputChannel, 9);

    // A focused note without a channel still counts as a new focus and sets the brush to 0.
    roll->focusedNoteId = none;
    paintChannelMarks();
    EXPECT_EQ (roll->brushDesign.outputChannel, 0);

    roll->brushDesign.outputChannel = 4;
    // With no focused note there is nothing to follow, so the hand-set 4 survives.
    roll->focusedNoteId = -1;
    paintChannelMarks();
    EXPECT_EQ (roll->brushDesign.outputChannel, 4);
}

// ---- paint helpers -----------------------------------------------------------------------------

TEST_F (RollPaintHelpersTest, DashedGuideIsAmberWithGaps)
{
    auto image = blank();
    {
        juce::Graphics g (image);
        // At y = 20.5 a 1 px line covers pixel row 20 exactly, so a dash shows its full colour
        // with no antialiasing.
        drawDashedGuide (g, { 10.0f, 20.5f, 200.0f, 20.5f }, 1.0f, 1.0f);
        drawDashedGuide (g, { 10.0f, 40.5f, 200.0f, 40.5f }, 0.55f, 1.0f);
    }
    EXPECT_EQ (image.getPixelAt (12, 20).getARGB(), 0xFFFBBF24u);
    EXPECT_EQ (image.getPixelAt (17, 20).getAlpha(), 0) << "the 4 px gap";
    EXPECT_EQ (image.getPixelAt (21, 20).getARGB(), 0xFFFBBF24u) << "the next dash";
    // 0.55 * 255 is about 140.
    EXPECT_NEAR (image.getPixelAt (12, 40).getAlpha(), 140, 2);
}

TEST_F (RollPaintHelpersTest, BannerTextHasAShadowAndStaysInItsBox)
{
    const auto font = makeJuraBoldFont (24.0f);
    const auto countIn = [] (const juce::Image& im, juce::Rectangle<int> r, auto pred) {
        int n = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                n += pred (im.getPixelAt (x, y)) ? 1 : 0;
        return n;
    };
    // An alpha of 3 must paint like 1, and the negative one further down must paint nothing.
    for (const float alpha : { 1.0f, 3.0f })
    {
        auto image = blank();
        {
            juce::Graphics g (image);
            drawBannerText (g, "BANNER", font, 300.0f, 240.0f, 100.0f, alpha, 1.0f);
        }
        // The text area is 240 px wide and centred on x = 300, so it starts at 180; the 3 px added
        // to width and height leave room for the shadow.
        const juce::Rectangle<int> box (180, 100, 243, static_cast<int> (std::ceil (font.getHeight())) + 3);
        EXPECT_GT (countIn (image, box, [] (juce::Colour c) { return c.getAlpha() == 255 && c.getBrightness() > 0.95f; }), 20);
        EXPECT_GT (countIn (image, box, [] (juce::Colour c) { return c.getAlpha() > 100 && c.getBrightness() < 0.1f; }), 5);
        // Pixel rows 0 to 98, all above the text's top at 100.
        EXPECT_EQ (countIn (image, { 0, 0, image.getWidth(), 99 }, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
    }
    auto none = blank();
    {
        juce::Graphics g (none);
        drawBannerText (g, "BANNER", font, 300.0f, 240.0f, 100.0f, -1.0f, 1.0f);
    }
    EXPECT_EQ (countIn (none, { 0, 0, none.getWidth(), none.getHeight() }, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
}

TEST_F (RollPaintHelpersTest, PitchPointMarker)
{
    NoteData n;
    n.nn = 60;
    n.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 2.0 } };
    auto image = blank();
    {
        juce::Graphics g (image);
        // Point 1 sits at x = 100 + 0.5 * 200 = 200 and two rows above y = 300.
        roll->drawPitchPointMarker (g, n, 100.0f, 200.0f, 300.0f, 1);
        roll->drawPitchPointMarker (g, n, 100.0f, 200.0f, 300.0f, 2);   // outside the curve
        roll->drawPitchPointMarker (g, n, 100.0f, 200.0f, 300.0f, -1);
    }
    const int y = static_cast<int> (300.0f - 2.0f * roll->getRowHeight());
    EXPECT_EQ (image.getPixelAt (200, y).getARGB(), 0xFFFBBF24u);
    // 6 px from the centre the solid dot has ended and only the translucent ring remains.
    EXPECT_NEAR (image.getPixelAt (206, y).getAlpha(), 0x44, 3) << "the halo";
    EXPECT_EQ (image.getPixelAt (200, 300).getAlpha(), 0) << "point 0 is not marked";
}

// ---- overlay scrollbar -------------------------------------------------------------------------

TEST_F (RollPaintHelpersTest, ScrollbarThumbFollowsTheOffset)
{
    auto image = blank();
    juce::Graphics g (image);
    auto& bar = roll->shortcutScrollbar;
    roll->drawOverlayScrollbar (g, 100.0f, 50.0f, 200.0f, 800.0f, 1.0f);
    // 800 px of content in a 200 px view leaves 600 px to scroll, and the thumb takes the visible
    // quarter of the track, 50 px.
    EXPECT_FLOAT_EQ (bar.maxScroll, 600.0f);
    EXPECT_EQ (bar.track, juce::Rectangle<float> (100.0f, 50.0f, 8.0f, 200.0f));
    EXPECT_EQ (bar.thumb, juce::Rectangle<float> (100.0f, 50.0f, 8.0f, 50.0f));
    EXPECT_EQ (image.getPixelAt (104, 70).getARGB(), 0xFF475569u);

    bar.offset = 300.0f;
    bar.dragging = true;
    roll->drawOverlayScrollbar (g, 100.0f, 50.0f, 200.0f, 800.0f, 1.0f);
    // Halfway through the scroll range the thumb is halfway along its free travel: 50 + 0.5 * (200
    // - 50) = 125.
    EXPECT_FLOAT_EQ (bar.thumb.getY(), 125.0f);
    EXPECT_EQ (image.getPixelAt (104, 150).getARGB(), juce::Colour (getTheme().getCurrentSkin().accent).withAlpha (1.0f).getARGB());

    // In proportion the thumb would be 200 * 200 / 5000 = 8 px high.
    roll->drawOverlayScrollbar (g, 100.0f, 50.0f, 200.0f, 5000.0f, 1.0f);
    EXPECT_FLOAT_EQ (bar.thumb.getHeight(), 28.0f) << "never below 28";
}

TEST_F (RollPaintHelpersTest, ScrollbarClampsAndHides)
{
    auto image = blank();
    juce::Graphics g (image);
    auto& bar = roll->shortcutScrollbar;
    bar.offset = 500.0f;
    roll->drawOverlayScrollbar (g, 100.0f, 50.0f, 200.0f, 400.0f, 1.0f);
    // The range is now 400 - 200 = 200.
    EXPECT_FLOAT_EQ (bar.offset, 200.0f) << "shrunk content pulls the offset back";

    // Content shorter than the view needs no bar: the offset returns to 0 and the rectangles left
    // by the previous call are emptied.
    roll->drawOverlayScrollbar (g, 100.0f, 50.0f, 200.0f, 150.0f, 1.0f);
    EXPECT_FLOAT_EQ (bar.offset, 0.0f);
    EXPECT_TRUE (bar.track.isEmpty());
    EXPECT_TRUE (bar.thumb.isEmpty());
}

// ---- layout ------------------------------------------------------------------------------------

TEST_F (RollPaintHelpersTest, SidePanelArea)
{
    const float s = AppSettings::getInstance().getUiScale();
    const int toolbar = static_cast<int> (std::ceil (52.0f * s));
    EXPECT_EQ (roll->getSidePanelArea(), juce::Rectangle<int> (0, 88, 1046 - toolbar, 512));
    // One pixel is left beside the toolbar, while the height of 80 is less than the header's; the
    // area still keeps a height of 1.
    roll->setSize (toolbar + 1, 80);
    EXPECT_EQ (roll->getSidePanelArea(), juce::Rectangle<int> (0, roll->headerHeight, 1, 1));
}

// One table row: the mouse position and starting view, then the view expected after a single
// auto-scroll call.
struct ScrollCase
{
    const char* name;
    float mouseX, mouseY;
    bool horizontalOnly;
    float startBeat, startRows;
    bool beforeBarOne;
    float expectBeat, expectRows;
};

class RollAutoScrollTest : public RollTest, public ::testing::WithParamInterface<ScrollCase>
{
};

TEST_P (RollAutoScrollTest, MovesByZone)
{
    const auto c = GetParam();
    // Written for each row because AppSettings is one shared instance; the lead-in row's true
    // would otherwise reach the rows after it.
    AppSettings::getInstance().viewBeforeBarOne = c.beforeBarOne;
    roll->viewStartBeat = c.startBeat;
    roll->scrollRows = c.startRows;
    // The speed grows with the square of the depth into a 60 px edge zone, up to 0.35 beats or 0.3
    // rows per call. At x = 76 the mouse is half deep, so the view moves 0.35 * 0.25 = 0.0875
    // beats to 9.9125. HorizontalOnly ignores the top edge and may pass the right limit of 64 - 32
    // = 32 beats.
    roll->autoScrollWhileDragging (c.mouseX, c.mouseY, c.horizontalOnly);
    EXPECT_NEAR (roll->viewStartBeat, c.expectBeat, 1.0e-5);
    EXPECT_NEAR (roll->scrollRows, c.expectRows, 1.0e-5);
}

// The note grid spans x 46..1046 and y 88..560; 32 of 64 beats are visible.
INSTANTIATE_TEST_SUITE_P (
    Zones, RollAutoScrollTest,
    ::testing::Values (ScrollCase { "LeftEdge", 46.0f, 300.0f, false, 10.0f, 40.0f, false, 9.65f, 40.0f },
                       ScrollCase { "LeftHalfway", 76.0f, 300.0f, false, 10.0f, 40.0f, false, 9.9125f, 40.0f },
                       ScrollCase { "LeftStopsAtZero", 46.0f, 300.0f, false, 0.1f, 40.0f, false, 0.0f, 40.0f },
                       ScrollCase { "LeftKeepsALeadIn", 46.0f, 300.0f, false, -1.0f, 40.0f, true, -1.0f, 40.0f },
                       ScrollCase { "RightEdge", 1046.0f, 300.0f, false, 10.0f, 40.0f, false, 10.35f, 40.0f },
                       ScrollCase { "RightClamped", 1046.0f, 300.0f, false, 31.9f, 40.0f, false, 32.0f, 40.0f },
                       ScrollCase { "Middle", 500.0f, 300.0f, false, 10.0f, 40.0f, false, 10.0f, 40.0f },
                       ScrollCase { "TopEdge", 500.0f, 88.0f, false, 10.0f, 40.0f, false, 10.0f, 39.7f },
                       ScrollCase { "BottomHalfway", 500.0f, 530.0f, false, 10.0f, 40.0f, false, 10.0f, 40.075f },
                       ScrollCase { "BottomClamped", 500.0f, 560.0f, false, 10.0f, 109.2f, false, 10.0f, 109.25f },
                       ScrollCase { "HorizontalOnly", 1046.0f, 88.0f, true, 40.0f, 40.0f, false, 40.35f, 40.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RollTest, AutoScrollHoldsTheMidpointWhenAllRowsShow)
{
    roll->zoomY = 0.5f;
    roll->scrollRows = 10.0f;
    // The mouse is at the top edge, yet the result depends on neither the scroll step nor the
    // starting 10; the negative row leaves blank space above the first one.
    roll->autoScrollWhileDragging (500.0f, 88.0f, false);
    EXPECT_FLOAT_EQ (roll->scrollRows, -64.0f);
}

} // namespace
} // namespace tq::test
