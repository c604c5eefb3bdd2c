// The MIDI Trigger Setup dialog opened by the roll on a real processor: its size, the hit areas
// its paint stores, presses on each of them, the menus and prompts (answered through the
// dialog's presenters), the bar:beat labels, note and control learning through processBlock,
// and the route curve editor's life beside route removal.

#include "pianoroll/core/RollProcessorFixture.h"
#include "tools/dialogs/DialogTestSupport.h"

#include "pianoroll/playback/MidiTriggerDialog.h"
#include "tools/dialogs/ModCurveEditor.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Opens the trigger dialog on a bound processor and works it as a user would, with mouse events
// aimed at the rectangles its last paint stored in hits. Menus and prompts are caught by replaced
// presenters, which keep the items and the callback so that a test can answer later. Edits return
// through onCuesChanged, which is wrapped to count the calls before passing them on. Learning
// takes two steps: a block through the processor captures the message, then timerCallback applies
// it. After a direct change to cues or routes a test must repaint before it uses hits.
class MidiTriggerDialogTest : public RollProcessorTest
{
protected:
    void SetUp() override
    {
        RollProcessorTest::SetUp();
        bind();
        processor->prepareToPlay (48000.0, 512);
    }

    void TearDown() override
    {
        // A test may have closed the dialog itself. One still open is closed first, and pending
        // messages run before the processor is released and the base takes the roll down.
        if (roll->triggerDialog != nullptr)
            roll->closeMidiTriggerDialog();
        settle();
        processor->releaseResources();
        RollProcessorTest::TearDown();
    }

    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    MidiTriggerDialog& open (int cueCount = 1)
    {
        // Cues are added to the processor before the dialog opens, because it takes its list from
        // there. They are appended, so a test that opens twice must clear the old ones.
        for (int i = 0; i < cueCount; ++i)
        {
            auto cue = makeDefaultTriggerCue();
            // Cleared so that each cue answers one note of its own: 48, 49 and so on.
            cue.anyKey = cue.allOctaves = false;
            cue.note = 48 + i;
            cue.name = "Cue " + juce::String (i + 1);
            processor->triggerCues.push_back (cue);
        }
        roll->showMidiTriggerDialog();
        auto& d = *roll->triggerDialog;
        // The original callback is kept and still called, so the edits reach the processor as they
        // do outside the test.
        const auto handBack = d.onCuesChanged;
        d.onCuesChanged = [this, handBack] { ++handBacks; handBack(); };
        // Nothing is shown: the items are recorded and the callback waits until a test answers.
        // Only the latest callback is kept.
        d.menuPresenter = [this] (const RollMenuItems& items, std::function<void (int)> done)
        {
            menus.push_back (items);
            answerMenu = std::move (done);
        };
        d.promptPresenter = [this] (const RollTextPrompt& prompt, std::function<void (int, const juce::String&)> done)
        {
            prompts.push_back (prompt);
            answerPrompt = std::move (done);
        };
        // Hit areas exist only after a paint, so the dialog is ready for presses when it is
        // returned.
        paint (d);
        return d;
    }

    void paint (MidiTriggerDialog& d) { image = paintToImage (d); }

    // The point is taken by value because the repaint at the end rewrites the hit rectangles it
    // usually comes from. That repaint also keeps the areas current for the next press.
    void press (MidiTriggerDialog& d, juce::Point<float> at, juce::ModifierKeys mods = kLeft)
    {
        d.mouseDown (mouseAt (d, at, mods));
        d.mouseUp (mouseAt (d, at, juce::ModifierKeys()));
        paint (d);
    }

    void addRoutes (int n, int source = 6)
    {
        for (int i = 0; i < n; ++i)
        {
            // Written straight to the processor, so no hand-back is counted, and the curve is left
            // as the default. The curve editor test shows source 6 as Velocity and target 1 as
            // Pitch.
            TriggerModRoute r;
            r.source = source;
            r.target = 1;
            processor->triggerModRoutes.push_back (r);
        }
    }

    // One block through the processor with these MIDI messages at its start.
    void block (std::initializer_list<juce::MidiMessage> messages)
    {
        // Two channels of 512 samples, the block size given to prepareToPlay.
        juce::AudioBuffer<float> audio (2, 512);
        audio.clear();
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);
        processor->processBlock (audio, midi);
    }

    int handBacks = 0;
    juce::Image image;
    std::vector<RollMenuItems> menus;
    std::function<void (int)> answerMenu;
    std::vector<RollTextPrompt> prompts;
    std::function<void (int, const juce::String&)> answerPrompt;
};

// ---- size and hit areas ---------------------------------------------------------------------------

struct SizeCase
{
    int scale, cues;
    bool modOpen;
    int routes;
    // Expected height before scaling; the test multiplies it by the scale.
    float units;
};

TEST_F (MidiTriggerDialogTest, UpdateSizeFollowsCuesRoutesAndScale)
{
    // One cue needs 240 units and each further cue 62, so four give 240 + 3 x 62 = 426 and five
    // would give 488, cut to 440. Opening the matrix adds 18 units and each route 34: 240 + 18 + 2
    // x 34 = 326. The routes' band stops growing at 130 units.
    const SizeCase cases[] = {
        { 100, 0, false, 0, 240.0f },   // one row counted
        { 100, 4, false, 0, 426.0f },
        { 100, 5, false, 0, 440.0f },   // the cap
        { 200, 1, true, 0, 258.0f },
        { 200, 1, true, 2, 326.0f },
        { 100, 2, true, 16, 440.0f },
        { 200, 16, false, 0, 440.0f },
    };
    for (const auto& c : cases)
    {
        ScopedUiScale scale (c.scale);
        MidiTriggerDialog d;
        d.processor = processor.get();
        processor->modMatrixOpen = c.modOpen;
        processor->triggerModRoutes.assign (static_cast<size_t> (c.routes), TriggerModRoute {});
        d.cues.assign (static_cast<size_t> (c.cues), makeDefaultTriggerCue());
        d.updateSize();
        const float s = c.scale / 100.0f;
        EXPECT_EQ (d.getWidth(), static_cast<int> (492.0f * s));
        EXPECT_EQ (d.getHeight(), static_cast<int> (c.units * s)) << c.cues << " cues, " << c.routes << " routes at " << c.scale;
    }
    // A dialog without cues or processor gets the height of a single row.
    MidiTriggerDialog alone;  // no processor: the section stays closed at 36 units
    alone.updateSize();
    EXPECT_EQ (alone.getHeight(), 240);
}

