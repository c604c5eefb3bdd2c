// Tuning Snap in a roll: a drawn note lands on the tuning, the MTS-ESP master is followed by the
// roll's timer, the modal's layout, painting and presses, and the conform question.

#include "pianoroll/input/press/RollPressFixture.h"

#include "app/AppSettings.h"
#include "app/UiStyle.h"
#include "ui/ConfirmDialog.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "support/PointBuilders.h"
#include "support/SpecialFiles.h"
#include "tuning/TuningLibrary.h"

#include <dlfcn.h>

#include <cmath>

namespace tq::test
{
namespace
{

// The tests drive a roll's tuning state directly, paint the modal into an image, and press the
// rectangles that painting laid out. Painting therefore comes before any press or layout check,
// and again after a change that moves rows. Fields written by hand take effect in the tuning view
// through refreshMtsEspStatus, whereas presses and imports update it themselves. Results are read
// from the roll's fields, the sequence, the undo depth and, for colours and text, the pixels of
// the image.
constexpr double kJustThird = -0.1368628613516;

// Adds painting and pressing of the modal to the press fixture, and keeps the application's UI
// scale from leaking between tests.
class RollTuningSnapTest : public RollPressTest
{
protected:
    void SetUp() override
    {
        RollPressTest::SetUp();
        // The scale lives in a settings singleton shared by the whole process, so the value found
        // here is put back after each test, even one that stopped at a failed assertion.
        savedScale = AppSettings::getInstance().getUiScalePercent();
    }
    void TearDown() override
    {
        AppSettings::getInstance().setUiScalePercent (savedScale);
        RollPressTest::TearDown();
    }

    // Open as the roll's paint does it: the count taken once, then the modal drawn.
    void openModal()
    {
        // The count is stored rather than recomputed while painting, so a test that changes notes
        // must do so, and refresh the note cache, before opening.
        roll->tuningSnapOpen = true;
        roll->oldTuningNoteCount = roll->countNotesOnOldTuning();
        paintModal();
    }

    juce::Image paintModal()
    {
        // A software image keeps its pixels in memory, where getPixelAt can read them back.
        // Calling the paint slot also brings the layout up to date, which is why many callers
        // ignore the returned image.
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->paintSlots[PaintSlot::tuningSnapModal](g);
        return image;
    }

    // The reference points into the roll, so rectangles read through it change with the next
    // paint.
    const TuningSnapModalLayout& layout() const { return roll->tuningSnapUi.layout; }

    // Returns whether the modal took the press. An empty rectangle has no useful centre, so the
    // row or button must be in view.
    bool pressModal (juce::Rectangle<float> r) { return roll->pressTuningSnapModal (pointer (r.getCentre())); }

