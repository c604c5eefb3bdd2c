// The key guess, and the Join settings, Computer Keyboard and Scale Highlight panels with fake
// panels: what they are given, what their callbacks write into the roll, where they sit.

#include "pianoroll/core/RollFixture.h"
#include "support/PaintToImage.h"

#include "tools/timing/KeyGuess.h"

namespace tq::test
{
namespace
{

// Each note starts at beat 0, so the guess cases differ only in pitch, length and the ghost flag.
NoteData keyNote (int nn, double len, bool ghost = false)
{
    auto n = makeNote (nn, 0.0, len);
    n.ghosted = ghost;
    return n;
}

TEST (ScalePanelKeyGuess, GuessesMajorAndMinorKeysFromWeightedPitchClasses)
{
    struct Case
    {
        const char* name;
        NoteList notes;
        int root, scale;
        bool flats;
    };
    // The expected root is a pitch class: note 57 gives 57 % 12 = 9 for the A minor case, with
    // scale 1 for minor and 0 for major. In the low F triad, note 12 wraps to pitch class 0. The
    // seven pitches of the Eb scale are also those of C minor, so the note lengths, with 4 beats
    // on Eb and 3 on Bb, are what can set the two apart.
    const Case cases[] = {
        { "C E G", { keyNote (60, 1.0), keyNote (64, 1.0), keyNote (67, 1.0) }, 0, 0, false },
        { "A C E", { keyNote (57, 1.0), keyNote (60, 1.0), keyNote (64, 1.0) }, 9, 1, false },
        { "F major triad, low octave", { keyNote (5, 2.0), keyNote (9, 1.0), keyNote (12, 1.0) }, 5, 0, false },
        { "Eb major scale", { keyNote (63, 4.0), keyNote (65, 1.0), keyNote (67, 2.0), keyNote (68, 1.0), keyNote (70, 3.0),
                              keyNote (72, 1.0), keyNote (74, 1.0) }, 3, 0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto g = guessKeyFromNotes (c.notes);
        // Stops here when no key is found, because the fields compared below only mean something
        // for a found key.
        ASSERT_TRUE (g.found);
        EXPECT_EQ (g.rootNote, c.root);
        EXPECT_EQ (g.scaleIndex, c.scale);
        EXPECT_EQ (g.useFlats, c.flats);
    }
    // No notes at all must give no key rather than a default root.
    EXPECT_FALSE (guessKeyFromNotes ({}).found);
    // Neither note may count: the first has a length but is a ghost, the second is a normal note
    // of length 0.
    EXPECT_FALSE (guessKeyFromNotes ({ keyNote (60, 1.0, true), keyNote (64, 0.0) }).found);
}

// Setup copies the start values into plain fields, and the getters return those fields. A test can
// therefore play the user by writing a field and then calling the panel's callback, which makes
// the roll read the getters.
struct FakeJoinPanel : RollJoinSettingsPanel
{
    void setup (const JoinPanelStart& s) override { start = s; randomize = s.randomize; low = s.randomMinBeats; high = s.randomMaxBeats; smart = s.smartMode; }
    bool isRandomize() const override { return randomize; }
    double getRandomMinBeats() const override { return low; }
    double getRandomMaxBeats() const override { return high; }
    bool isSmartMode() const override { return smart; }
    int getSeed() const override { return seed; }
    JoinPanelStart start;
    int seed = 424242;
    bool randomize = false, smart = true;
    double low = 0.0, high = 0.0;
};

// Keeps just the addresses it is given, so a test can check that the panel is bound to the roll's
// own state and not to a copy.
struct FakeKeyboardPanel : RollKeyboardMidiPanel
{
    void bind (const bool* e, const int* o, const std::map<int, int>* h) override { enabled = e, octave = o, held = h; }
    const bool* enabled = nullptr;
    const int* octave = nullptr;
    const std::map<int, int>* held = nullptr;
};

// Works on a copy of the values, which the roll reads back through getValues(). The guessed flag
// starts from setup and is dropped by clearGuessed(), so a test can see when the roll treats the
// key as no longer guessed.
struct FakeScalePanel : RollScaleHighlightPanel
{
    void setup (const ScalePanelValues& v, bool g, bool t) override { values = v, guessed = g, twelve = t; }
    ScalePanelValues getValues() const override { return values; }
    void clearGuessed() override { guessed = false; }
    ScalePanelValues values;
    bool guessed = false, twelve = false;
};

class RollNotePanelsTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        // The brightness lives in the application settings, which outlast the roll, so it is saved
        // here and put back in TearDown for the tests that follow.
        savedBrightness = AppSettings::getInstance().scaleWashBrightness;
        RollNoteDialogHooks h;
        // The roll receives ownership of every panel made here and the fixture keeps a plain
        // pointer. That pointer is valid only until the roll closes or replaces the panel, so
        // tests must not use it after that.
        h.makeJoinSettingsPanel = [this] { auto p = std::make_unique<FakeJoinPanel>(); join = p.get(); return p; };
        h.makeKeyboardMidiPanel = [this] { auto p = std::make_unique<FakeKeyboardPanel>(); keys = p.get(); ++keyPanels; return p; };
        h.makeScaleHighlightPanel = [this] { auto p = std::make_unique<FakeScalePanel>(); scale = p.get(); return p; };
        h.updateOldTuningNotice = [this] { ++notices; };
        roll->setNoteDialogs (std::move (h));
    }