TEST_F (MidiTriggerDialogTest, PaintStoresTheHitAreasAtBothScales)
{
    for (const int percent : { 100, 200 })
    {
        ScopedUiScale scale (percent);
        const float s = percent / 100.0f;
        // open() appends, so without this the second scale would start with the two cues of the
        // first.
        processor->triggerCues.clear();
        auto& d = open (2);
        d.cues[1].anyKey = true;
        paint (d);
        const float W = static_cast<float> (d.getWidth());
        ASSERT_EQ (d.hits.rows.size(), 2u);
        const auto& r0 = d.hits.rows[0];
        EXPECT_EQ (r0.row, juce::Rectangle<float> (14 * s, 74 * s, W - 28 * s, 60 * s));
        EXPECT_EQ (r0.note, juce::Rectangle<float> (22 * s, (74 + 38) * s, 74 * s, 20 * s));
        EXPECT_EQ (r0.start.getX(), 132 * s);
        EXPECT_EQ (r0.sync, juce::Rectangle<float> ((132 + 216) * s, (74 + 38) * s, 50 * s, 20 * s));
        EXPECT_FALSE (r0.oct.isEmpty());
        const auto& r1 = d.hits.rows[1];
        // Rows are 60 units tall with a gap of 2, so the second begins 62 units below the first.
        EXPECT_EQ (r1.row.getY(), (74 + 62) * s);
        EXPECT_EQ (r1.start.getX(), 102 * s) << "ANY KEY moves the boxes 30 units left";
        EXPECT_TRUE (r1.oct.isEmpty()) << "and has no OCT switch";
        EXPECT_EQ (d.hits.close, juce::Rectangle<float> (W - 38 * s, 10 * s, 24 * s, 24 * s));
        EXPECT_EQ (d.hits.monoPoly, juce::Rectangle<float> (W - 114 * s, 37 * s, 100 * s, 20 * s));
        EXPECT_EQ (d.hits.addTrigger.getWidth(), 112 * s);
        EXPECT_TRUE (d.hits.routes.empty());
        EXPECT_TRUE (d.hits.addRoute.isEmpty()) << "the MOD MATRIX is closed";
        // The header hangs from the bottom edge, 54 units above it: for two cues the height is 302
        // units and the header starts at 248.
        EXPECT_EQ (d.hits.modHeader.getY(), (d.getHeight() / s - 36 - 20 + 2) * s);
        // Closed while the scale object is still alive, so the next pass opens a new dialog at its
        // own scale.
        roll->closeMidiTriggerDialog();
        settle();
    }
}

TEST_F (MidiTriggerDialogTest, RouteRowsGiveTheRestPointRoomAndHideRowsOutsideTheBand)
{
    ScopedUiScale scale (200);
    processor->modMatrixOpen = true;
    addRoutes (16);
    auto& d = open();
    d.updateSize();
    paint (d);
    ASSERT_EQ (d.hits.routes.size(), 16u);
    const auto& first = d.hits.routes[0];
    EXPECT_EQ (first.source.getWidth(), 138 * 2.0f);
    // The rest box spans 402 to 454 units across, and the next checks keep it between the mode
    // switch and the remove button.
    EXPECT_EQ (first.rest, juce::Rectangle<float> (402 * 2.0f, first.source.getY() + 2 * 2.0f, 52 * 2.0f, 24 * 2.0f));
    EXPECT_LT (first.rest.getRight(), first.remove.getX());
    EXPECT_LT (first.mode.getRight(), first.rest.getX());
    // Routes are 34 units apart: row 15 begins at 510, far below the band, while row 3 begins at
    // 102 and is still partly inside, so it keeps its hit area. An empty rectangle keeps hidden
    // rows from taking presses.
    EXPECT_TRUE (d.hits.routes[15].source.isEmpty()) << "beyond the 130-unit band";
    EXPECT_FALSE (d.hits.routes[3].source.isEmpty());
}

TEST_F (MidiTriggerDialogTest, SixteenCuesDropAddTriggerAndSixteenRoutesDimAddRoute)
{
    processor->modMatrixOpen = true;
    addRoutes (15);
    auto& d = open (16);
    EXPECT_TRUE (d.hits.addTrigger.isEmpty());
    // A point just inside the button's left edge, kept as a copy so that the same pixel can be
    // read again after the repaints.
    const auto dot = d.hits.addRoute.getTopLeft().translated (3.0f, d.hits.addRoute.getHeight() / 2.0f).toInt();
    const auto enabledFill = image.getPixelAt (dot.x, dot.y);
    // The processor already holds 15 routes, so this press adds the last one allowed. The new
    // route gets a two-point curve at once.
    press (d, d.hits.addRoute.getCentre());
    ASSERT_EQ (processor->triggerModRoutes.size(), 16u);
    EXPECT_EQ (processor->triggerModRoutes.back().source, 6);
    EXPECT_EQ (processor->triggerModRoutes.back().curve.size(), 2u);
    const auto dimFill = image.getPixelAt (dot.x, dot.y);
    EXPECT_NE (enabledFill, dimFill);
    EXPECT_EQ (dimFill, juce::Colour (0xff0a0d14u));
    press (d, d.hits.addRoute.getCentre());
    EXPECT_EQ (processor->triggerModRoutes.size(), 16u) << "inert at 16";
    press (d, { 200.0f, d.hits.listViewport.getBottom() - 2.0f });  // where "+ Add Trigger" would be
    EXPECT_EQ (d.cues.size(), 16u);
}

