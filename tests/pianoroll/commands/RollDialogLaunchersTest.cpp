// The openers of the note-editing dialogs and the quick ramp and strum, through the roll's own
// commands and hooks: what each opener keeps, where it places its dialog, what opening again
// does, and the notes, the selection and the undo list afterwards.

#include "pianoroll/core/RollFixture.h"

#include "pianoroll/commands/RollDialogFit.h"

#include "model/CurveEval.h"
#include "tools/generators/RampGenerator.h"

#include <functional>
#include <random>

namespace tq::test
{
namespace
{

// Runs the message loop for 20 ms so that posted messages and late callbacks are delivered. Tests
// call it where a dialog closes after the call that asked for it, and before state that such a
// callback could touch is reset.
void drain() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

// The corner place of the floating panels, at scale s on a roll of w x h.
juce::Rectangle<int> cornerPlace (int rollW, int rollH, int designW, int designH, float s)
{
    // Sizes truncate to whole pixels, and the panel keeps 20 from the right edge and 70 from the
    // bottom unless that would pass the minimum of 10 across or 30 down. For 448 x 450 on a 1046 x
    // 600 roll, scale 1 gives (578, 80); at 1.5 the size is 672 x 675, and y would be -145, so it
    // becomes 30.
    const int w = static_cast<int> (designW * s), h = static_cast<int> (designH * s);
    return { std::max (10, rollW - w - 20), std::max (30, rollH - h - 70), w, h };
}

// One row per dialog, so that a single loop can put every opener through the same checks.
struct Opener
{
    const char* name;
    std::function<void (PianoRollEditor&)> open;
    std::function<juce::Component* (PianoRollEditor&)> dialog;
    // Goes through the dialog's pointer, so the dialog must be open when this is called.
    std::function<void (PianoRollEditor&)> cancel;
    // The expected rectangle on a roll of w x h at scale s, before the dialog is fitted into the
    // room below the tool row.
    std::function<juce::Rectangle<int> (int w, int h, float s)> place;
};

// The expected places are computed here independently of the roll, so a changed design size or
// margin in a launcher has to be changed here as well. Chop is opened with (-1, -1), which names
// no curve points and leaves the range to the selection or the note's stored chop.
std::vector<Opener> openers()
{
    using R = PianoRollEditor;
    return {
        { "ramp", [] (R& r) { r.showRampDialog(); }, [] (R& r) -> juce::Component* { return r.editDialogs.rampDialog.get(); },
          [] (R& r) { r.editDialogs.rampDialog->onCancel(); }, [] (int w, int h, float s) { return cornerPlace (w, h, 448, 450, s); } },
        { "strum", [] (R& r) { r.showStrumDialog(); }, [] (R& r) -> juce::Component* { return r.editDialogs.strumDialog.get(); },
          [] (R& r) { r.editDialogs.strumDialog->onCancel(); }, [] (int w, int h, float s) { return cornerPlace (w, h, 480, 430, s); } },
        { "unison", [] (R& r) { r.showUnisonDialog(); }, [] (R& r) -> juce::Component* { return r.editDialogs.unisonDialog.get(); },
          [] (R& r) { r.editDialogs.unisonDialog->onCancel(); }, [] (int w, int h, float s) { return cornerPlace (w, h, 420, 352, s); } },
        { "chop", [] (R& r) { r.openChopForSegment (-1, -1); }, [] (R& r) -> juce::Component* { return r.editDialogs.chopDialog.get(); },
          [] (R& r) { r.editDialogs.chopDialog->onCancel(); }, [] (int w, int h, float s) { return cornerPlace (w, h, 520, 734, s); } },
        { "arpeggiate", [] (R& r) { r.showArpDialog(); }, [] (R& r) -> juce::Component* { return r.editDialogs.arpDialog.get(); },
          [] (R& r) { r.editDialogs.arpDialog->onCancel(); },
          [] (int w, int h, float s)
          {
              // Centred on two thirds of the width: at scale 1 on 1046 x 600, x is 697 - 230 = 467
              // and y is (600 - 420) / 2 = 90. The inner max keeps the upper limit of std::clamp
              // from falling below its lower limit of 10 on a narrow roll, which would be
              // undefined behaviour.
              const int dw = static_cast<int> (460 * s), dh = static_cast<int> (420 * s);
              return juce::Rectangle<int> (std::clamp (2 * w / 3 - dw / 2, 10, std::max (w - dw - 10, 10)),
                                           std::max ((h - dh) / 2, 30), dw, dh);
          } },
        { "quantize", [] (R& r) { r.showQuantizeDialog(); }, [] (R& r) -> juce::Component* { return r.editDialogs.quantizeDialog.get(); },
          [] (R& r) { r.editDialogs.quantizeDialog->onCancel(); },
          [] (int w, int h, float s)
          {
              // Centred across and 8 above the bottom edge, but starting no lower than 62% of the
              // height. At scale 1, a roll 600 high gives min (292, 372) = 292, while one 900 high
              // gives min (592, 558) = 558.
              const int dw = static_cast<int> (568 * s), dh = static_cast<int> (300 * s);
              return juce::Rectangle<int> (std::max ((w - dw) / 2, 0), std::min (std::max (h - dh - 8, 0), static_cast<int> (h * 0.62)), dw, dh);
          } },
    };
}

} // namespace

// The UI scale belongs to the application-wide settings object and would carry over into later
// tests, so it is read before each test and written back afterwards.
class RollDialogLaunchersTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        savedScale = AppSettings::getInstance().getUiScalePercent();
    }

    void TearDown() override
    {
        // Messages still pending, such as Chop's delayed close, are delivered while the fixture is
        // intact; tests that end on a Cancel without draining rely on this.
        drain();
        AppSettings::getInstance().setUiScalePercent (savedScale);
        RollTest::TearDown();
    }

    // Gives each pass of a loop an empty roll and an empty undo list. It leaves the ramp and strum
    // settings, the time signature and the banner alone, so tests that depend on those set them in
    // each pass.
    void restart()
    {
        seq.clear();
        seq.clearHistory();
        roll->selectedNoteIds.clear();
        roll->selectedPoints.clear();
        // Selected points and segments are stored as a note id with an index, so entries left from
        // an earlier pass would refer to notes that are gone.
        roll->selectedSegments.clear();
        roll->focusedNoteId = -1;
        // The sequence was changed directly, so the roll's cached notes have to be brought up to
        // date by hand.
        roll->refreshNoteCache();
    }

    // A C major chord at beat 1 (selected, none focused) and a note elsewhere.
    std::vector<int> chord()
    {
        // The ids come back in pitch order, 60, 64, 67, and tests index them on that basis. With
        // the note at beat 8 the roll holds four notes, and that one stays outside the selection.
        std::vector<int> ids { add (makeNote (60, 1.0, 2.0)), add (makeNote (64, 1.0, 2.0)), add (makeNote (67, 1.0, 2.0)) };
        add (makeNote (72, 8.0, 1.0));
        roll->selectedNoteIds = { ids.begin(), ids.end() };
        return ids;
    }

    int savedScale = 100;
};

