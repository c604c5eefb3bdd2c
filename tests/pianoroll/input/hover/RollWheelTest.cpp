// The wheel and the pinch: view values, panel scrolls, the detune rail and the Stamp chord
// with its preview MIDI, from synthesized wheel details (X11 sets smooth and inertial rarely).

#include "RollHoverFixture.h"

#include "app/AppSettings.h"
#include "files/NoteFixtures.h"
#include "pianoroll/input/hover/RollWheelRepaint.h"
#include "pianoroll/paint/notes/RollImageCompare.h"

#include <cmath>

namespace tq::test
{
namespace
{

juce::MouseWheelDetails wheelOf (float dx, float dy, bool smooth = false, bool inertial = false)
{
    juce::MouseWheelDetails w {};
    w.deltaX = dx;
    w.deltaY = dy;
    w.isSmooth = smooth;
    w.isInertial = inertial;
    w.isReversed = false;
    return w;
}

class RollWheelTest : public RollHoverTest
{
protected:
    void SetUp() override
    {
        RollHoverTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedWheel = std::exchange (s.mouseWheelSpeed, 1.0f);
        savedPad = std::exchange (s.trackpadScrollSpeed, 4.0f);
        roll->viewStartBeat = 8.0f;
        roll->scrollRows = 50.0f;
        roll->zoomX = 4.0f;
        roll->zoomY = 5.12f;
    }
    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.mouseWheelSpeed = savedWheel;
        s.trackpadScrollSpeed = savedPad;
        RollHoverTest::TearDown();
    }
    void wheel (float dx, float dy, int mods = 0, bool smooth = false, bool inertial = false, juce::Point<float> where = { 500.0f, 300.0f })
    {
        roll->wheelAt (at (where.x, where.y, mods), wheelOf (dx, dy, smooth, inertial));
    }
    float savedWheel = 1.0f, savedPad = 4.0f;
};

TEST_F (RollWheelTest, ZoomAndScrollByModifiers)
{
    struct Case
    {
        float dx, dy;
        int mods;
        bool smooth;
        float zoomX, zoomY;  // expected factors
        int startSign, rowsSign;  // expected direction of viewStartBeat and scrollRows
    };
    const float e03 = std::exp (0.3f * 0.5f);
    const Case cases[] = {
        { 0.0f, 0.5f, kCtrl, false, e03, 1.0f, 0, 0 },                           // Ctrl: horizontal zoom in
        { 0.5f, 0.2f, kCtrl, false, std::exp (-0.15f), 1.0f, 0, 0 },             // |dx| >= |dy|: zoom by -dx
        { 0.0f, 0.5f, kCtrl, true, std::exp (0.45f), 1.0f, 0, 0 },               // smooth: k = 0.9
        { 0.0f, 0.5f, kAlt, false, 1.0f, e03, 0, 0 },                            // Alt: vertical zoom
        { 0.0f, 0.5f, kAlt, true, 1.0f, std::exp (0.5f), 0, 0 },                 // smooth: k = 1.0
        { 0.0f, 0.5f, kShift, false, 1.0f, 1.0f, -1, 0 },                        // Shift: scroll left
        { 0.0f, -0.5f, 0, false, 1.0f, 1.0f, 0, 1 },                             // down: rows grow
        { 0.3f, 0.0f, 0, true, 1.0f, 1.0f, -1, 0 },                              // trackpad sideways
    };
    for (const auto& c : cases)
    {
        roll->viewStartBeat = 8.0f;
        roll->scrollRows = 50.0f;
        roll->zoomX = 4.0f;
        roll->zoomY = 5.12f;
        wheel (c.dx, c.dy, c.mods, c.smooth);
        EXPECT_NEAR (roll->zoomX, 4.0f * c.zoomX, 1.0e-3f) << c.dx << " " << c.dy << " " << c.mods;
        EXPECT_NEAR (roll->zoomY, 5.12f * c.zoomY, 1.0e-3f) << c.dx << " " << c.dy << " " << c.mods;
        if (c.startSign != 0)
        {
            EXPECT_EQ (roll->viewStartBeat > 8.0f ? 1 : -1, c.startSign) << c.mods;
        }
        if (c.rowsSign != 0)
        {
            EXPECT_EQ (roll->scrollRows > 50.0f ? 1 : -1, c.rowsSign);
        }
    }
    // The Shift scroll moves 8 % of the visible beats per unit.
    roll->viewStartBeat = 8.0f;
    const float visible = roll->getVisibleBeats();
    wheel (0.0f, 0.5f, kShift);
    EXPECT_NEAR (roll->viewStartBeat, 8.0f - visible * 0.08f * 0.5f, 1.0e-4f);
}

TEST_F (RollWheelTest, ScrollPastTheEndMovesAQuarterOfTheOvershoot)
{
    const float visible = roll->getVisibleBeats();
    const float maxStart = static_cast<float> (roll->timelineBeats) - visible;
    roll->viewStartBeat = maxStart;
    wheel (0.0f, -1.0f, kShift);  // right by 8 % of the view
    EXPECT_NEAR (roll->viewStartBeat, maxStart + visible * 0.08f * 0.25f, 1.0e-4f);
}

TEST_F (RollWheelTest, MomentumOfAZoomDoesNotScroll)
{
    wheel (0.0f, 0.4f, kCtrl, true);
    ASSERT_TRUE (roll->hover.wheelZooming);
    const float start = roll->viewStartBeat, rows = roll->scrollRows;
    wheel (0.2f, 0.4f, 0, true, true);  // inertial, no modifier
    EXPECT_EQ (roll->viewStartBeat, start);
    EXPECT_EQ (roll->scrollRows, rows);
    // An inertial Ctrl event does not zoom either.
    const float z = roll->zoomX;
    wheel (0.0f, 0.4f, kCtrl, true, true);
    EXPECT_EQ (roll->zoomX, z);
    // A plain non-inertial event ends the zoom gesture and scrolls.
    wheel (0.0f, 0.4f, 0, true, false);
    EXPECT_FALSE (roll->hover.wheelZooming);
    EXPECT_LT (roll->scrollRows, rows);
}

TEST_F (RollWheelTest, DetuneRailTakesTheWheelEvenSideways)
{
    FakeTransformTools tools;
    tools.armed = tools.takeWheel = true;
    roll->transformTools = &tools;
    const float start = roll->viewStartBeat;
    wheel (0.8f, 0.0f);
    wheel (0.0f, 0.3f);
    EXPECT_EQ (tools.wheels, 2);
    EXPECT_FLOAT_EQ (tools.lastWheelDelta, 0.3f);
    EXPECT_EQ (roll->viewStartBeat, start);
    // Not armed: the rail is never asked.
    tools.armed = false;
    wheel (0.0f, 0.3f);
    EXPECT_EQ (tools.wheels, 2);
    roll->transformTools = nullptr;
}

TEST_F (RollWheelTest, PanelsAndModalsScrollBeforeTheView)
{
    auto& r = roll->hover.regions;
    auto& sc = roll->hover.scrolls;
    const float start = roll->viewStartBeat, rows = roll->scrollRows;

    // The Tuning Snap list scrolls only under the mouse; elsewhere in the modal the modal does.
    roll->tuningSnapOpen = true;
    r.tuningSnapBox = { 300.0f, 100.0f, 400.0f, 400.0f };
    r.tuningList = { 320.0f, 200.0f, 200.0f, 200.0f };
    r.tuningListShown = true;
    sc.tuningListScroll = sc.modalScroll = 100.0f;
    wheel (0.0f, 0.5f, 0, false, false, { 350.0f, 250.0f });
    EXPECT_FLOAT_EQ (sc.tuningListScroll, 70.0f);
    EXPECT_FLOAT_EQ (sc.modalScroll, 100.0f);
    wheel (0.0f, 0.5f, 0, false, false, { 650.0f, 450.0f });
    EXPECT_FLOAT_EQ (sc.modalScroll, 70.0f);
    roll->tuningSnapOpen = false;

    // Another modal: nothing moves.
    roll->cameraModalOpen = true;
    wheel (0.0f, 0.5f);
    EXPECT_EQ (roll->viewStartBeat, start);
    EXPECT_EQ (roll->scrollRows, rows);
    roll->cameraModalOpen = false;

    // The shortcut sheet.
    roll->shortcutOverlayOpen = true;
    roll->shortcutScrollbar.maxScroll = 100.0f;
    roll->shortcutScrollbar.offset = 50.0f;
    wheel (0.0f, -1.0f);
    EXPECT_FLOAT_EQ (roll->shortcutScrollbar.offset, 100.0f);
    roll->shortcutOverlayOpen = false;

    // The lane tab row, by the larger axis.
    roll->expressionPanelOpen = true;
    roll->expr.tabViewport = { 60.0f, 520.0f, 400.0f, 30.0f };
    roll->expr.tabMaxScroll = 200.0f;
    roll->expr.tabScroll = 100.0f;
    wheel (-0.5f, 0.1f, 0, false, false, { 100.0f, 530.0f });
    EXPECT_FLOAT_EQ (roll->expr.tabScroll, 100.0f + 45.0f * roll->uiScale());
    EXPECT_EQ (roll->viewStartBeat, start);

    // The scan layer list steps by rows.
    r.scanLayerList = { 700.0f, 100.0f, 200.0f, 100.0f };
    r.scanLayerCount = 6;
    wheel (0.0f, -0.2f, 0, false, false, { 710.0f, 110.0f });
    wheel (0.0f, -0.2f, 0, false, false, { 710.0f, 110.0f });
    wheel (0.0f, -0.2f, 0, false, false, { 710.0f, 110.0f });
    EXPECT_EQ (sc.scanLayerListFirst, 2);
}

TEST_F (RollWheelTest, PinchZoomsBothAxesAndIgnoresBadFactors)
{
    roll->mouseMagnify (rollMouseEvent (*roll, 500.0f, 300.0f), 1.25f);
    EXPECT_NEAR (roll->zoomX, 5.0f, 1.0e-4f);
    EXPECT_NEAR (roll->zoomY, 6.4f, 1.0e-4f);
    for (const float bad : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        roll->mouseMagnify (rollMouseEvent (*roll, 500.0f, 300.0f), bad);
        EXPECT_NEAR (roll->zoomX, 5.0f, 1.0e-4f) << bad;
    }
}

struct TestChords : RollStampChords
{
    std::vector<std::vector<std::vector<int>>> families { 7 };
    int chordCount (int f) const override { return static_cast<int> (families[static_cast<size_t> (f)].size()); }
    std::vector<int> chordIntervals (int f, int c) const override
    {
        const auto& fam = families[static_cast<size_t> (f)];
        return c >= 0 && c < static_cast<int> (fam.size()) ? fam[static_cast<size_t> (c)] : std::vector<int> {};
    }
    juce::String familyName (int f) const override { return juce::String (f); }
    juce::String chordName (int, int c) const override { return juce::String (c); }
};

TEST_F (RollWheelTest, StampStepsChordFamilyAndInversion)
{
    TestChords chords;
    chords.families[2] = { { 0, 4, 7 }, { 0, 3, 7 }, { 0, 3, 6 } };
    chords.families[3] = { { 0, 4, 7, 11 } };
    roll->stampChords = &chords;
    roll->tool = kToolStamp;
    roll->chordSelection.chordFamilyIndex = 2;
    roll->chordSelection.chordIndex = 0;

    struct Case { float dy; int mods; bool smooth; int family, chord, inversion; };
    const Case cases[] = {
        { 1.0f, 0, false, 2, 1, 0 },       // next chord
        { -1.0f, 0, false, 2, 0, 0 },
        { -1.0f, 0, false, 2, 2, 0 },      // wraps to the last
        { 1.0f, kShift, false, 2, 2, 1 },  // inversion up
        { 1.0f, kShift, false, 2, 2, 2 },
        { 1.0f, kShift, false, 2, 2, 2 },  // three notes: at most the 2nd inversion
        { 1.0f, kCtrl, false, 3, 0, 2 },   // family up, chord clamped to its only chord
        { 1.0f, kCtrl, false, 4, 0, 2 },   // family 4 is empty: only the family changes
        { 0.05f, 0, true, 4, 0, 2 },       // smooth: below 0.15 in total waits
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        wheel (0.0f, c.dy, c.mods, c.smooth);
        EXPECT_EQ (roll->chordSelection.chordFamilyIndex, c.family) << i;
        EXPECT_EQ (roll->chordSelection.chordIndex, c.chord) << i;
        EXPECT_EQ (roll->chordSelection.chordInversion, c.inversion) << i;
    }
    // Alt zooms vertically instead.
    const float zy = roll->zoomY;
    wheel (0.0f, 0.5f, kAlt);
    EXPECT_NE (roll->zoomY, zy);
    roll->stampChords = nullptr;
}

TEST_F (RollWheelTest, StampPreviewReleasesThenSoundsTheNewChordInOrder)
{
    TestChords chords;
    std::vector<int> big;
    for (int i = 0; i < 15; ++i)
        big.push_back (i);  // 15 notes: the channels stop at 15
    chords.families[2] = { { 0, 4, 7 }, big };
    roll->stampChords = &chords;
    roll->tool = kToolStamp;
    roll->scaleHighlight = false;
    auto& st = roll->hover.stamp;
    roll->chordSelection.chordFamilyIndex = 2;
    roll->chordSelection.chordIndex = 0;
    roll->chordSelection.chordPreviewEnabled = true;
    st.auditionRow = 60;
    st.auditionNotes = { 60, 64, 67 };
    st.auditionChannels = { 2, 3, 0 };  // a channel below 1 sounds on 1
    const auto ghost = emptyCanvas();
    roll->hover.stampGhostPos = ghost;
    const int row = roll->yToNoteNumber (ghost.y);

    wheel (0.0f, 1.0f);
    ASSERT_GE (sent.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE (sent[i].isNoteOff()) << i;
    EXPECT_EQ (sent[0].getChannel(), 2);
    EXPECT_EQ (sent[2].getChannel(), 1);
    std::vector<int> channels;
    for (size_t i = 3; i < sent.size(); ++i)
        if (sent[i].isNoteOn())
        {
            channels.push_back (sent[i].getChannel());
            EXPECT_EQ (sent[i].getVelocity(), 100);
        }
    ASSERT_EQ (channels.size(), 15u);
    EXPECT_EQ (channels.front(), 2);
    EXPECT_EQ (channels[12], 14);
    EXPECT_EQ (channels[13], 15);
    EXPECT_EQ (channels[14], 15);
    // Every note-on follows a centred pitch wheel on its channel.
    for (size_t i = 4; i < sent.size(); ++i)
        if (sent[i].isNoteOn())
        {
            size_t j = i;
            while (j > 0 && ! sent[j - 1].isPitchWheel())
                --j;
            ASSERT_GT (j, 0u);
            EXPECT_EQ (sent[j - 1].getChannel(), sent[i].getChannel());
            EXPECT_EQ (sent[j - 1].getPitchWheelValue(), 8192);
        }
    EXPECT_EQ (st.auditionRow, row);
    EXPECT_EQ (st.auditionNotes.size(), 15u);
    roll->stampChords = nullptr;
}

// A wheel step scrolls the rows by whole physical pixels and owes the rest to the next step, so
// the notes keep their sub-pixel places and a scroll draws none of their images again.
TEST_F (RollWheelTest, RowScrollsMoveByWholePixelsAndKeepTheNoteImages)
{
    for (int i = 0; i < 12; ++i)
        add (makeNote (56 + i, 8.0 + i * 0.5, 1.0));
    for (const float scale : { 1.0f, 1.25f })
    {
        SCOPED_TRACE (scale);
        roll->physicalPixelScale = scale;
        roll->scrollRows = 50.0f;
        roll->hover.wheelScrollRemainderPx = 0.0f;
        const float rowPx = roll->getRowHeight() * scale;
        const float stepPx = 0.1f * 128.0f / roll->zoomY * 0.3f * rowPx;
        // The step itself is off the quarter-pixel grid the note images are kept on.
        ASSERT_GT (std::abs (stepPx * 4.0f - std::round (stepPx * 4.0f)), 0.1f);
        paintNotes();
        paintNotes();
        const int drawn = roll->noteSprites.drawn;
        for (int step = 1; step <= 6; ++step)
        {
            wheel (0.0f, -0.3f);
            const float moved = (roll->scrollRows - 50.0f) * rowPx;
            EXPECT_NEAR (moved, std::round (moved), 2.0e-3f) << step;
            EXPECT_NEAR (moved, stepPx * static_cast<float> (step), 0.5f + 1.0e-3f) << step;
            const int blitted = roll->noteSprites.blitted;
            paintNotes();
            if (scale == 1.0f)
            {
                EXPECT_EQ (roll->noteSprites.drawn, drawn) << step;
                EXPECT_EQ (roll->noteSprites.blitted - blitted, 12) << step;
            }
        }
    }
    // At the end of the range the scroll stops there and owes nothing.
    roll->physicalPixelScale = 1.0f;
    roll->scrollRows = roll->clampScrollRows (1000.0f) - 0.01f;
    wheel (0.0f, -0.5f);
    EXPECT_EQ (roll->scrollRows, roll->clampScrollRows (1000.0f));
    EXPECT_EQ (roll->hover.wheelScrollRemainderPx, 0.0f);
}

// A wheel step that moves the view repaints below the toolbar (the ruler only when the beats
// moved, the keys only when the rows did), and that repaint over the last frame shows what a
// whole paint shows.
TEST_F (RollWheelTest, ViewStepsRepaintBelowTheToolbarAndMatchAWholePaint)
{
    for (int i = 0; i < 40; ++i)
        add (makeNote (50 + i % 20, 8.0 + i * 0.25, 0.5));
    // Notes drawn directly: an image placed on the quarter-pixel grid would differ at its edges.
    roll->noteSprites.enabled = false;
    const auto paint = [this] (juce::Image& image, const juce::RectangleList<int>* areas)
    {
        juce::Graphics g (image);
        if (areas != nullptr)
            g.reduceClipRegion (*areas);
        roll->paint (g);
    };
    struct Case
    {
        const char* what;
        float dy;
        int mods;
        bool rows, beats;
    };
    const Case cases[] = {
        { "rows", -0.5f, 0, true, false },
        { "beats", 0.5f, kCtrl, false, true },
        { "row zoom", 0.5f, kAlt, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Image frame (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        for (int i = 0; i < 3; ++i)
            paint (frame, nullptr);
        const float rows = roll->scrollRows, zy = roll->zoomY, start = roll->viewStartBeat, zx = roll->zoomX;
        wheel (0.0f, c.dy, c.mods);
        EXPECT_EQ (roll->scrollRows != rows || roll->zoomY != zy, c.rows);
        EXPECT_EQ (roll->viewStartBeat != start || roll->zoomX != zx, c.beats);
        const auto areas = wheelViewRepaintAreas (*roll, c.rows, c.beats);
        EXPECT_EQ (areas.getBounds().getY(), roll->toolbarH);
        const auto shows = [&areas] (juce::Rectangle<int> r) { return areas.containsRectangle (r); };
        EXPECT_EQ (shows ({ 0, roll->headerHeight - roll->rulerH, roll->getWidth(), roll->rulerH }), c.beats);
        EXPECT_EQ (shows ({ 0, roll->headerHeight, roll->keyboardWidth, roll->getHeight() - roll->headerHeight }), c.rows);
        paint (frame, &areas);
        juce::Image whole (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        paint (whole, nullptr);
        EXPECT_LE (maxChannelDifference (frame, whole), kRounding);
    }
}

} // namespace
} // namespace tq::test