    void TearDown() override
    {
        AppSettings::getInstance().scaleWashBrightness = savedBrightness;
        RollTest::TearDown();
    }

    FakeJoinPanel* join = nullptr;
    FakeKeyboardPanel* keys = nullptr;
    FakeScalePanel* scale = nullptr;
    // Counts the keyboard panels made, which tells a reused panel from a new one at the same
    // place.
    int keyPanels = 0, notices = 0;
    float savedBrightness = 1.0f;
};

TEST_F (RollNotePanelsTest, JoinPanelOpensWithTheStoredSettingsAndCopiesThemBack)
{
    roll->joinRand = true;
    roll->joinRMin = 0.2;
    roll->joinRMax = 0.6;
    roll->joinSmartMode = false;
    roll->commandHooks.showJoinSettingsDialog();
    ASSERT_NE (join, nullptr);
    // The transition length is handed over by address, so the panel edits the roll's value
    // directly. The other settings are values and reach the roll only when a callback copies them.
    EXPECT_EQ (join->start.transitionBeats, &roll->joinLen);
    EXPECT_TRUE (join->start.randomize);
    EXPECT_DOUBLE_EQ (join->start.randomMinBeats, 0.2);
    EXPECT_DOUBLE_EQ (join->start.randomMaxBeats, 0.6);
    EXPECT_FALSE (join->start.smartMode);
    EXPECT_FALSE (join->start.anyNoteSelected);
    // The roll is 1046 x 600 here. The panel keeps 20 free at the right and 70 at the bottom,
    // which puts its corner at x = 606, y = 230.
    EXPECT_EQ (join->getBounds(), juce::Rectangle<int> (1046 - 420 - 20, 600 - 300 - 70, 420, 300));

    // Join with the primary note only selects it and stops.
    const int a = add (makeNote (60, 0.0, 1.0));
    const int b = add (makeNote (64, 1.0, 1.0));
    roll->focusedNoteId = a;
    // Taken after both notes were added, so any later difference comes from the Join itself.
    const int depth = seq.getUndoDepth();
    join->onJoin();
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { a });
    EXPECT_EQ (seq.getUndoDepth(), depth);

    // With randomize on Join takes the panel's seed, and the panel's settings are copied.
    join->smart = true;
    join->high = 0.9;
    roll->selectedNoteIds = { a, b };
    const int seedBefore = roll->joinSeed;
    // One more than the stored seed is sure to differ from it, whatever the roll started with.
    join->seed = seedBefore + 1;  // the user pressed "Seed"
    join->onJoin();
    EXPECT_NE (roll->joinSeed, seedBefore);
    EXPECT_EQ (roll->joinSeed, join->seed);
    EXPECT_TRUE (roll->joinSmartMode);
    EXPECT_DOUBLE_EQ (roll->joinRMax, 0.9);
    // The notes at beats 0 to 1 and 1 to 2 have become a single one.
    EXPECT_EQ (seq.getNumNotes(), 1);
    EXPECT_NE (roll->joinSettingsDialog, nullptr);  // stays open

    // joinRand has been true since the start of the test, so a false value afterwards shows that
    // Done copies the settings as well as Join.
    join->randomize = false;
    join->onDone();
    EXPECT_FALSE (roll->joinRand);
}