// A note is present but not selected, so it is the empty selection that stops the openers and not
// an empty roll. There is no restart between the passes, since each opener is expected to change
// nothing.
TEST_F (RollDialogLaunchersTest, NoSelectionOpensNothing)
{
    add (makeNote (60, 0.0, 1.0));
    for (const auto& o : openers())
    {
        SCOPED_TRACE (o.name);
        const int depth = seq.getUndoDepth();
        // Counting the children also catches a panel that was added to the roll without being
        // stored in its dialog pointer.
        const int children = roll->getNumChildComponents();
        o.open (*roll);
        EXPECT_EQ (o.dialog (*roll), nullptr);
        EXPECT_EQ (roll->getNumChildComponents(), children);
        EXPECT_EQ (seq.getUndoDepth(), depth);
        EXPECT_EQ (seq.getNumNotes(), 1);
    }
    const int depth = seq.getUndoDepth();
    roll->applyQuickRamp();
    roll->quickStrum();
    EXPECT_EQ (seq.getUndoDepth(), depth) << "the quick commands need a selection too";
}

TEST_F (RollDialogLaunchersTest, EachDialogOpensOnTheSelectionInItsPlaceAtTwoScales)
{
    struct Size
    {
        int w, h;
    };
    // Two scales, two roll sizes and six dialogs make 24 openings. The small roll at 150% is the
    // tight case: Quantize, for example, is 852 x 450 there on a roll of 1046 x 600.
    for (const int percent : { 100, 150 })
        for (const auto size : { Size { 1046, 600 }, Size { 1600, 900 } })
            for (const auto& o : openers())
            {
                SCOPED_TRACE (juce::String (o.name) + " at " + juce::String (percent) + "% on " + juce::String (size.w) + " x "
                              + juce::String (size.h));
                // The scale and the roll size are set before opening, because the expected place
                // is worked out from both.
                AppSettings::getInstance().setUiScalePercent (percent);
                const float s = AppSettings::getInstance().getUiScale();
                roll->setSize (size.w, size.h);
                restart();
                const auto ids = chord();
                o.open (*roll);
                auto* dialog = o.dialog (*roll);
                ASSERT_NE (dialog, nullptr);
                EXPECT_EQ (dialog->getParentComponent(), roll.get());
                EXPECT_TRUE (dialog->isVisible());
                // Placed by the design size; a panel may fit its height to its own layout. Where
                // that place would cover the tool row or leave the roll, the dialog keeps its size
                // and goes into the room below the tool row, shrunk as a whole when larger.
                const auto place = o.place (size.w, size.h, s).withHeight (dialog->getHeight());
                const auto room = rollDialogRoom (*roll);
                if (room.contains (place))
                {
                    EXPECT_EQ (dialog->getBounds(), place);
                }
                else
                {
                    // getBounds() leaves out a component's transform and getBoundsInParent()
                    // includes it. A dialog shrunk as a whole therefore still reports its full
                    // width in the first check, while the second tests the area it really covers
                    // on the roll.
                    EXPECT_EQ (dialog->getBounds().getWidth(), place.getWidth());
                    EXPECT_TRUE (room.contains (dialog->getBoundsInParent())) << dialog->getBoundsInParent().toString();
                    // When the dialog fits the room at full size it only has to be shifted, and
                    // constrainedWithin gives the nearest position inside without changing the
                    // size.
                    if (place.getWidth() <= room.getWidth() && place.getHeight() <= room.getHeight())
                    {
                        EXPECT_EQ (dialog->getBounds(), place.constrainedWithin (room)) << "moved the least";
                    }
                }
                o.cancel (*roll);
                drain();  // Chop closes on a later message; late slider changes arrive
                EXPECT_EQ (o.dialog (*roll), nullptr);
                EXPECT_EQ (seq.getNumNotes(), 4) << "Cancel leaves the notes as they were";
                drain();
            }
}