TEST_F (MidiTriggerDialogTest, TheBottomFadeShowsUntilTheListIsScrolledToItsEnd)
{
    auto& d = open (6);
    const auto& fade = d.hits.bottomFade;
    ASSERT_FALSE (fade.isEmpty());
    EXPECT_EQ (fade.getBottom(), d.hits.listViewport.getBottom());
    // Read on the fade's last row, where it is strongest; the tolerance of 2 allows for rounding
    // in the gradient.
    const auto under = image.getPixelAt (static_cast<int> (fade.getRight()) - 6, static_cast<int> (fade.getBottom()) - 1);
    EXPECT_NEAR (under.getRed(), 0x0a, 2);
    EXPECT_NEAR (under.getBlue(), 0x18, 2);

    // Far beyond the end on purpose: the value is written past the wheel's own limit, so the paint
    // has to bring it back.
    d.listScroll = 1.0e6f;
    paint (d);
    EXPECT_LT (d.listScroll, 1.0e6f) << "clamped by the paint";
    EXPECT_TRUE (d.hits.bottomFade.isEmpty());
    // Two pixels short of the end are enough to bring the fade back.
    d.listScroll -= 2.0f;
    paint (d);
    EXPECT_FALSE (d.hits.bottomFade.isEmpty());

    for (int i = 0; i < 3; ++i)
        d.cues.pop_back();
    // The cues were removed directly, so the size has to be worked out again before painting.
    // Three rows need 364 units, below the cap of 440, and nothing is left to scroll.
    d.updateSize();
    d.listScroll = 0.0f;
    paint (d);
    EXPECT_TRUE (d.hits.bottomFade.isEmpty()) << "three rows fit";
}

TEST_F (MidiTriggerDialogTest, MonoAndPolyLightTheirHalf)
{
    auto& d = open();
    // The same spot in each half, half the control's width apart. After the press the two colours
    // must have changed places, which shows the lit half without naming a colour.
    const auto mono = d.hits.monoPoly.getTopLeft().translated (3.0f, 3.0f).toInt();
    const auto poly = mono.translated (static_cast<int> (d.hits.monoPoly.getWidth() / 2.0f), 0);
    const auto monoLit = image.getPixelAt (mono.x, mono.y), polyDark = image.getPixelAt (poly.x, poly.y);
    EXPECT_NE (monoLit, polyDark);
    press (d, { d.hits.monoPoly.getRight() - 5.0f, d.hits.monoPoly.getCentreY() });
    EXPECT_EQ (processor->block.triggerPolyMode.load(), 1);
    EXPECT_EQ (image.getPixelAt (poly.x, poly.y), monoLit);
    EXPECT_EQ (image.getPixelAt (mono.x, mono.y), polyDark);
    press (d, { d.hits.monoPoly.getX() + 5.0f, d.hits.monoPoly.getCentreY() });
    EXPECT_EQ (processor->block.triggerPolyMode.load(), 0);
    EXPECT_EQ (handBacks, 2);
}

TEST_F (MidiTriggerDialogTest, WheelsScrollTheCueListAndTheRoutes)
{
    processor->modMatrixOpen = true;
    addRoutes (16);
    auto& d = open (6);
    const float s = AppSettings::getInstance().getUiScale();
    juce::MouseWheelDetails down {};
    // One full step down moves the cue list by 80 units or the routes by 60, depending on which
    // area the pointer is over.
    down.deltaY = -1.0f;
    d.mouseWheelMove (mouseAt (d, d.hits.listViewport.getCentre(), juce::ModifierKeys()), down);
    EXPECT_FLOAT_EQ (d.listScroll, 80.0f * s);
    EXPECT_FLOAT_EQ (d.routeScroll, 0.0f);
    d.mouseWheelMove (mouseAt (d, d.hits.routeBand.getCentre(), juce::ModifierKeys()), down);
    EXPECT_FLOAT_EQ (d.routeScroll, 60.0f * s);
    // Twenty more steps would add 1200 units, while the furthest scroll is 34 x 16 - 130 = 414.
    for (int i = 0; i < 20; ++i)
        d.mouseWheelMove (mouseAt (d, d.hits.routeBand.getCentre(), juce::ModifierKeys()), down);
    EXPECT_FLOAT_EQ (d.routeScroll, (34.0f * 16.0f - 130.0f) * s) << "clamped to the routes' height";
    // The wheel changes only the offset as far as this test relies on it; the paint gives the
    // routes their new hit areas.
    paint (d);
    EXPECT_FALSE (d.hits.routes[15].source.isEmpty()) << "the last route scrolled into the band";
    EXPECT_TRUE (d.hits.routes[0].source.isEmpty());
}

// ---- presses ----------------------------------------------------------------------------------