    int savedScale = 100;
};

TEST_F (RollTuningSnapTest, ADrawnNoteGetsItsTwoPitchPoints)
{
    addNote (60, 6.0, 2.0);
    roll->tuneSnapOn = true;
    roll->tuneSnapIdx = 0;  // 5-Limit Major
    // The two fields above were set without going through the modal, so the tuning view has to be
    // refreshed before the note is drawn.
    roll->refreshMtsEspStatus();
    roll->tool = kToolPencil;
    // Half a row height is added to hit the middle of the row and not its edge, where rounding
    // could pick the neighbour.
    pressAt ({ roll->beatToX (6.25), roll->noteNumberToY (64) + roll->getRowHeight() * 0.5f });
    const auto notes = seq.getNotes();
    const auto drawn = std::find_if (notes.begin(), notes.end(), [] (const NoteData& n) { return n.nn == 64; });
    ASSERT_NE (drawn, notes.end());
    // Pitch 64 is four equal semitones above 60, while the ratio 5/4 is 12 * log2(1.25) = 3.8631
    // semitones. The note keeps number 64, and both points hold the difference of -0.1369, so the
    // offset is flat over its length.
    ASSERT_EQ (drawn->PP.size(), 2u);
    for (const auto& p : drawn->PP)
        EXPECT_NEAR (p.p, kJustThird, 1e-9);
}

TEST_F (RollTuningSnapTest, MasterChangeIsPickedUpWithinEightTicks)
{
    // Loading the same path twice in one process gives the same library image, so values set
    // through this handle are the ones the roll's client reads.
    void* lib = dlopen (TQ_FAKE_MTS, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (lib, nullptr);
    const auto reset = reinterpret_cast<void (*)()> (dlsym (lib, "fake_mts_reset"));
    const auto setMaster = reinterpret_cast<void (*) (bool)> (dlsym (lib, "fake_mts_set_master"));
    const auto setName = reinterpret_cast<void (*) (const char*)> (dlsym (lib, "fake_mts_set_scale_name"));
    const auto setHz = reinterpret_cast<void (*) (int, double)> (dlsym (lib, "fake_mts_set_frequency"));
    // The library's state is global and could still hold what an earlier user of it set.
    reset();
    auto& c = roll->tuningSnapControl();
    // The factory must be in place before the refresh below, so that the status is read from the
    // fake library.
    c.setMtsClientFactory ([] { return std::make_unique<LibMtsClient> (TQ_FAKE_MTS); });

    roll->tuneSnapOn = true;
    roll->tuneSnapIdx = kFollowMtsEsp;
    roll->refreshMtsEspStatus();
    // Following a master that is not there gives no usable tuning, although snap is on and the
    // index is set.
    EXPECT_FALSE (roll->tuningView.valid) << "no master";
    EXPECT_EQ (c.mtsScaleName(), "");

    setMaster (true);
    setName ("Ptolemy");
    roll->refreshMtsEspStatus();
    EXPECT_TRUE (roll->tuningView.valid);
    EXPECT_EQ (roll->tuningView.tuning.name, "MTS-ESP: Ptolemy");

    // The first factor is the equal-tempered frequency of note 64, the second lowers it by 0.14
    // semitone, so the table entry should become 63.86.
    setHz (64, 440.0 * std::pow (2.0, (64 - 69) / 12.0) * std::pow (2.0, -0.14 / 12.0));
    int ticks = 0;
    // The timer is called by hand, with no waiting. The loop ends as soon as the new value shows;
    // after eight calls without it, the check below fails and reports the count.
    while (ticks < 8 && std::abs (roll->tuningView.tuning.noteTable[64] - (64 - 0.14)) > 1e-6)
    {
        roll->timerCallback();
        ++ticks;
    }
    EXPECT_NEAR (roll->tuningView.tuning.noteTable[64], 64 - 0.14, 1e-6) << "after " << ticks << " ticks";
    // The factory is emptied before the handle is closed, so no later client is made from the fake
    // library.
    c.setMtsClientFactory ({});
    dlclose (lib);
}

TEST_F (RollTuningSnapTest, ModalHeightsAtBothScales)
{
    struct Case
    {
        int scalePercent;
        int divisions;
        int tuning;
        float fixed;  // the modal's height less the list's, in units
    };
    // Only the list's height depends on the room available, so the rest is compared as a fixed
    // sum. A mismatch of note count and divisions adds 22 units: 296 + 22 = 318.
    const Case cases[] = {
        { 100, 12, 0, 296.0f },
        { 200, 12, 0, 296.0f },
        { 100, 19, 0, 296.0f + 22.0f },           // a 12-note tuning on 19 divisions: the hint row
        { 100, 19, kFollowMtsEsp, 354.0f },       // a mismatch in MTS mode
    };
    // At 200 percent the fixed part alone takes 296 * 2 = 592 pixels, so the roll has to be tall
    // enough to leave space for the list.
    roll->setSize (1200, 1000);
    for (const auto& k : cases)
    {
        AppSettings::getInstance().setUiScalePercent (k.scalePercent);
        const float s = k.scalePercent / 100.0f;
        roll->edoDivisions = k.divisions;
        roll->tuneSnapIdx = k.tuning;
        roll->tuneSnapOn = true;
        openModal();
        const auto& L = layout();
        EXPECT_NEAR (L.panel.getHeight() - L.listViewport.getHeight(), k.fixed * s, 0.01f) << k.scalePercent << " " << k.divisions;
        EXPECT_NEAR (L.panel.getWidth(), 380.0f * s, 0.01f);
        EXPECT_EQ (L.edoChips.size(), 9u);
        // Tunings stored by the user may add rows after the presets, so the count is only a lower
        // bound.
        EXPECT_GE (L.presetRows.size(), static_cast<size_t> (TuningLibrary::numPresets));
    }
}

TEST_F (RollTuningSnapTest, ChipsShowTheDivisionAndRowsAreHitOnlyWhereVisible)
{
    // Less height than in the other tests makes the list short enough to scroll and to cut rows at
    // its edge.
    roll->setSize (1200, 700);
    roll->edoDivisions = 31;
    openModal();
    // The selected chip is filled with the accent; the others stay dark.
    const auto image = paintModal();
    // The sample is taken 3 pixels in from the top-left corner, clear of the chip's outline and of
    // the label in its middle.
    const auto brightness = [&image] (juce::Rectangle<float> r)
    { return image.getPixelAt (static_cast<int> (r.getX() + 3), static_cast<int> (r.getY() + 3)).getBrightness(); };
    const auto& chips = layout().edoChips;
    EXPECT_GT (brightness (chips[5].first), brightness (chips[4].first) + 0.05f);
    EXPECT_EQ (chips[5].second, 31);
    // The last chip carries -1 instead of a number of divisions.
    EXPECT_EQ (chips[8].second, -1);

    // A chip press changes the division; the conform question follows only when notes exist.
    ASSERT_TRUE (pressModal (chips[2].first));
    // The sequence is still empty here, so there is nothing to conform and no question may appear.
    EXPECT_EQ (roll->edoDivisions, 19);
    EXPECT_EQ (roll->tuningSnapUi.conformDialog, nullptr);
    auto off = makeNote (61, 0, 1);
    // An offset of 0.3 semitone is off the 12-division grid, which gives the question something to
    // correct.
    off.mp = 0.3;
    const int id = seq.addNoteCopy (off);
    roll->refreshNoteCache();
    ASSERT_TRUE (pressModal (layout().edoChips[0].first));
    EXPECT_EQ (roll->edoDivisions, 12);
    // The roll holds the dialog through a base pointer; the cast also proves that it is the
    // confirm dialog and not some other component.
    auto* question = dynamic_cast<ConfirmDialog*> (roll->tuningSnapUi.conformDialog.get());
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->title, "Grid changed to 12-TET");
    // Covering the whole roll keeps presses from reaching the modal and the notes while the
    // question is open.
    EXPECT_EQ (question->getBounds(), roll->getLocalBounds());
    // "Conform notes" clicked: one undo step, the note on the grid, the question gone.
    const int before = undoDepth();
    question->mouseDown (rollMouseEvent (*question, question->getConfirmButtonBounds().getCentreX(),
                                         question->getConfirmButtonBounds().getCentreY()));
    // The click empties the roll's holder, so question must not be used from here on.
    EXPECT_EQ (undoDepth(), before + 1);
    EXPECT_DOUBLE_EQ (cached (id).mp, 0.0);
    EXPECT_EQ (roll->tuningSnapUi.conformDialog, nullptr);

    // Scrolled by a row and a half: the first row is gone, the second only partly there.
    roll->hover.scrolls.tuningListScroll = 22.0f + 26.0f + 22.0f + 26.0f + 13.0f;
    // The scroll offset only reaches the row rectangles through a new layout, so the modal is
    // painted again first.
    paintModal();
    const auto& rows = layout().presetRows;
    const auto viewport = layout().listViewport;
    EXPECT_TRUE (rows[0].isEmpty());
    // The scroll adds up to 109. The first preset row spans 70 to 96 and is gone; the second spans
    // 96 to 122, so 13 of its 26 units remain.
    EXPECT_GT (rows[1].getHeight(), 0.0f);
    EXPECT_LT (rows[1].getHeight(), 26.0f);
    // Rows cut by the edge are clipped to the viewport. Without that, a press just outside the
    // list could still choose a half-hidden row.
    for (const auto& r : rows)
    {
        if (! r.isEmpty())
        {
            EXPECT_TRUE (viewport.contains (r)) << r.toString();
        }
    }
}

TEST_F (RollTuningSnapTest, PressesSwitchChooseAndClose)
{
    // The height lets row 14 show without scrolling; a row out of view has an empty rectangle and
    // could not be pressed.
    roll->setSize (1200, 1000);
    roll->tuneSnapOn = false;
    openModal();
    ASSERT_TRUE (pressModal (layout().snapRow));
    EXPECT_TRUE (roll->tuneSnapOn);
    paintModal();
    // Preset rows are in index order, so the row number is the value stored. The press also
    // rebuilds the tuning view, as the name checked below shows.
    ASSERT_TRUE (pressModal (layout().presetRows[14]));
    EXPECT_EQ (roll->tuneSnapIdx, 14);
    EXPECT_EQ (roll->tuningView.tuning.name, "Werckmeister III");
    paintModal();
    ASSERT_TRUE (pressModal (layout().scaleKey));
    EXPECT_EQ (roll->tuneRootSrc, 1);
    paintModal();
    EXPECT_TRUE (layout().mtsRow.isEmpty()) << "no master: the row takes no press";
    ASSERT_TRUE (pressModal (layout().closeButton));
    EXPECT_FALSE (roll->tuningSnapOpen);

    openModal();
    // The corner lies outside the centred panel. The press that closes the modal is still taken,
    // so it does not also act on the roll; the next one is refused because nothing is open.
    EXPECT_TRUE (roll->pressTuningSnapModal (pointer ({ 2.0f, 2.0f })));
    EXPECT_FALSE (roll->tuningSnapOpen) << "a press outside the panel closes it";
    EXPECT_FALSE (roll->pressTuningSnapModal (pointer ({ 2.0f, 2.0f })));
}

TEST_F (RollTuningSnapTest, RetuneButtonLabelAndResetTakeOneUndo)
{
    roll->setSize (1200, 1000);
    roll->tuneSnapOn = false;
    seq.addNoteCopy ([] {
        auto n = makeNote (64, 0, 1);
        // A flat curve of 0.31 stands for a note that was tuned earlier. With snap off it counts
        // as left on the old tuning.
        n.PP = tq::testing::pitchCurve ({ { 0, 0.31 }, { 1, 0.31 } });
        return n;
    }());
    roll->refreshNoteCache();
    openModal();
    EXPECT_EQ (roll->oldTuningNoteCount, 1);
    // The amber notice and ring show between the reference row and the buttons.
    const auto amberIn = [this] (const juce::Image& image)
    {
        const auto& L = layout();
        int count = 0;
        for (int y = static_cast<int> (L.referenceBox.getBottom()); y < static_cast<int> (L.retuneButton.getBottom()); ++y)
            for (int x = static_cast<int> (L.panel.getX()); x < static_cast<int> (L.panel.getRight()); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // The conditional binds more loosely than &&, so all four colour tests together
                // decide between 1 and 0.
                count += c.getRed() > 200 && c.getGreen() > 140 && c.getGreen() < 215 && c.getBlue() < 90 ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT (amberIn (paintModal()), 0);
    const int before = undoDepth();
    ASSERT_TRUE (pressModal (layout().retuneButton));
    EXPECT_EQ (undoDepth(), before + 1);
    // The press itself brings the stored count down; the modal is not reopened in between, and the
    // next paint must already be without amber.
    EXPECT_EQ (roll->oldTuningNoteCount, 0);
    EXPECT_NEAR (seq.getNotes().front().PP.front().p, 0.0, 1e-12);
    EXPECT_EQ (amberIn (paintModal()), 0);
}

TEST_F (RollTuningSnapTest, ChooserCompletionsAndTheirHints)
{
    // Tunings left in the folder would be counted at the end, where exactly the two imported here
    // are expected.
    for (const auto& f : TuningLibrary::getTuningsFolder().findChildFiles (juce::File::findFiles, false))
        f.deleteFile();
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-snap-import");
    dir.createDirectory();
    const auto file = [&dir] (const char* name, const char* text)
    {
        // The files are written while the table of cases is built, so all of them exist before the
        // first import.
        auto f = dir.getChildFile (name);
        f.replaceWithText (text);
        return f;
    };
    struct Case
    {
        juce::File chosen;
        juce::String hint;  // empty: nothing happens
        bool selects;
    };
    // A .scl file holds a description, a note count and then the pitches, in cents when there is a
    // point (701.955) and as ratios otherwise (2/1). A .kbm file starts with the map size, first,
    // last, middle and reference notes, then the reference frequency; five.kbm ends before that
    // frequency. The limit of 4096 is tested before the lines are counted, so million.scl is
    // refused for its declared size and not for its 1000 lines.
    const Case cases[] = {
        { file ("fifths.scl", "fifths\n2\n701.955\n2/1\n"), "Tuning Snap: fifths  (2 notes)", true },
        { file ("my.map.kbm", "12\n0\n127\n60\n69\n432\n12\n"),
          "Keyboard map: 1/1 on C5, A5 = 432.00 Hz (rows snap to the nearest degree; the key-by-key map is not used)", true },
        { file ("empty.scl", "! nothing\n"), "Not a readable Scala file: empty.scl", false },
        { file ("five.kbm", "12\n0\n127\n60\n69\n"), "Not a readable keyboard map: five.kbm", false },
        // a reference frequency that is no finite number is no frequency
        { file ("inf.kbm", "12\n0\n127\n60\n69\ninf\n12\n"), "Not a readable keyboard map: inf.kbm", false },
        { file ("huge.kbm", "12\n0\n127\n60\n69\n1e999\n12\n"), "Not a readable keyboard map: huge.kbm", false },
        { file ("nan.kbm", "12\n0\n127\n60\n69\nnan\n12\n"), "Not a readable keyboard map: nan.kbm", false },
        { dir, "", false },
        { juce::File(), "", false },
        // Turned down whole, with the reason: a count past the lines or past the limit, a link to
        // a device and a named pipe (neither read nor waited on).
        { file ("declared.scl", "declared\n2147483647\n100.0\n2/1\n"),
          "Not a readable Scala file: declared.scl (declares 2147483647 notes, more than 4096)", false },
        { file ("short.scl", "short\n12\n100.0\n2/1\n"), "Not a readable Scala file: short.scl (declares 12 notes but lists 2)", false },
        { file ("million.scl", (juce::String ("million\n1000000\n") + juce::String::repeatedString ("100.0\n", 1000)).toRawUTF8()),
          "Not a readable Scala file: million.scl (declares 1000000 notes, more than 4096)", false },
        { makeLinkToZeroDevice (dir, "zero.scl"), "Not a readable Scala file: zero.scl (not a regular file)", false },
        { makeNamedPipe (dir, "fifo.scl"), "Not a readable Scala file: fifo.scl (not a regular file)", false },
        { makeLinkToZeroDevice (dir, "zero.kbm"), "Not a readable keyboard map: zero.kbm (not a regular file)", false },
        { makeNamedPipe (dir, "fifo.kbm"), "Not a readable keyboard map: fifo.kbm (not a regular file)", false },
        // a map size no keyboard has, listing no key
        { file ("declared.kbm", "2147483647\n0\n127\n60\n69\n440\n12\n"),
          "Not a readable keyboard map: declared.kbm (declares 2147483647 keys, more than 4096)", false },
        { file ("negative.kbm", "-3\n0\n127\n60\n69\n440\n12\n"), "Not a readable keyboard map: negative.kbm (declares -3 keys)", false },
    };
    // Opening a named pipe that has no writer blocks. These helpers stand ready to free a stuck
    // import, so a regression shows up as a set flag instead of a hung run; they have to live
    // until the loop is done.
    const PipeRelease releaseScale (dir.getChildFile ("fifo.scl"), 20), releaseMap (dir.getChildFile ("fifo.kbm"), 20);
    for (const auto& k : cases)
    {
        // Hint, switch and index are reset for every case, so a result left by the previous import
        // cannot pass for this one's.
        roll->hintText = {};
        roll->tuneSnapOn = false;
        roll->tuneSnapIdx = 0;
        roll->loadChosenTuningFile (k.chosen);
        EXPECT_EQ (roll->hintText, k.hint) << k.chosen.getFullPathName();
        EXPECT_EQ (roll->tuneSnapOn, k.selects);
        if (k.selects)
        {
            // User tunings are numbered after the presets, so an imported one can never have a
            // lower index.
            EXPECT_GE (roll->tuneSnapIdx, TuningLibrary::numPresets);
            EXPECT_TRUE (roll->tuningView.valid);
        }
    }
    // Every case after my.map.kbm is refused, and the loop resets the index without refreshing the
    // view. The view must therefore still hold the last good import.
    EXPECT_EQ (roll->tuningView.tuning.kbmName, "my.map");
    EXPECT_FALSE (releaseScale.released.load() || releaseMap.released.load()) << "an import waited on a named pipe";
    // Only the two readable files were stored.
    EXPECT_EQ (TuningLibrary::loadUserTunings().size(), 2u);
    dir.deleteRecursively();
}

TEST_F (RollTuningSnapTest, InlineReferenceEditorActsOnce)
{
    struct Case
    {
        const char* typed;
        int how;  // 0 Return then focus loss, 1 Escape, 2 focus loss
        double expected;
    };
    // 1000 is brought down to the upper limit of 480, while 0 is not raised to a lower limit but
    // dropped, leaving 440. Losing the focus commits the text just as Return does; Escape discards
    // it.
    const Case cases[] = { { "441.5", 0, 441.5 }, { "441.5", 1, 440.0 }, { "1000", 2, 480.0 }, { "0", 0, 440.0 } };
    for (const auto& k : cases)
    {
        roll->tuneSnapHz = 440.0;
        roll->openReferenceValueEditor();
        // The raw pointer stays usable after the editor has finished, because the editor is only
        // hidden at first and destroyed later from the message loop.
        auto* editor = roll->tuningSnapUi.referenceValueEditor.get();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getText(), "440.0");
        editor->setText (k.typed, false);
        if (k.how == 0)
        {
            editor->onReturnKey();
            // A different text makes a second commit visible: if the focus loss acted as well, the
            // value would be 400 and not 441.5.
            editor->setText ("400", false);
            editor->onFocusLost();  // the focus loss that hiding causes does nothing
        }
        else if (k.how == 1)
            editor->onEscapeKey();
        else
            editor->onFocusLost();
        EXPECT_DOUBLE_EQ (roll->tuneSnapHz, k.expected) << k.typed << " " << k.how;
        EXPECT_FALSE (editor->isVisible());
        // Runs the queued deletion; before this the holder still owns the hidden editor.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (roll->tuningSnapUi.referenceValueEditor, nullptr);
    }
}

// A notice too long for one line takes two, whole, above the buttons (it was cut to "(undoa...").
TEST_F (RollTuningSnapTest, TheOldTuningNoticeIsShownWholeAboveTheButtons)
{
    roll->setSize (1200, 1000);
    roll->tuneSnapOn = false;
    for (int i = 0; i < 3; ++i)
        seq.addNoteCopy ([i] {
            auto n = makeNote (60 + i, i, 1);
            // Three notes, each 0.31 semitone off, give the plural notice with the count 3 that is
            // measured below.
            n.PP = tq::testing::pitchCurve ({ { 0, 0.31 }, { 1, 0.31 } });
            return n;
        }());
    roll->refreshNoteCache();
    for (const int percent : { 100, 150 })
    {
        // The scale has to be set before painting, since it changes both the panel's size and the
        // font's.
        AppSettings::getInstance().setUiScalePercent (percent);
        openModal();
        const auto image = paintModal();
        const auto& L = layout();
        ASSERT_EQ (roll->oldTuningNoteCount, 3);
        // the amber text's rows, from the reference row down to the buttons
        int first = -1, last = -1;
        for (int y = static_cast<int> (L.referenceBox.getBottom()) + 1; y < static_cast<int> (L.importButton.getBottom()); ++y)
            for (int x = static_cast<int> (L.panel.getX()); x < static_cast<int> (L.panel.getRight()); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // The retune button has an amber ring of its own, so the button and 4 pixels
                // around it are left out; otherwise the ring's rows would be taken for text.
                if (c.getRed() > 200 && c.getGreen() > 140 && c.getGreen() < 215 && c.getBlue() < 90
                    && ! L.retuneButton.expanded (4.0f).contains (static_cast<float> (x), static_cast<float> (y)))
                {
                    // Rows are scanned from top to bottom, so the first hit fixes the top and the
                    // latest one is the bottom.
                    first = first < 0 ? y : first;
                    last = y;
                }
            }
        const float lineHeight = makeJuraMediumFont (10.5f).getHeight();
        ASSERT_GE (first, 0) << percent;
        // The inked rows of a single line cannot be taller than one line height, so a span above
        // 1.4 of it proves a second line.
        EXPECT_GT (static_cast<float> (last - first), 1.4f * lineHeight) << percent << ": two lines of text";
        EXPECT_LE (static_cast<float> (last), L.importButton.getY()) << percent;
        // the whole text fits the two lines of the notice's width
        const auto text = juce::String ("3 notes are still tuned while snap is off - RESET returns them to 12-TET (undoable)");
        // 36 units of the panel's 380 are margin, which leaves 344 pixels at 100 percent and 516
        // at 150.
        const float width = L.panel.getWidth() - 36.0f * static_cast<float> (percent) / 100.0f;
        EXPECT_GT (makeJuraMediumFont (10.5f).getStringWidthFloat (text), width) << "one line is too short for it";
        // Two lines offer twice the width, but a break between words wastes some of the first. The
        // limit of 1.8 keeps a tenth of each line in reserve: about 619 of 688 pixels at 100
        // percent.
        EXPECT_LE (makeJuraMediumFont (10.5f).getStringWidthFloat (text), 1.8f * width) << percent;
    }
}

} // namespace
} // namespace tq::test