// Three answers to a second opening while the dialog is up: Arpeggiate builds a new dialog over
// the preview, Unison keeps the one it has, and Quantize restores the notes first and then starts
// over.
TEST_F (RollDialogLaunchersTest, OpeningAgain)
{
    // Arpeggiate replaces its dialog: the new one works on the previewed notes.
    auto ids = chord();
    roll->showArpDialog();
    auto* first = roll->editDialogs.arpDialog.get();
    ASSERT_NE (first, nullptr);
    // A copy, because the second opening replaces the list of previewed ids that the sources are
    // compared with below.
    const auto preview = roll->editDialogs.arpPreviewIds;
    ASSERT_FALSE (preview.empty());
    roll->showArpDialog();
    auto* second = roll->editDialogs.arpDialog.get();
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first);
    // Read before drain() lets any message run: the first dialog has been replaced but is expected
    // to be hidden and still there at this point.
    EXPECT_FALSE (first->isVisible());
    std::set<int> sources;
    for (const auto& n : roll->editDialogs.arpSourceNotes)
        sources.insert (n.id);
    EXPECT_EQ (sources, std::set<int> (preview.begin(), preview.end()));
    roll->editDialogs.arpDialog->onCancel();
    drain();

    // Unison comes to the front and keeps its source.
    restart();
    ids = chord();
    roll->focusedNoteId = ids[1];
    roll->showUnisonDialog();
    auto* unison = roll->editDialogs.unisonDialog.get();
    ASSERT_NE (unison, nullptr);
    const int depth = seq.getUndoDepth();
    // Both the selection and the focus move to another note, so a second opening that took its
    // source afresh would show up as ids[2] instead of ids[1].
    roll->selectedNoteIds = { ids[2] };
    roll->focusedNoteId = ids[2];
    roll->showUnisonDialog();
    EXPECT_EQ (roll->editDialogs.unisonDialog.get(), unison);
    EXPECT_EQ (roll->editDialogs.unisonSourceNote.id, ids[1]);
    EXPECT_EQ (seq.getUndoDepth(), depth);
    unison->onCancel();
    drain();

    // Quantize writes its snapshot back before taking the next one.
    restart();
    // Both starts lie off the grid, so the preview has to move them. Had the second opening taken
    // its snapshot from the previewed notes, Cancel would put back the quantized starts instead of
    // 1.07 and 2.11.
    const int a = add (makeNote (60, 1.07, 1.0)), b = add (makeNote (62, 2.11, 1.0));
    roll->selectedNoteIds = { a, b };
    roll->showQuantizeDialog();
    ASSERT_NE (roll->editDialogs.quantizeDialog, nullptr);
    roll->refreshNoteCache();
    EXPECT_NE (cached (a).start, 1.07) << "the preview moved the notes";
    roll->showQuantizeDialog();
    ASSERT_EQ (roll->quantizeSnapshot.size(), 2u);
    EXPECT_DOUBLE_EQ (roll->quantizeSnapshot[0].start, 1.07);
    EXPECT_DOUBLE_EQ (roll->quantizeSnapshot[1].start, 2.11);
    roll->editDialogs.quantizeDialog->onCancel();
    roll->refreshNoteCache();
    EXPECT_DOUBLE_EQ (cached (a).start, 1.07);
}