TEST_F (MidiTriggerDialogTest, PressesOnTheCueRowsAndSwitches)
{
    auto& d = open (2);
    // Looks the row up at the moment of use, since each press repaints and stores the areas again.
    const auto row = [&d] (int i) { return d.hits.rows[static_cast<size_t> (i)]; };

    press (d, d.hits.loopSwitch.getCentre());
    EXPECT_FALSE (d.triggerLoopWhileHeld);
    EXPECT_FALSE (processor->triggerLoopWhileHeld.load());
    press (d, d.hits.tieSwitch.getCentre());
    EXPECT_TRUE (processor->triggerTieAtLoop.load());

    // Three pixels outside the corner still count as a press on the mute button.
    press (d, row (0).mute.getTopLeft().translated (-3.0f, -3.0f));  // 4 pixels of slack
    EXPECT_FALSE (d.cues[0].enabled);
    EXPECT_FALSE (processor->triggerCues[0].enabled);
    press (d, row (0).oct.getCentre());
    EXPECT_TRUE (d.cues[0].allOctaves);
    // Each left press moves sync one step on, so two presses take it from 0 to 2.
    press (d, row (1).sync.getCentre());
    press (d, row (1).sync.getCentre());
    EXPECT_EQ (d.cues[1].sync, 2);
    // A spot near the row's lower right corner that belongs to no control. The first press selects
    // the row, and the same press again clears the selection.
    press (d, row (1).row.getBottomRight().translated (-40.0f, -2.0f));
    EXPECT_EQ (d.selectedRow, 1);
    ASSERT_TRUE (roll->triggerDialogCues);
    EXPECT_EQ (roll->triggerDialogCues().selected, 1) << "the ruler shows the selected cue";
    EXPECT_EQ (roll->triggerDialogCues().cues, &d.cues);
    press (d, row (1).row.getBottomRight().translated (-40.0f, -2.0f));
    EXPECT_EQ (d.selectedRow, -1);
    roll->commandHooks.selectTriggerCue (0);
    EXPECT_EQ (d.selectedRow, 0);
    // Equals the presses so far: two switches, mute, OCT, two sync steps and two on the row.
    EXPECT_EQ (handBacks, 8);

    // Row 0 is also the selected row, so removing it has to clear the selection, or the index
    // would pass to the cue that moves up.
    press (d, row (0).remove.getCentre());
    ASSERT_EQ (d.cues.size(), 1u);
    EXPECT_EQ (d.cues[0].name, "Cue 2");
    EXPECT_EQ (d.selectedRow, -1);
    EXPECT_EQ (processor->triggerCues.size(), 1u);
    EXPECT_EQ (handBacks, 9);
}

TEST_F (MidiTriggerDialogTest, AddTriggerTakesTheRulerSelection)
{
    roll->timeSelectionActive = true;
    roll->timeSelectionStart = 8.0;
    roll->timeSelectionEnd = 12.0;
    auto& d = open();
    press (d, d.hits.addTrigger.getCentre());
    ASSERT_EQ (d.cues.size(), 2u);
    const auto& c = d.cues[1];
    // One above the first cue's 48. The start, end and loop length come from the ruler selection,
    // 12 - 8 = 4 beats.
    EXPECT_EQ (c.note, 49);
    EXPECT_EQ (c.colorIndex, 1);
    EXPECT_EQ (c.name, "Trigger 2");
    EXPECT_DOUBLE_EQ (c.beat, 8.0);
    EXPECT_DOUBLE_EQ (c.endBeat, 12.0);
    EXPECT_DOUBLE_EQ (c.loopDur, 4.0);
    EXPECT_EQ (d.selectedRow, 1);
    EXPECT_EQ (d.getHeight(), static_cast<int> ((74 + 32 + 24 + 124 + 36 + 12) * AppSettings::getInstance().getUiScale()));

    roll->timeSelectionActive = false;
    // Without a ruler selection the new cue starts at beat 0, and its negative end stands for the
    // end of the loop.
    press (d, d.hits.addTrigger.getCentre());
    EXPECT_DOUBLE_EQ (d.cues[2].beat, 0.0);
    EXPECT_LT (d.cues[2].endBeat, 0.0) << "Loop End";
}

TEST_F (MidiTriggerDialogTest, HeaderButtonsEscapeAndTheDragBand)
{
    auto& d = open();
    int closes = 0, popOuts = 0;
    // These replace the roll's own handlers, so the buttons only count and the dialog stays alive
    // for the checks that follow.
    d.onClose = [&closes] { ++closes; };
    d.onPopOutToggle = [&popOuts] { ++popOuts; };
    press (d, d.hits.popOut.getCentre());
    press (d, d.hits.close.getCentre());
    EXPECT_EQ (popOuts, 1);
    EXPECT_EQ (closes, 1);
    // Escape with Shift is not taken, so it neither closes the dialog nor stops the key from going
    // elsewhere.
    EXPECT_FALSE (d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 2);

    const float s = AppSettings::getInstance().getUiScale();
    const auto before = d.getPosition();
    // Here the drag band and the loop switch overlap, at 37.5 units from the top. The band must
    // win, so the press starts a drag and leaves the switch alone.
    const juce::Point<float> grip (d.hits.loopSwitch.getCentreX(), 37.5f * s);  // the switches' first unit
    d.mouseDown (mouseAt (d, grip, kLeft));
    EXPECT_TRUE (d.dragging);
    EXPECT_TRUE (d.triggerLoopWhileHeld) << "the press moved the panel, not the switch";
    // Released where it was pressed, so the panel must not have moved.
    d.mouseUp (mouseAt (d, grip, juce::ModifierKeys()));
    EXPECT_FALSE (d.dragging);
    EXPECT_EQ (d.getPosition(), before);
}

// ---- menus and prompts --------------------------------------------------------------------------