// The floating panels leave the quick action column at the roll's right edge free to click,
// as it was drawn, at the roll sizes of a window of 1400 x 850 and of a 1366 x 768 screen.
TEST_F (RollNotePanelsTest, FloatingPanelsLeaveTheQuickActionColumnFree)
{
    for (const auto& size : { juce::Point<int> (1400, 760), juce::Point<int> (1366, 640), juce::Point<int> (1046, 600) })
    {
        SCOPED_TRACE (size.toString());
        roll->setSize (size.x, size.y);
        // The button rectangles are read as they were last drawn, so the roll has to be painted
        // after every change of size and before they are used.
        paintToImage (*roll);
        juce::Rectangle<int> column;
        for (const auto& r : roll->quickBar.actionRects)
            column = column.isEmpty() ? r.toNearestIntEdges() : column.getUnion (r.toNearestIntEdges());
        column = column.getUnion (roll->quickBar.flipRect.toNearestIntEdges());
        // An empty column intersects nothing, and the checks below would then pass without testing
        // anything.
        ASSERT_FALSE (column.isEmpty());

        roll->commandHooks.showJoinSettingsDialog();
        ASSERT_NE (join, nullptr);
        EXPECT_FALSE (join->getBounds().intersects (column)) << join->getBounds().toString() << " over " << column.toString();
        // The gap of 70 at the bottom is the usual one, so the panel has to clear the column by
        // moving left, though no closer than 10 to the left edge.
        EXPECT_EQ (join->getBottom(), size.y - 70) << "only moved sideways";
        EXPECT_GE (join->getX(), 10);
        roll->showKeyboardMidiDialog();
        ASSERT_NE (keys, nullptr);
        EXPECT_FALSE (keys->getBounds().intersects (column)) << keys->getBounds().toString();
        // An open keyboard panel is reused, so it is closed here to have the next size place a new
        // one.
        roll->closeKeyboardMidiDialog();
    }
}

TEST_F (RollNotePanelsTest, KeyboardPanelClampsTheOctaveAndReleasesHeldKeys)
{
    roll->commandHooks.showKeyboardMidiDialog();
    ASSERT_NE (keys, nullptr);
    EXPECT_EQ (keys->enabled, &roll->canvas.keyboardMidiActive);
    EXPECT_EQ (keys->octave, &roll->keyboardOctave);
    // With a panel of 380 x 420 the same margins of 20 and 70 give x = 646, y = 110.
    EXPECT_EQ (keys->getBounds(), juce::Rectangle<int> (1046 - 380 - 20, 600 - 420 - 70, 380, 420));
    roll->commandHooks.showKeyboardMidiDialog();  // open: reused
    EXPECT_EQ (keyPanels, 1);

    keys->onEnabledChanged (true);
    EXPECT_TRUE (roll->canvas.keyboardMidiActive);
    // An entry written by hand takes the place of a key that is down. Switching the keyboard off
    // has to empty the map, or the note would stay held with no key left to end it.
    roll->computerKeyboard.heldNotes[65] = 60;
    keys->onEnabledChanged (false);
    EXPECT_FALSE (roll->canvas.keyboardMidiActive);
    EXPECT_TRUE (roll->computerKeyboard.heldNotes.empty());

    // The switch above emptied the map, so a held note is needed again to see that a change of
    // octave releases it too.
    roll->computerKeyboard.heldNotes[65] = 60;
    keys->onOctaveChanged (9);
    // The octave is kept within 0 to 8: 9 becomes 8, and -2 below becomes 0.
    EXPECT_EQ (roll->keyboardOctave, 8);
    EXPECT_TRUE (roll->computerKeyboard.heldNotes.empty());
    keys->onOctaveChanged (-2);
    EXPECT_EQ (roll->keyboardOctave, 0);

    keys->onClosed();
    EXPECT_EQ (roll->noteDialogs.keyboardMidiDialog, nullptr);
    // Closing also takes the panel out of the roll's child components, not just out of the dialog
    // pointer.
    EXPECT_EQ (roll->getNumChildComponents(), 0);
}

TEST_F (RollNotePanelsTest, ScalePanelGuessesOnlyWhileNoKeyWasChosen)
{
    add (keyNote (57, 1.0));
    add (keyNote (60, 1.0));
    add (keyNote (64, 1.0));
    // The stored root differs from the 9 that A, C and E lead to, so the value in the panel tells
    // whether it came from the guess or from the roll.
    roll->scaleRoot = 2;
    roll->commandHooks.showScaleHighlightDialog();
    ASSERT_NE (scale, nullptr);
    EXPECT_TRUE (scale->guessed);
    EXPECT_EQ (scale->values.root, 9);
    EXPECT_EQ (scale->values.scale, 1);

    roll->scaleHighlight = true;  // highlight on: no guess
    roll->commandHooks.showScaleHighlightDialog();
    EXPECT_FALSE (scale->guessed);
    // The root is still 2 after the first opening, so a guess is only shown in the panel and not
    // written to the roll.
    EXPECT_EQ (scale->values.root, 2);
    // Switched off again so that the chosen flag alone has to prevent the guess.
    roll->scaleHighlight = false;
    roll->scaleKeyChosen = true;  // chosen once: no guess
    roll->commandHooks.showScaleHighlightDialog();
    EXPECT_FALSE (scale->guessed);
    EXPECT_EQ (roll->getNumChildComponents(), 1);  // each opening replaces the panel
}