TEST_F (RollDialogLaunchersTest, ArpeggiatorBarFromTheTimeSignature)
{
    struct Case
    {
        int numerator, denominator;
        double bar;
    };
    // The bar is counted in quarter-note beats, numerator * 4 / denominator: 6/8 gives 6 * 4 / 8 =
    // 3 and 7/4 gives 7. A numerator of 0 would give an empty bar and falls back to 4 beats.
    for (const auto c : { Case { 4, 4, 4.0 }, Case { 6, 8, 3.0 }, Case { 7, 4, 7.0 }, Case { 0, 4, 4.0 } })
    {
        SCOPED_TRACE (juce::String (c.numerator) + "/" + juce::String (c.denominator));
        restart();
        chord();
        roll->timeSigNumerator = c.numerator;
        roll->timeSigDenominator = c.denominator;
        roll->showArpDialog();
        ASSERT_NE (roll->editDialogs.arpDialog, nullptr);
        EXPECT_DOUBLE_EQ (roll->editDialogs.arpDialog->barBeats, c.bar);
        roll->editDialogs.arpDialog->onCancel();
        drain();
    }
}

TEST_F (RollDialogLaunchersTest, UnisonWithoutAFocusedNoteTakesTheLowestSelectedId)
{
    const auto ids = chord();
    // The higher-pitched note is listed first, so taking the first id as listed would not pass by
    // accident.
    roll->selectedNoteIds = { ids[2], ids[1] };
    roll->focusedNoteId = -1;
    roll->showUnisonDialog();
    ASSERT_NE (roll->editDialogs.unisonDialog, nullptr);
    EXPECT_EQ (roll->editDialogs.unisonSourceNote.id, std::min (ids[1], ids[2]));
    roll->editDialogs.unisonDialog->onCancel();
}

TEST_F (RollDialogLaunchersTest, QuantizeOpensFromTheLastAppliedSettingsWithoutSwingOrHumanize)
{
    chord();
    auto& nc = roll->noteCommands;
    // Stored as disabled, with swing and humanize on, so that each value the dialog must override
    // differs from what it should show. The division and inferStart are expected to come through
    // unchanged.
    nc.lastQuantizeSettings.enabled = false;
    nc.lastQuantizeSettings.startDivision = 8;
    nc.lastQuantizeSettings.inferStart = false;
    nc.lastQuantizeSettings.swing = 0.5f;
    nc.lastQuantizeSettings.humanize = true;
    nc.quantizeRemembered = true;
    roll->showQuantizeDialog();
    ASSERT_NE (roll->editDialogs.quantizeDialog, nullptr);
    // This refers into the dialog itself, so all reads come before the apply call below, which
    // closes the dialog.
    const auto& s = roll->editDialogs.quantizeDialog->settings;
    EXPECT_EQ (s.startDivision, 8);
    EXPECT_FALSE (s.inferStart);
    EXPECT_TRUE (s.enabled);
    EXPECT_EQ (s.swing, 0.0f);
    EXPECT_FALSE (s.humanize);
    // Q applies the open dialog.
    EXPECT_TRUE (roll->commandHooks.applyOpenQuantizeDialog());
    EXPECT_EQ (roll->editDialogs.quantizeDialog, nullptr);
    EXPECT_FALSE (roll->commandHooks.applyOpenQuantizeDialog());
}

// ---- ramp and strum

