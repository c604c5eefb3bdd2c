// The Tune commands with a fake dialog: notes and points retuned once each, the grid hint,
// Cancel, and the Tune key, which finds its tuning again by name and file.

#include "pianoroll/core/RollFixture.h"

#include "support/PointBuilders.h"
#include "tuning/Retuning.h"

namespace tq::test
{
namespace
{

struct FakeTuneDialog : RollTuneDialog
{
    void setNotes (const std::vector<NoteData>& n) override { notes = n; }
    Tuning getChosenTuning() const override { return tuning; }
    int getChosenTuningIndex() const override { return index; }
    int getRoot() const override { return root; }
    bool isAutoRoot() const override { return autoRoot; }
    double getReferenceHz() const override { return referenceHz; }

    std::vector<NoteData> notes;
    Tuning tuning;
    int index = 0, root = 0;
    bool autoRoot = true;
    double referenceHz = 440.0;
};

Tuning justTuning (const juce::String& name)
{
    return Tuning::fromDegreeCents (name, "Test", { 0, 112, 204, 316, 386, 498, 590, 702, 814, 884, 1018, 1088 }, {});
}

class RollTuneTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        library = { Tuning(), justTuning ("Just") };
        RollNoteDialogHooks h;
        h.makeTuneDialog = [this]
        {
            auto d = std::make_unique<FakeTuneDialog>();
            dialog = d.get();
            ++opened;
            return d;
        };
        h.tuningList = [this] { return library; };
        roll->setNoteDialogs (std::move (h));
    }

    // Applies the open dialog with the tuning at `index` of the library.
    void apply (int index, int root, bool autoRoot)
    {
        ASSERT_NE (dialog, nullptr);
        dialog->tuning = library[static_cast<size_t> (index)];
        dialog->index = index;
        dialog->root = root;
        dialog->autoRoot = autoRoot;
        dialog->onApply();
        dialog = nullptr;
    }

    std::vector<Tuning> library;
    FakeTuneDialog* dialog = nullptr;
    int opened = 0;
};

TEST_F (RollTuneTest, NotesAreRetunedAsNotesAndOtherPointsOnce)
{
    const auto pointCurve = tq::testing::pitchCurve ({ { 0.0, 0.0 }, { 0.5, 4.1 }, { 1.0, 0.0 } });
    const int whole = add (curve (60, 0.0, 2.0, pointCurve));
    const int other = add (curve (62, 0.0, 2.0, pointCurve));
    roll->selectedNoteIds = { whole };
    roll->selectedPoints = { { whole, 1 }, { other, 1 } };
    roll->showTuneDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->notes.size(), 2u);
    EXPECT_EQ (dialog->getParentComponent(), roll.get());
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (1046 - 460 - 20, 60, 460, 480));

    // What the note retune alone writes into the whole note.
    NoteSequence reference;
    auto copy = cached (whole);
    const int refId = reference.addNoteCopy (copy);
    applyTuningToNotes (reference, { refId }, library[1], true, 2, 440.0);

    const int depth = seq.getUndoDepth();
    apply (1, 2, false);
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    ASSERT_EQ (cached (whole).PP.size(), reference.getNotes().front().PP.size());
    for (size_t i = 0; i < cached (whole).PP.size(); ++i)
        EXPECT_NEAR (cached (whole).PP[i].p, reference.getNotes().front().PP[i].p, 1e-9);
    // The other note's point lands on its tuned nearest semitone (66 from the root D); the rest stay.
    const double c = library[1].centsOffsetForNote (66, 2, 440.0);
    EXPECT_NEAR (cached (other).PP[1].p, 4.0 + c / 100.0, 1e-9);
    EXPECT_DOUBLE_EQ (cached (other).PP[0].p, 0.0);
    EXPECT_EQ (roll->noteDialogs.tuneDialog, nullptr);
    EXPECT_TRUE (roll->noteDialogs.lastTuning.valid);
    EXPECT_EQ (roll->noteDialogs.lastTuning.name, "Just");
}