TEST_F (MidiTriggerDialogTest, NoteMenuLearnsPicksAndAllKeys)
{
    auto& d = open();
    press (d, d.hits.rows[0].note.getCentre());
    ASSERT_EQ (menus.size(), 1u);
    const auto* learn = findRollMenuItem (menus[0], 300);
    ASSERT_NE (learn, nullptr);
    EXPECT_EQ (learn->text, "LEARN (play a key)");
    // Note items use the note number plus one as id, which keeps 0 free: id 61 is note 60, shown
    // here as C5, and id 128 is note 127.
    EXPECT_TRUE (findRollMenuItem (menus[0], 48 + 1)->ticked);
    EXPECT_EQ (findRollMenuItem (menus[0], 60 + 1)->text, "C5");
    EXPECT_EQ (findRollMenuItem (menus[0], 128)->text, "G10");
    EXPECT_EQ (menus[0].back().text, "Octave 10");
    // The top octave runs from 120 to 127 only, so it has 8 notes and not 12.
    EXPECT_EQ (menus[0].back().subItems.size(), 8u);

    answerMenu (300);
    EXPECT_EQ (d.learnCueIndex, 0);
    EXPECT_EQ (processor->getCueBeingTaught(), 0);
    // The LEARN button opens the same menu, where the item now reads as the way to stop.
    press (d, d.hits.rows[0].learn.getCentre());
    EXPECT_EQ (findRollMenuItem (menus.back(), 300)->text, "Stop Learning");
    EXPECT_TRUE (findRollMenuItem (menus.back(), 300)->ticked);
    // Picking a note by hand also ends the learning, in the dialog and in the processor. Id 62 is
    // note 61.
    answerMenu (62);
    EXPECT_EQ (d.cues[0].note, 61);
    EXPECT_EQ (d.learnCueIndex, -1);
    EXPECT_EQ (processor->getCueBeingTaught(), -1);

    press (d, d.hits.rows[0].note.getCentre());
    answerMenu (200);
    EXPECT_TRUE (d.cues[0].anyKey);
    EXPECT_TRUE (d.cues[0].allOctaves);
    press (d, d.hits.rows[0].note.getCentre());
    EXPECT_TRUE (findRollMenuItem (menus.back(), 200)->ticked);
    EXPECT_FALSE (findRollMenuItem (menus.back(), 62)->ticked) << "no note ticked with ALL KEYS";
    // Three answers were given (300, 62 and 200); opening a menu hands nothing back.
    EXPECT_EQ (handBacks, 3);
}

struct TimeCase
{
    int num, den;
    double beat;
    const char* label;
    double plusTwoBarsFrom3;
};

TEST_F (MidiTriggerDialogTest, BarBeatLabelsAndTheEndMenuInThreeTimeSignatures)
{
    // Beats count quarters, labels count the signature's own beats. Beat 5.5 in 3/4 is 2.5 into
    // bar 2, so 2:3.5; in 6/8 those 2.5 quarters are 5 eighths, so 2:6.0. Two bars from beat 3
    // reach 3 + 8 = 11 in 4/4 and 3 + 6 = 9 in the other two.
    const TimeCase cases[] = { { 4, 4, 5.5, "2:2.5", 11.0 }, { 3, 4, 5.5, "2:3.5", 9.0 }, { 6, 8, 5.5, "2:6.0", 9.0 } };
    auto& d = open();
    for (const auto& c : cases)
    {
        processor->setTimeSignature (c.num, c.den);
        // Labels are offset by this beat, so it is set to zero before bar 1 is expected at beat 0.
        d.startBarBeat = 0.0;
        EXPECT_EQ (d.formatBarBeat (0.0), "1:1.0");
        EXPECT_EQ (d.formatBarBeat (c.beat), c.label) << c.num << "/" << c.den;
        d.cues[0].beat = 3.0;
        d.cues[0].endBeat = -1.0;
        // Id 2 asks for two bars and id 100 for the loop's end, stored as a negative beat. The
        // tick follows the stored end and not the last item chosen.
        d.endMenuResult (0, 2);
        EXPECT_DOUBLE_EQ (d.cues[0].endBeat, c.plusTwoBarsFrom3) << "+2 Bars in " << c.num << "/" << c.den;
        EXPECT_DOUBLE_EQ (d.cues[0].loopDur, c.plusTwoBarsFrom3 - 3.0);
        EXPECT_TRUE (findRollMenuItem (d.endMenuItems (0), 2)->ticked);
        EXPECT_FALSE (findRollMenuItem (d.endMenuItems (0), 100)->ticked);
        d.endMenuResult (0, 100);
        EXPECT_LT (d.cues[0].endBeat, 0.0);
        EXPECT_TRUE (findRollMenuItem (d.endMenuItems (0), 100)->ticked);
    }
    processor->setTimeSignature (4, 4);
    d.startBarBeat = 4.0;  // the loop starts at bar 2
    EXPECT_EQ (d.formatBarBeat (0.0), "2:1.0");
}

TEST_F (MidiTriggerDialogTest, LoopBackMenuEffectiveEnd)
{
    auto& d = open();
    d.cues[0].beat = 0.0;
    d.cues[0].endBeat = -1.0;
    // no notes: one bar
    EXPECT_DOUBLE_EQ (d.loopBackEffectiveEnd (0), 4.0);
    auto items = d.loopBackMenuItems (0);
    EXPECT_TRUE (findRollMenuItem (items, 50)->enabled);
    // Item 51 goes back four beats here: from an end at 4 that is beat 0, the cue's own start, and
    // a loop back point has to lie after it. Item 50 goes back one beat, to 3.
    EXPECT_FALSE (findRollMenuItem (items, 51)->enabled);
    EXPECT_FALSE (findRollMenuItem (items, 52)->enabled);
    d.loopBackMenuResult (0, 51);
    EXPECT_LT (d.cues[0].loopBack, 0.0) << "a disabled value changes nothing";
    d.loopBackMenuResult (0, 50);
    EXPECT_DOUBLE_EQ (d.cues[0].loopBack, 3.0);

    processor->mainSequence.addNote (60, 8.0, 1.5);  // ends at 9.5
    // The note's end at 9.5 is rounded up to the next bar line, three bars of 4. Going back four
    // beats from 12 then gives 8, so item 51 works.
    EXPECT_DOUBLE_EQ (d.loopBackEffectiveEnd (0), 12.0);
    d.loopBackMenuResult (0, 51);
    EXPECT_DOUBLE_EQ (d.cues[0].loopBack, 8.0);
    EXPECT_TRUE (findRollMenuItem (d.loopBackMenuItems (0), 51)->ticked);

    processor->setTimeSignature (3, 4);
    EXPECT_DOUBLE_EQ (d.loopBackEffectiveEnd (0), 12.0);
    processor->setTimeSignature (6, 8);
    EXPECT_DOUBLE_EQ (d.loopBackEffectiveEnd (0), 12.0);
    processor->setTimeSignature (3, 4);
    // Bars are counted from the cue's start and not from beat 0: in 3/4, 1 + 3 x 3 = 10 is the
    // first bar line at or after 9.5.
    d.cues[0].beat = 1.0;
    EXPECT_DOUBLE_EQ (d.loopBackEffectiveEnd (0), 10.0);
    // Bar 5 begins four bars after the start: 1 + 4 x 3 = 13.
    d.loopBackMenuResult (0, 3);  // "Bar 5"
    EXPECT_DOUBLE_EQ (d.cues[0].loopBack, 13.0);
    d.cues[0].endBeat = 7.0;
    EXPECT_DOUBLE_EQ (d.loopBackEffectiveEnd (0), 7.0) << "an explicit end wins";
    // Clears the loop back point; a negative beat means there is none.
    d.loopBackMenuResult (0, 100);
    EXPECT_LT (d.cues[0].loopBack, 0.0);
}