TEST_F (RollDialogLaunchersTest, QuickRampPlacesTheDefaultRiseInOneStep)
{
    struct Case
    {
        const char* name;
        bool extend, atEnd;
        double start, len;
        // Time t is a fraction of the note's length after the ramp, so extending the note also
        // moves its old points.
        std::vector<std::pair<double, double>> points;  // (t, p)
    };
    // Note 60 at beat 4, two beats, a flat curve; depth 4 (so +-2), time half a beat.
    const std::vector<Case> cases {
        { "inside at start", false, false, 4.0, 2.0, { { 0.0, -2.0 }, { 0.25, 0.0 }, { 1.0, 0.0 } } },
        { "inside at end", false, true, 4.0, 2.0, { { 0.0, 0.0 }, { 0.75, -2.0 }, { 1.0, 0.0 } } },
        { "extend at end", true, true, 4.0, 2.5, { { 0.0, 0.0 }, { 0.8, 0.0 }, { 0.8, 0.0 }, { 0.8, -2.0 }, { 1.0, 0.0 } } },
        { "extend at start", true, false, 3.5, 2.5, { { 0.0, -2.0 }, { 0.2, 0.0 }, { 0.2, 0.0 }, { 1.0, 0.0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restart();
        const int id = add (curve (60, 4.0, 2.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 0.0 } }));
        const int other = add (makeNote (64, 0.0, 1.0));
        roll->selectedNoteIds = { id };
        roll->rampDepth = 4.0;
        roll->rampTime = 0.5;
        roll->rampExtend = c.extend;
        roll->rampAtEnd = c.atEnd;
        // Without a stored shape the quick ramp draws its default rise. Apply in the ramp dialog
        // fills this member, so it is emptied to keep the expected points valid.
        roll->rampShape.clear();
        const int depth = seq.getUndoDepth();
        ASSERT_TRUE (roll->commandHooks.applyQuickRamp);
        roll->commandHooks.applyQuickRamp ({ id });
        const auto n = cached (id);
        EXPECT_DOUBLE_EQ (n.start, c.start);
        EXPECT_DOUBLE_EQ (n.len, c.len);
        // Points at one time may come in any order.
        std::vector<std::pair<double, double>> got;
        for (const auto& p : n.PP)
            got.emplace_back (p.t, p.p);
        // Pairs sort by time and then by value, which lines up the three points at 0.8 whatever
        // order they were stored in.
        std::sort (got.begin(), got.end());
        auto want = c.points;
        std::sort (want.begin(), want.end());
        ASSERT_EQ (got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
        {
            EXPECT_NEAR (got[i].first, want[i].first, 1e-12) << i;
            EXPECT_NEAR (got[i].second, want[i].second, 1e-12) << i;
        }
        EXPECT_TRUE (cached (other).PP.empty()) << "only the selection";
        EXPECT_EQ (seq.getUndoDepth(), depth + 1);
        seq.undo();
        roll->refreshNoteCache();
        // A single undo has to bring back the start as well as the two original points, which
        // shows that moving the note and writing its curve share one entry.
        EXPECT_DOUBLE_EQ (cached (id).start, 4.0);
        EXPECT_EQ (cached (id).PP.size(), 2u);
    }
}

TEST_F (RollDialogLaunchersTest, QuickRampExtendAtStartNearBeatZeroAndItsRandomDepth)
{
    // Starting 0.2 beat in, half a beat of ramp in front: the note starts at 0 and ends later.
    const int id = add (curve (60, 0.2, 1.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 0.0 } }));
    roll->selectedNoteIds = { id };
    roll->rampTime = 0.5;
    roll->rampExtend = true;
    roll->rampAtEnd = false;
    roll->applyQuickRamp();
    EXPECT_DOUBLE_EQ (cached (id).start, 0.0);
    EXPECT_DOUBLE_EQ (cached (id).len, 1.5);
    seq.undo();
    roll->refreshNoteCache();

    // Random depth: the note's id picks the same fraction every time.
    roll->rampExtend = false;
    roll->rampDepth = 4.0;
    roll->rampRandomDepth = true;
    // Depth 4 normally starts the ramp at -2, and the random option scales that by a factor
    // computed from the note's id. The same id gives the same factor, so the second run after an
    // undo must land on the same value.
    const double expected = -2.0 * rampDepthFactor (id, 0);
    for (int run = 0; run < 2; ++run)
    {
        roll->applyQuickRamp();
        EXPECT_NEAR (cached (id).PP.front().p, expected, 1e-12) << run;
        seq.undo();
        roll->refreshNoteCache();
    }
}