TEST_F (RollTuneTest, AnEdoGridHintsForTuneButTunePointsStillOpens)
{
    const int a = add (curve (60, 0.0, 1.0, tq::testing::pitchCurve ({ { 0.0, 0.3 }, { 1.0, 0.0 } })));
    roll->edoDivisions = 19;
    roll->selectedNoteIds = { a };
    roll->selectedPoints = { { a, 0 } };
    roll->showTuneDialog();
    EXPECT_EQ (opened, 0);
    EXPECT_EQ (roll->hintText, "Tune works on the 12-note grid. On an EDO grid, use Tuning Snap with a scale of the grid's size");

    roll->showTunePointsDialog();
    ASSERT_EQ (opened, 1);
    ASSERT_EQ (dialog->notes.size(), 1u);
    EXPECT_EQ (dialog->notes[0].nn, 60);  // the point's pitch to the nearest semitone
    EXPECT_EQ (dialog->notes[0].id, a);
    EXPECT_DOUBLE_EQ (dialog->notes[0].len, 0.0);
    apply (1, 0, true);  // Tune Points takes the dialog's root even with Auto on
    EXPECT_NEAR (cached (a).PP[0].p, library[1].centsOffsetForNote (60, 0, 440.0) / 100.0, 1e-9);
}

TEST_F (RollTuneTest, CancelChangesNothing)
{
    const int a = add (makeNote (64, 0.0, 1.0));
    roll->selectedNoteIds = { a };
    roll->showTuneDialog();
    const int depth = seq.getUndoDepth();
    dialog->onCancel();
    EXPECT_EQ (roll->noteDialogs.tuneDialog, nullptr);
    EXPECT_EQ (seq.getUndoDepth(), depth);
    EXPECT_TRUE (cached (a).PP.empty());
    EXPECT_FALSE (roll->noteDialogs.lastTuning.valid);
}

TEST_F (RollTuneTest, TheTuneKeyRepeatsTheTuningByIdentity)
{
    const int a = add (makeNote (64, 0.0, 1.0));
    roll->selectedNoteIds = { a };
    const int depth = seq.getUndoDepth();
    roll->applyLastTuningToSelection();  // nothing applied yet
    EXPECT_EQ (seq.getUndoDepth(), depth);

    auto user = justTuning ("Mine");
    user.isBuiltIn = false;
    user.userFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Mine.tqtune");
    library.push_back (user);
    roll->showTuneDialog();
    apply (2, 0, false);
    seq.undo();  // back to the plain note; the tuning stays remembered
    roll->refreshNoteCache();

    // Another user tuning now stands at the old index: the key still finds "Mine".
    library.insert (library.begin() + 2, justTuning ("Other"));
    const int before = seq.getUndoDepth();
    roll->applyLastTuningToSelection();
    EXPECT_EQ (seq.getUndoDepth(), before + 1);
    ASSERT_FALSE (cached (a).PP.empty());
    EXPECT_NEAR (cached (a).PP[0].p, user.centsOffsetForNote (64, 0, 440.0) / 100.0, 1e-9);

    // Its file removed: a hint, nothing retuned.
    library.erase (library.begin() + 3);
    seq.undo();
    roll->refreshNoteCache();
    const int undoBefore = seq.getUndoDepth();
    roll->applyLastTuningToSelection();
    EXPECT_EQ (seq.getUndoDepth(), undoBefore);
    EXPECT_TRUE (cached (a).PP.empty());
    EXPECT_TRUE (roll->hintText.contains ("\"Mine\" is no longer in the tuning list"));
}

TEST_F (RollTuneTest, LowestPitchClassCountsThePointsNoteOverItsWholeSpan)
{
    const NoteList notes { [] { auto n = makeNote (50, 0.0, 1.0); n.id = 1; return n; }(),
                           [] { auto n = makeNote (64, 1.0, 1.0); n.id = 2; return n; }() };
    // At beat 1, the end of note 1: it counts (its own point) and ends the search low.
    EXPECT_EQ (lowestPitchClassAtBeat (notes, 1.0, notes[0]), 50 % 12);
    // The same beat as the start of note 2: note 1 no longer sounds there.
    EXPECT_EQ (lowestPitchClassAtBeat (notes, 1.0, notes[1]), 64 % 12);
}

TEST_F (RollTuneTest, WithoutADialogFactoryTheCommandsAreNotOffered)
{
    roll->setNoteDialogs ({});
    EXPECT_FALSE (roll->commandHooks.showTuneDialog);
    EXPECT_FALSE (roll->commandHooks.showTunePointsDialog);
    // Join brings its own panel.
    EXPECT_TRUE (roll->commandHooks.showJoinSettingsDialog);
    EXPECT_TRUE (roll->keyCommands.hooks.applyLastTuningToSelection);
}

} // namespace
} // namespace tq::test