TEST_F (MidiTriggerDialogTest, SyncMenuAndStepping)
{
    auto& d = open();
    // The right button opens the menu, while the left one steps through the values.
    press (d, d.hits.rows[0].sync.getCentre(), kRight);
    ASSERT_EQ (menus.size(), 1u);
    ASSERT_EQ (menus[0].size(), 8u);
    EXPECT_EQ (menus[0][0].id, 400);
    EXPECT_TRUE (menus[0][0].ticked);
    EXPECT_EQ (menus[0][7].text, "32 bars");
    // Ids are 400 plus the sync value, so this sets 6. Two presses then go 6, 7, 0.
    answerMenu (406);
    EXPECT_EQ (d.cues[0].sync, 6);
    for (int i = 0; i < 2; ++i)
        press (d, d.hits.rows[0].sync.getCentre());
    EXPECT_EQ (d.cues[0].sync, 0) << "32 bar steps back to Off";
}

struct PromptCase
{
    const char* name;
    // Also the index into the titles and initial texts below, so the order of the kinds must match
    // theirs.
    int kind;  // 0 rename, 1 start, 2 end, 3 loop back
    const char* typed;
    bool accepted;
};

TEST_F (MidiTriggerDialogTest, PromptsAcceptAndRefuse)
{
    // Text that is not a number reads as 0, which is a valid start, so "abc" is accepted. End and
    // loop back have to lie after the start at 2; being equal to it is refused.
    const PromptCase cases[] = {
        { "RenameTrimmed", 0, "  Verse  ", true },
        { "RenameBlank", 0, "   ", false },
        { "StartNumber", 1, "6.5", true },
        { "StartNotANumberIsZero", 1, "abc", true },
        { "StartNegative", 1, "-1", false },
        { "EndAfterStart", 2, "10", true },
        { "EndAtStart", 2, "2", false },
        { "LoopBackAfterStart", 3, "3", true },
        { "LoopBackAtStart", 3, "2", false },
    };
    auto& d = open();
    for (const auto& c : cases)
    {
        auto& cue = d.cues[0];
        // All four values are reset each time, because an accepted answer from the case before has
        // changed one of them.
        cue.name = "Old";
        cue.beat = 2.0;
        cue.endBeat = -1.0;
        cue.loopBack = -1.0;
        const auto before = cue;
        const int backs = handBacks;
        switch (c.kind)
        {
            case 0: d.mouseDoubleClick (mouseAt (d, d.hits.rows[0].name.getCentre(), kLeft, 2)); break;
            case 1: press (d, d.hits.rows[0].start.getCentre()); break;
            // End and loop back prompts sit behind menu item 200, so the menu's answer is called
            // directly.
            case 2: d.endMenuResult (0, 200); break;
            default: d.loopBackMenuResult (0, 200); break;
        }
        ASSERT_TRUE (answerPrompt) << c.name;
        const auto& prompt = prompts.back();
        const char* titles[] = { "Rename Trigger", "Set Start Beat", "Set End Beat", "Set Loop Back Beat" };
        const char* initial[] = { "Old", "2.00", "16", "6.00" };
        EXPECT_EQ (prompt.title, titles[c.kind]) << c.name;
        EXPECT_EQ (prompt.fieldText, initial[c.kind]) << c.name;
        answerPrompt (1, c.typed);
        // Emptied after use, so the ASSERT in the next round proves that a new prompt was opened.
        answerPrompt = nullptr;
        EXPECT_EQ (handBacks, backs + (c.accepted ? 1 : 0)) << c.name;
        if (! c.accepted)
        {
            EXPECT_EQ (cue.name, before.name) << c.name;
            EXPECT_EQ (cue.beat, before.beat) << c.name;
            EXPECT_EQ (cue.endBeat, before.endBeat) << c.name;
            EXPECT_EQ (cue.loopBack, before.loopBack) << c.name;
        }
    }
    // Cancel changes nothing.
    press (d, d.hits.rows[0].start.getCentre());
    const int backs = handBacks;
    // The result 0 cancels even though "9" would have been a valid start.
    answerPrompt (0, "9");
    EXPECT_EQ (handBacks, backs);
    EXPECT_DOUBLE_EQ (d.cues[0].beat, 2.0);
}