TEST_F (RollDialogLaunchersTest, RampDialogOpensOnTheFirstNoteAndKeepsPreviewedNotesOnReopening)
{
    // The note is shorter than a usual ramp, and its first point is 1.5. That lets the test see
    // TIME being limited to 0.125 and the base value being read from the start of the curve.
    const int id = add (curve (60, 2.0, 0.125, { PitchPoint { 0.0, 1.5 }, PitchPoint { 1.0, 0.0 } }));
    roll->selectedNoteIds = { id };
    roll->showRampDialog();
    auto* dialog = roll->editDialogs.rampDialog.get();
    ASSERT_NE (dialog, nullptr);
    EXPECT_DOUBLE_EQ (dialog->noteLength, 0.125);
    EXPECT_DOUBLE_EQ (dialog->baseValue, 1.5);
    EXPECT_DOUBLE_EQ (dialog->ramp.rampTime, 0.125) << "TIME no longer than the note";
    EXPECT_DOUBLE_EQ (dialog->timeSlider.getValue(), 0.125);

    // The whole note is ramp now: from two below the curve's end value to it.
    dialog->depthSlider.setValue (4.0, juce::sendNotificationSync);
    const auto previewed = cached (id).PP;
    ASSERT_FALSE (previewed.empty());
    EXPECT_DOUBLE_EQ (previewed.front().p, -2.0);
    roll->showRampDialog();
    ASSERT_EQ (roll->editDialogs.rampSavedNotes.size(), 1u);
    ASSERT_FALSE (roll->editDialogs.rampSavedNotes[0].points.empty());
    EXPECT_DOUBLE_EQ (roll->editDialogs.rampSavedNotes[0].points.front().p, -2.0) << "the previewed notes are the new snapshot";
    roll->editDialogs.rampDialog->onCancel();
}

TEST_F (RollDialogLaunchersTest, RampApplyStoresTheQuickRampSettings)
{
    const auto ids = chord();
    roll->showRampDialog();
    auto& dialog = *roll->editDialogs.rampDialog;
    dialog.depthSlider.setValue (3.0, juce::sendNotificationSync);
    dialog.timeSlider.setValue (0.5, juce::sendNotificationSync);
    // Taken after the sliders have moved, so the difference counts what Apply itself adds and
    // nothing from the previews.
    const int depth = seq.getUndoDepth();
    dialog.applyButton.onClick();
    EXPECT_EQ (seq.getUndoDepth(), depth + 1) << "one step for the dialog's Apply";
    EXPECT_DOUBLE_EQ (roll->rampDepth, 3.0);
    EXPECT_DOUBLE_EQ (roll->rampTime, 0.5);
    // The stored shape, depth and time are the members the quick ramp reads, so the next quick
    // ramp repeats what was applied here.
    EXPECT_FALSE (roll->rampShape.empty());
    seq.undo();
    roll->refreshNoteCache();
    for (int id : ids)
        EXPECT_TRUE (cached (id).PP.empty());
}

// The same key does two things, depending on hasRememberedSetting (2), which turns true once the
// strum dialog has been applied.
TEST_F (RollDialogLaunchersTest, StrumKeyOpensTheDialogUntilSettingsAreStoredThenStrumsAtOnce)
{
    const auto ids = chord();
    const juce::KeyPress g ('g', juce::ModifierKeys(), 'g');
    EXPECT_FALSE (roll->commandHooks.hasRememberedSetting (2));
    EXPECT_TRUE (roll->keyPressed (g));
    ASSERT_NE (roll->editDialogs.strumDialog, nullptr) << "no settings yet: the dialog";
    auto& dialog = *roll->editDialogs.strumDialog;
    dialog.amountSlider.setValue (0.5, juce::sendNotificationSync);
    dialog.applyButton.onClick();
    EXPECT_TRUE (roll->commandHooks.hasRememberedSetting (2));
    EXPECT_DOUBLE_EQ (roll->strumAmount, 0.5);
    // Takes the dialog's strum back so that the quick strum starts from three notes at beat 1. The
    // remembered settings are not part of the undo and stay in force.
    seq.undo();
    roll->refreshNoteCache();
    drain();

    const int depth = seq.getUndoDepth();
    EXPECT_TRUE (roll->keyPressed (g));
    EXPECT_EQ (roll->editDialogs.strumDialog, nullptr) << "the quick strum opens nothing";
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    // An amount of 0.5 is the delay of the last note, with the others spaced evenly: 0, 0.25 and
    // 0.5 for three notes. The ends stay at 1 + 2 = 3, so the last note is shortened to 1.5 beats.
    EXPECT_DOUBLE_EQ (cached (ids[0]).start, 1.0);
    EXPECT_DOUBLE_EQ (cached (ids[1]).start, 1.25);
    EXPECT_DOUBLE_EQ (cached (ids[2]).start, 1.5);
    EXPECT_DOUBLE_EQ (cached (ids[2]).getEnd(), 3.0) << "Maintain keeps the ends";
}