TEST_F (RollNotePanelsTest, ScaleKeyChosenRulesAndTheCopy)
{
    struct Case
    {
        const char* name;
        bool on;
        int rootChange;
        bool chosen;
    };
    // A key counts as chosen when the highlight is on or when the root was changed. Only the
    // middle case has neither, so its key stays open to a guess.
    for (const auto& c : { Case { "switched on, same key", true, 0, true }, Case { "off, same key", false, 0, false },
                           Case { "off, other key", false, 3, true } })
    {
        SCOPED_TRACE (c.name);
        // The cases share one roll, and an earlier one may have left these set.
        roll->scaleKeyChosen = false;
        roll->scaleHighlight = false;
        roll->scaleRoot = 0;
        roll->commandHooks.showScaleHighlightDialog();
        scale->values.on = c.on;
        // The roll has no notes here and its root is 0, so the change is also the root expected
        // afterwards.
        scale->values.root += c.rootChange;
        scale->values.lock = true;
        // Above the upper limit on purpose: the value stored in the settings must come out as 3.
        scale->values.brightness = 5.0f;
        scale->guessed = true;
        scale->onChange();
        EXPECT_EQ (roll->scaleKeyChosen, c.chosen);
        // Only a changed root takes the guessed mark away. Switching the highlight on with the
        // same key leaves it.
        EXPECT_EQ (scale->guessed, c.rootChange == 0);
        EXPECT_EQ (roll->scaleHighlight, c.on);
        EXPECT_EQ (roll->scaleRoot, c.chosen ? c.rootChange : 0);
        EXPECT_TRUE (roll->scaleLock);
        EXPECT_FLOAT_EQ (AppSettings::getInstance().scaleWashBrightness, 3.0f);
    }
}

TEST_F (RollNotePanelsTest, ScalePanelHeightsAndTheOldTuningNoticeOnDone)
{
    struct Case
    {
        bool on;
        int divisions;
        int height;
    };
    // With the highlight on, the panel is taller for 12 divisions than for 19. With it off, both
    // give 176, so the divisions make no difference then.
    for (const auto& c : { Case { true, 12, 456 }, Case { true, 19, 404 }, Case { false, 12, 176 }, Case { false, 19, 176 } })
    {
        SCOPED_TRACE (c.divisions);
        roll->scaleHighlight = c.on;
        roll->edoDivisions = c.divisions;
        roll->commandHooks.showScaleHighlightDialog();
        EXPECT_EQ (scale->getHeight(), c.height);
        // The panel sits 70 above the bottom but never higher than 30: 600 - 456 - 70 = 74 for the
        // tallest case and 354 for the lowest.
        EXPECT_EQ (scale->getY(), std::max (30, 600 - c.height - 70));
        EXPECT_EQ (scale->twelve, c.divisions == 12);
    }
    roll->edoDivisions = 12;
    roll->scaleHighlight = false;
    roll->commandHooks.showScaleHighlightDialog();
    // Put at the very top before it grows from 176 to 456, so the check below shows that resizing
    // moves it down to the header's lower edge.
    scale->setTopLeftPosition (scale->getX(), 0);
    scale->onResize (true);
    EXPECT_EQ (scale->getHeight(), 456);
    EXPECT_EQ (scale->getY(), roll->headerHeight);

    // Done after a root change with a key-tied tuning in use refreshes the notice.
    roll->tuning.enabled = roll->tuning.rootDependent = true;
    roll->scaleKeyChosen = true;
    scale->values.root = 5;
    // Done copies the values and then closes the panel, so the pointer to the fake must not be
    // used from here on.
    scale->onDone();
    EXPECT_EQ (roll->scaleRoot, 5);
    // Exactly one, so none of the openings and resizes above refreshed the notice.
    EXPECT_EQ (notices, 1);
    EXPECT_EQ (roll->noteDialogs.scaleHighlightDialog, nullptr);
}

} // namespace
} // namespace tq::test