TEST_F (MidiTriggerDialogTest, RouteSourceAndTargetMenus)
{
    processor->modMatrixOpen = true;
    addRoutes (1);
    auto& d = open (2);
    // The route and the open section have to be counted in the size before the paint can store
    // their areas.
    d.updateSize();
    paint (d);
    ASSERT_EQ (d.hits.routes.size(), 1u);
    press (d, d.hits.routes[0].source.getCentre());
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (findRollMenuItem (menus[0], 1)->text, "Learn...");
    // Cue items start at 60, so the second cue is 61, and controllers start at 100, so CC74 is
    // 174.
    EXPECT_TRUE (findRollMenuItem (menus[0], 13)->ticked);
    EXPECT_EQ (findRollMenuItem (menus[0], 60 + 1)->text, "Cue 2");
    EXPECT_EQ (findRollMenuItem (menus[0], 174)->text, "Timbre (CC74)");
    EXPECT_EQ (findRollMenuItem (menus[0], 102)->text, "Breath (CC2)");
    answerMenu (174);
    // A reference into the processor's list. It stays good while no route is added or removed, and
    // is not used after the removal at the end.
    auto& r = processor->triggerModRoutes[0];
    EXPECT_EQ (r.source, 5);
    EXPECT_EQ (r.sourceCc, 74);
    EXPECT_EQ (getRouteSourceName (r), "CC 74");
    // Binding 1 ties the route to one cue, here index 1. Item 51 below sets binding 2, which names
    // no cue.
    d.routeSourceMenuResult (0, 61);
    EXPECT_EQ (r.binding, 1);
    EXPECT_EQ (r.boundCue, 1);
    EXPECT_TRUE (getRouteSourceName (r).startsWith (juce::String::charToString (0x25c7)));
    d.routeSourceMenuResult (0, 51);
    EXPECT_EQ (r.binding, 2);
    EXPECT_EQ (r.boundCue, -1);

    press (d, d.hits.routes[0].target.getCentre());
    EXPECT_TRUE (findRollMenuItem (menus.back(), 2)->ticked);
    // Plain targets use their number plus one as id, and controllers 100 plus their number, so id
    // 191 is CC91.
    EXPECT_EQ (findRollMenuItem (menus.back(), 100 + 127)->text, "CC127");
    answerMenu (3);  // Pressure
    EXPECT_EQ (r.target, 2);
    EXPECT_DOUBLE_EQ (r.outMax, 127.0);
    // An unusual value, to tell a kept range from a reset one: None leaves it at 5, CC91 sets the
    // lower end to 0 and Pitch sets it to -12.
    r.outMin = 5.0;
    d.targetMenuResult (0, 1);  // None keeps the range
    EXPECT_EQ (r.target, 0);
    EXPECT_DOUBLE_EQ (r.outMin, 5.0);
    d.targetMenuResult (0, 191);
    EXPECT_EQ (r.target, 4);
    EXPECT_EQ (r.targetCc, 91);
    EXPECT_DOUBLE_EQ (r.outMin, 0.0);
    EXPECT_EQ (getRouteTargetName (r), "CC91");
    d.targetMenuResult (0, 2);
    EXPECT_DOUBLE_EQ (r.outMin, -12.0);

    paint (d);
    press (d, { d.hits.routes[0].mode.getX() + 3.0f, d.hits.routes[0].mode.getCentreY() });
    EXPECT_TRUE (r.override);
    // The press is at 90% of the width; with Shift it goes to the end, 1.0. Without Shift the
    // position itself counts, within the width of a pixel or so.
    press (d, { d.hits.routes[0].rest.getX() + d.hits.routes[0].rest.getWidth() * 0.9f, d.hits.routes[0].rest.getCentreY() },
           kShiftLeft);
    EXPECT_DOUBLE_EQ (r.anchor, 1.0) << "Shift snaps to Highest";
    press (d, { d.hits.routes[0].rest.getX() + d.hits.routes[0].rest.getWidth() * 0.25f, d.hits.routes[0].rest.getCentreY() });
    EXPECT_NEAR (r.anchor, 0.25, 0.02);
    press (d, d.hits.routes[0].remove.getCentre());
    EXPECT_TRUE (processor->triggerModRoutes.empty());
}

// ---- learning through the processor -------------------------------------------------------------

TEST_F (MidiTriggerDialogTest, NoteLearnThroughProcessBlock)
{
    auto& d = open (3);
    d.cues[0].anyKey = true;
    // The cue was changed directly in the dialog, so it has to be handed back before the processor
    // knows of it.
    d.handBack();
    press (d, d.hits.rows[0].note.getCentre(), kRight);
    EXPECT_EQ (d.learnCueIndex, 0);
    EXPECT_TRUE (menus.empty()) << "the right button learns without a menu";
    EXPECT_EQ (processor->getCueBeingTaught(), 0);

    block ({ juce::MidiMessage::noteOn (1, 67, static_cast<juce::uint8> (90)) });
    // The block only captures the key; the dialog takes it over on its timer, called here by hand
    // instead of waiting for it.
    d.timerCallback();
    EXPECT_EQ (d.learnCueIndex, -1);
    EXPECT_EQ (d.learnedRow, 0);
    EXPECT_EQ (d.cues[0].note, 67);
    EXPECT_FALSE (d.cues[0].anyKey) << "a learned note ends ANY KEY";
    EXPECT_EQ (processor->triggerCues[0].note, 67);

    // A capture made for an older target is refused.
    d.setLearnRow (1);
    // Each change of the learning row gives a new token. The request is accepted by the processor,
    // but the dialog drops it because its token belongs to row 1.
    const auto old = processor->getLearnToken();
    d.setLearnRow (2);
    ASSERT_TRUE (processor->requestTriggerLearn (2, 70, old));
    d.timerCallback();
    EXPECT_EQ (d.learnCueIndex, 2) << "still waiting";
    // Still its own note, 48 + 2, and not the 70 from the old capture.
    EXPECT_EQ (d.cues[2].note, 50);

    // Deleting a row above moves the learn with it; deleting the learning row ends it.
    press (d, d.hits.rows[0].remove.getCentre());
    // The learning cue moved from index 2 to 1, and the processor has to be told, or it would
    // teach the wrong cue.
    EXPECT_EQ (d.learnCueIndex, 1);
    EXPECT_EQ (processor->getCueBeingTaught(), 1);
    EXPECT_EQ (d.learnedRow, -1);
    paint (d);
    press (d, d.hits.rows[1].remove.getCentre());
    EXPECT_EQ (d.learnCueIndex, -1);
    EXPECT_EQ (processor->getCueBeingTaught(), -1);
}