// The random quick strum draws a new seed each time; the delays are the Mersenne Twister's
// from that seed, two 32-bit words a note.
TEST_F (RollDialogLaunchersTest, RandomQuickStrumDelaysComeFromItsNewSeed)
{
    // Starts 0.01 apart: the median gap makes one chord of the three.
    const std::vector<double> starts { 0.0, 0.01, 0.02 };
    std::vector<int> ids;
    for (size_t i = 0; i < starts.size(); ++i)
        ids.push_back (add (makeNote (60 + 4 * static_cast<int> (i), starts[i], 2.0)));
    roll->selectedNoteIds = { ids.begin(), ids.end() };
    roll->strumDirection = 2;
    roll->strumAmount = 0.5;
    // With this off the lengths are kept, so a delayed note also ends later, unlike the strum that
    // keeps the ends.
    roll->strumKeep = false;
    std::set<int> seeds;
    for (int run = 0; run < 2; ++run)
    {
        roll->quickStrum();
        seeds.insert (roll->strumSeed);
        // The strum stores the seed it drew, and the standard fixes the sequence mt19937 produces
        // from a seed, so the test can replay the same delays. One generator serves the whole run,
        // with the notes taken in the order of their starts.
        std::mt19937 rng (static_cast<std::uint32_t> (roll->strumSeed));
        for (size_t i = 0; i < ids.size(); ++i)
        {
            // The order of the two draws matters: the first word supplies the low bits and the
            // second the high bits.
            const std::uint32_t w1 = rng(), w2 = rng();
            // Joins 32 bits of w2 and the top 21 bits of w1 into a 53-bit number and divides by
            // 2^53, which gives a fraction from 0 up to but not including 1. With w1 = 0 and w2 =
            // 2^31 it is 0.5, a delay of 0.25 beat at amount 0.5.
            const double u = (static_cast<double> (w2) * 2097152.0 + static_cast<double> (w1 >> 11)) / 9007199254740992.0;
            EXPECT_NEAR (cached (ids[i]).start, starts[i] + u * 0.5, 1e-12) << i;
            EXPECT_DOUBLE_EQ (cached (ids[i]).len, 2.0) << "Extend keeps the lengths";
        }
        seq.undo();
        roll->refreshNoteCache();
    }
    EXPECT_EQ (seeds.size(), 2u) << "each quick strum reseeds";
}

// ---- chop

TEST_F (RollDialogLaunchersTest, ChopOpensOnTheChosenRange)
{
    struct Case
    {
        const char* name;
        std::set<int> segments, points;
        // from and to are the point indices passed to the opener, with -1 for none. rs and re are
        // the expected range as fractions of the note, and ra0 and ra1 the curve points it is tied
        // to, or -1 when it falls back to the whole note.
        int from, to;
        double rs, re;
        int ra0, ra1;
        bool notice;
    };
    // The curve has points at 0, 0.25, 0.5 and 1, and segment i runs from point i to point i + 1.
    // Segments 1 and 2 thus span points 1 to 3, or 0.25 to 1. Segments 0 and 2 do not touch, so
    // the first run is used and the banner says so. Given points win over a selected segment,
    // while a single selected point or an index past the curve yields the whole note.
    const std::vector<Case> cases {
        { "segments 1 and 2", { 1, 2 }, {}, -1, -1, 0.25, 1.0, 1, 3, false },
        { "two segment runs", { 0, 2 }, {}, -1, -1, 0.0, 0.25, 0, 1, true },
        { "selected points", {}, { 3, 1 }, -1, -1, 0.25, 1.0, 1, 3, false },
        { "one selected point", {}, { 2 }, -1, -1, 0.0, 1.0, -1, -1, false },
        { "given points", { 1 }, {}, 0, 2, 0.0, 0.5, 0, 2, false },
        { "given past the curve", {}, {}, 0, 9, 0.0, 1.0, -1, -1, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restart();
        // restart() does not touch the banner, and the one raised by the two-run case would
        // otherwise still be showing in the next pass.
        roll->canvas.bannerVisible = false;
        const int id = add (curve (60, 0.0, 4.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.25, 1.0 }, PitchPoint { 0.5, 0.0 },
                                                   PitchPoint { 1.0, 0.0 } }));
        roll->selectedNoteIds = { id };
        for (int s : c.segments)
            roll->selectedSegments.insert ({ id, s });
        for (int p : c.points)
            roll->selectedPoints.insert ({ id, p });
        const int depth = seq.getUndoDepth();
        roll->openChopForSegment (c.from, c.to);
        auto& d = roll->editDialogs;
        ASSERT_NE (d.chopDialog, nullptr);
        // The preview changes the note as soon as the dialog opens, so the state before it has to
        // be on the undo list already. Cancel removes that entry at once, even though the dialog
        // itself goes away on a later message.
        EXPECT_EQ (seq.getUndoDepth(), depth + 1) << "the undo entry is taken on opening";
        EXPECT_DOUBLE_EQ (d.chopRangeStart, c.rs);
        EXPECT_DOUBLE_EQ (d.chopRangeEnd, c.re);
        EXPECT_EQ (d.chopAnchorFirst, c.ra0);
        EXPECT_EQ (d.chopAnchorLast, c.ra1);
        EXPECT_EQ (roll->canvas.bannerVisible, c.notice);
        if (c.notice)
        {
            EXPECT_EQ (roll->canvas.bannerTitle, "Chop applies to the first selected segment");
            EXPECT_EQ (roll->canvas.bannerText, "Select a single segment range for full control");
        }
        const auto n = cached (id);
        EXPECT_TRUE (n.chop) << "the chop is previewed at once";
        EXPECT_DOUBLE_EQ (n.chopSettings.rs, c.rs);
        EXPECT_DOUBLE_EQ (n.chopSettings.re, c.re);
        d.chopDialog->onCancel();
        EXPECT_EQ (seq.getUndoDepth(), depth) << "Cancel drops the opening's entry";
        drain();
        EXPECT_EQ (d.chopDialog, nullptr);
    }
}

TEST_F (RollDialogLaunchersTest, ChopLoadsANotesStoredChopIntoTheDialog)
{
    auto n = curve (60, 0.0, 4.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 1.0 }, PitchPoint { 1.0, 0.0 } });
    n.chop = true;
    n.chopSettings.slices = 7;
    n.chopSettings.gap = 0.3;
    n.chopSettings.curve = false;
    n.chopSettings.CSP = { cc (0.0, 0.2), cc (1.0, 0.9) };
    // The stored range matches points 1 and 2 of the curve, at 0.5 and 1. No points are passed and
    // no segment or point is selected, so nothing overrides it when the dialog opens.
    n.chopSettings.rs = 0.5;
    n.chopSettings.re = 1.0;
    n.chopSettings.ra0 = 1;
    n.chopSettings.ra1 = 2;
    const int id = add (n);
    roll->selectedNoteIds = { id };
    roll->openChopForSegment (-1, -1);
    auto& d = roll->editDialogs;
    ASSERT_NE (d.chopDialog, nullptr);
    const auto settings = d.chopDialog->getChopSettings();
    EXPECT_EQ (settings.slices, 7);
    EXPECT_NEAR (settings.gap, 0.3, 1e-9);
    EXPECT_FALSE (settings.followCurve);
    ASSERT_EQ (settings.speedCurve.size(), 2u);
    EXPECT_NEAR (settings.speedCurve[1].v, 0.9, 1e-9);
    EXPECT_DOUBLE_EQ (d.chopRangeStart, 0.5) << "the stored range";
    EXPECT_DOUBLE_EQ (d.chopRangeEnd, 1.0);
    EXPECT_EQ (d.chopAnchorFirst, 1);
    EXPECT_EQ (d.chopAnchorLast, 2);
    EXPECT_DOUBLE_EQ (d.chopDialog->noteLengthBeats, 4.0);
    d.chopDialog->onCancel();
}

TEST_F (RollDialogLaunchersTest, SaveAsChopRhythmAsksWithItsTexts)
{
    const int a = add (makeNote (60, 5.5, 0.25)), b = add (makeNote (62, 6.0, 0.5));
    roll->selectedNoteIds = { a, b };
    std::vector<RollTextPrompt> asked;
    // Records each prompt instead of showing it. The answer callback is never called, so the test
    // covers the question and saves no rhythm.
    roll->promptPresenter = [&asked] (const RollTextPrompt& p, std::function<void (int, const juce::String&)>) { asked.push_back (p); };
    roll->showSaveChopRhythmDialog (a);
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].title, "Save as Chop Rhythm");
    EXPECT_EQ (asked[0].message,
               "Saves the selected notes' timing as a rhythm in the Chop dialog's Rhythm list. The loop length rounds up to the next bar.");
    EXPECT_EQ (asked[0].fieldName, "name");
    EXPECT_EQ (asked[0].fieldLabel, "Name:");
    EXPECT_EQ (asked[0].fieldText, "My Rhythm");
    EXPECT_EQ (asked[0].acceptText, "Save");

    // Notes without length ask nothing.
    restart();
    const int empty = add (makeNote (60, 1.0, 0.0));
    roll->selectedNoteIds = { empty };
    roll->showSaveChopRhythmDialog (empty);
    // The presenter is still in place after restart(), so a second prompt would have raised the
    // count to 2.
    EXPECT_EQ (asked.size(), 1u);
}

} // namespace tq::test