struct RouteLearnCase
{
    const char* name;
    juce::MidiMessage message;
    int source, controller;
};

TEST_F (MidiTriggerDialogTest, RouteLearnFromBendPressureAndControllers)
{
    // CC74 is learned as a source of its own, 3, while other controllers become source 5 with
    // their number kept. The controller value matters only in that last row.
    const RouteLearnCase cases[] = {
        { "PitchBend", juce::MidiMessage::pitchWheel (2, 9000), 1, 1 },
        { "Pressure", juce::MidiMessage::channelPressureChange (2, 80), 2, 1 },
        { "Slide", juce::MidiMessage::controllerEvent (2, 74, 30), 3, 1 },
        { "Controller", juce::MidiMessage::controllerEvent (2, 20, 99), 5, 20 },
    };
    processor->modMatrixOpen = true;
    addRoutes (1, 6);
    auto& d = open();
    // A cue that any key starts, with triggers enabled, lets the note on channel 2 below become
    // the trigger key. The messages to be learned then arrive on that same channel.
    d.cues[0].anyKey = true;
    d.triggerEnabled = true;
    d.handBack();
    ASSERT_EQ (processor->block.playbackMode.load(), 1);
    block ({ juce::MidiMessage::noteOn (2, 60, static_cast<juce::uint8> (100)) });  // the trigger key's channel
    for (const auto& c : cases)
    {
        // Item 1 arms the learn for this route, and taking over a message disarms it, so each case
        // has to arm it again.
        d.routeSourceMenuResult (0, 1);
        EXPECT_TRUE (processor->triggerRouteLearn.load()) << c.name;
        EXPECT_EQ (d.routeLearnRoute, 0);
        block ({ c.message });
        d.timerCallback();
        const auto& r = processor->triggerModRoutes[0];
        EXPECT_EQ (r.source, c.source) << c.name;
        if (c.source == 5)
        {
            EXPECT_EQ (r.sourceCc, c.controller) << c.name;
        }
        EXPECT_EQ (d.routeLearnRoute, -1) << c.name;
        EXPECT_FALSE (processor->triggerRouteLearn.load()) << c.name;
    }
    // The live dot reads what the block saw.
    EXPECT_NEAR (d.getRouteLiveInput (0), 99.0 / 127.0, 1e-9);

    // With no waiting route a learned control adds one; "Cancel Learn" disarms.
    d.routeSourceMenuResult (0, 1);
    // The learn stays armed but no route waits for it, so the captured pressure has to become a
    // route of its own, with no target yet.
    d.routeLearnRoute = -1;
    block ({ juce::MidiMessage::channelPressureChange (2, 10) });
    d.timerCallback();
    ASSERT_EQ (processor->triggerModRoutes.size(), 2u);
    EXPECT_EQ (processor->triggerModRoutes[1].source, 2);
    EXPECT_EQ (processor->triggerModRoutes[1].target, 0);
    d.routeSourceMenuResult (0, 1);
    EXPECT_EQ (findRollMenuItem (d.routeSourceMenuItems (0), 1)->text, "Cancel Learn");
    // The same item arms and disarms: while learning is on, choosing it again cancels.
    d.routeSourceMenuResult (0, 1);
    EXPECT_FALSE (processor->triggerRouteLearn.load());
}

// ---- the route curve editor ------------------------------------------------------------------

TEST_F (MidiTriggerDialogTest, CurveEditorEditsItsRouteAndFollowsRemovals)
{
    processor->modMatrixOpen = true;
    addRoutes (3);
    auto& d = open();
    d.openRouteCurveEditor (2);
    ASSERT_NE (d.curveEditor, nullptr);
    auto* editor = d.curveEditor.get();
    // The editor is a child of the roll and not of the dialog.
    EXPECT_EQ (editor->getParentComponent(), roll.get());
    EXPECT_EQ (editor->inputLabel, "Velocity");
    EXPECT_EQ (editor->outputLabel, "Pitch (st)");
    EXPECT_EQ (processor->triggerModRoutes[2].curve.size(), 2u) << "an empty curve became the straight line";

    d.removeRoute (0);  // an earlier route: the editor follows its route
    // The edited route moved from index 2 to 1. Without this step the next edit would change
    // another route or run past the list.
    EXPECT_EQ (d.curveEditorRoute, 1);
    const int backs = handBacks;
    // A preset is written to the route and handed back at once, before the editor is closed.
    editor->applyPreset (1);  // Invert
    EXPECT_EQ (handBacks, backs + 1);
    EXPECT_DOUBLE_EQ (processor->triggerModRoutes[1].curve[0].p, 1.0);
    ASSERT_EQ (processor->triggerModRoutes[0].curve.size(), 2u);
    EXPECT_DOUBLE_EQ (processor->triggerModRoutes[0].curve[0].p, 0.0) << "the other route is untouched";

    // Puts back the curve as it was when the editor opened and destroys the editor, so the pointer
    // above must not be used from here on.
    editor->onCancel();
    EXPECT_EQ (d.curveEditor, nullptr);
    EXPECT_DOUBLE_EQ (processor->triggerModRoutes[1].curve[0].p, 0.0) << "cancel restores the saved curve";
    settle();

    d.openRouteCurveEditor (1);
    // The editor writes to its route by index, so it has to be gone, with the index back at -1,
    // once that route is erased.
    d.removeRoute (1);  // the edited route: the editor closes first
    EXPECT_EQ (d.curveEditor, nullptr);
    EXPECT_EQ (d.curveEditorRoute, -1);
    ASSERT_EQ (processor->triggerModRoutes.size(), 1u);
    settle();
}

} // namespace
} // namespace tq::test
