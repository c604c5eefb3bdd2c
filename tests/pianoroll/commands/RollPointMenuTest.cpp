// The pitch-point menu as the release chain opens it: item texts, ids and enabled states for
// the selections that change them, the Add LFO range, and results reaching the commands.

#include "pianoroll/core/RollFixture.h"
#include "RollMenuCapture.h"

#include "support/PointBuilders.h"

namespace tq::test
{
namespace
{

// Opens the point menu on a roll whose menus are captured instead of shown, then compares the
// captured items or answers with an item id to run the command. Note a has five points, so its
// indices 1 to 3 are middle points, while note b has just its two end points. A test sets the
// selection, tool, box flag and hooks first, because the menu is built from them when it opens.
// Ids are handed out in display order, so an answer is valid only for the exact set of items
// shown.
class RollPointMenuTest : public RollTest, public RollMenuCapture
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        captureMenusOf (*roll);
        a = add (curve (60, 0.0, 2.0, tq::testing::pitchCurve ({ { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.5, 2.0 }, { 0.75, 1.0 }, { 1.0, 0.0 } })));
        b = add (curve (64, 4.0, 2.0, tq::testing::pitchCurve ({ { 0.0, 0.0 }, { 1.0, 0.0 } })));
    }

    // "text#id" per item, "-" for a separator, "(off)" after a disabled item.
    std::vector<std::string> shownItems()
    {
        // Reads the most recently opened menu, so one must have been captured before the call.
        std::vector<std::string> out;
        for (const auto& item : menus.back())
            out.push_back (item.isSeparator() ? "-"
                                              : (item.text + "#" + juce::String (item.id) + (item.enabled ? "" : " (off)")).toStdString());
        return out;
    }

    int a = -1, b = -1;
};

// The click is on point 1 of note a in each case; the selection, box flag and tool decide whether
// the delete item covers that point or the group.
TEST_F (RollPointMenuTest, ItemsFollowTheSelection)
{
    roll->commandHooks.openLfoGenerator = nullptr;  // without an opener "Add LFO..." is off
    struct Case
    {
        const char* name;
        // Pairs of note and point index, where note 0 stands for a and any other number for b.
        std::set<std::pair<int, int>> selection;
        bool box;
        int tool;
        std::vector<std::string> items;
    };
    // With the pencil and no box, a selected point is deleted alone and the group gets its own
    // item, which moves Set Pitch from id 2 to 3. A box or the Point tool merges both into one
    // item. In these cases Add LFO appears when at least two points of the clicked note are
    // selected, even if the clicked one is not among them.
    const std::vector<Case> cases = {
        { "the clicked point alone", {}, false, kToolPencil,
          { "Delete Point#1", "-", "Set Pitch...#2", "Copy Pitch#3", "Paste Pitch#4 (off)", "Tune Points...#5", "Smooth#6" } },
        { "one of two on two notes, no box", { { 0, 1 }, { 1, 0 } }, false, kToolPencil,
          { "Delete Point#1", "Delete the 2 selected points#2", "-", "Set Pitch...#3", "Copy Pitch#4", "Paste Pitch#5 (off)",
            "Tune Points...#6", "Smooth#7" } },
        { "two on one note, box", { { 0, 1 }, { 0, 3 } }, true, kToolPencil,
          { "Delete 2 Points#1", "-", "Set Pitch...#2", "Copy Pitch#3", "Paste Pitch#4 (off)", "Tune Points...#5",
            "Smooth#6", "Add LFO...#7 (off)" } },
        { "three on one note, Point tool", { { 0, 1 }, { 0, 2 }, { 0, 3 } }, false, kToolPoint,
          { "Delete 3 Points#1", "-", "Set Pitch...#2", "Copy Pitch#3", "Paste Pitch#4 (off)", "Tune Points...#5",
            "Smooth#6", "Add LFO...#7 (off)" } },
        { "an unselected point while others are", { { 0, 2 }, { 0, 3 } }, true, kToolPoint,
          { "Delete Point#1", "-", "Set Pitch...#2", "Copy Pitch#3", "Paste Pitch#4 (off)", "Tune Points...#5", "Smooth#6",
            "Add LFO...#7 (off)" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        roll->selectedPoints.clear();
        for (const auto& [note, index] : c.selection)
            roll->selectedPoints.insert ({ note == 0 ? a : b, index });
        roll->pointBoxRequested = c.box;
        roll->setTool (c.tool);
        // Goes through the timer's hook, not the method itself, so the wiring between the two is
        // covered too.
        roll->timerHooks.showPointContextMenu (a, 1, 100.6f, 200.2f);
        EXPECT_EQ (shownItems(), c.items);
    }
}

TEST_F (RollPointMenuTest, HandlesClipboardAndHooksEnableTheirItems)
{
    // A copy of the note, so the handle reaches the roll only after the replace and the cache
    // refresh. One handle on the clicked point is enough to turn Smooth into Remove Smoothing.
    auto smoothed = cached (a);
    smoothed.PP[1].hox = 0.1;
    seq.replaceNote (a, smoothed);
    roll->refreshNoteCache();
    // A stored pitch enables Paste Pitch, and the opener below enables Add LFO.
    roll->pointActions.pitchClipboard = 62.0;
    roll->commandHooks.openLfoGenerator = [] (int, int, int) {};
    RollNoteDialogHooks h;
    h.makeTuneDialog = [] { return std::unique_ptr<RollTuneDialog>(); };
    roll->setNoteDialogs (std::move (h));
    roll->selectedPoints = { { a, 1 }, { a, 2 } };
    roll->pointBoxRequested = true;
    roll->showPointContextMenu (a, 1, 10.0f, 10.0f);
    EXPECT_EQ (shownItems(), (std::vector<std::string> { "Delete 2 Points#1", "-", "Set Pitch...#2", "Copy Pitch#3", "Paste Pitch#4",
                                                         "Tune Points...#5", "Remove Smoothing#6", "Add LFO...#7" }));
}

// Segment s runs from point s to point s + 1, so segments 2 and 3 give points 2 to 4. Selected
// segments take precedence over selected points, and a gap ends the run: 0, 2, 3 gives 0 to 1.
TEST_F (RollPointMenuTest, AddLfoCoversTheFirstRunOfSelectedSegments)
{
    std::vector<int> opened;
    roll->commandHooks.openLfoGenerator = [&] (int id, int first, int last) { opened = { id, first, last }; };
    // A leftover range from earlier use, which opening the generator has to clear.
    roll->lfoGen.segmentRanges = { { 0, 1 } };
    struct Case
    {
        const char* name;
        std::set<std::pair<int, int>> segments;
        std::vector<int> range;
    };
    for (const auto& c : { Case { "points only", {}, { 1, 4 } }, Case { "a run of segments", { { 0, 2 }, { 0, 3 } }, { 2, 4 } },
                           Case { "the first of two runs", { { 0, 0 }, { 0, 2 }, { 0, 3 } }, { 0, 1 } } })
    {
        SCOPED_TRACE (c.name);
        roll->selectedPoints = { { a, 1 }, { a, 4 } };
        roll->selectedSegments.clear();
        for (const auto& s : c.segments)
            roll->selectedSegments.insert ({ a, s.second });
        roll->pointBoxRequested = true;
        roll->showPointContextMenu (a, 1, 10.0f, 10.0f);
        // Id 7 is Add LFO here because two points are selected on the note and the box flag merges
        // the delete items into one.
        answerMenu (7);
        EXPECT_EQ (opened, (std::vector<int> { a, c.range[0], c.range[1] }));
        EXPECT_TRUE (roll->lfoGen.segmentRanges.empty());
    }
}

TEST_F (RollPointMenuTest, SetPitchOpensTheModalOnTheWholeSelection)
{
    roll->selectedPoints = { { a, 2 }, { b, 0 } };
    roll->showPointContextMenu (a, 1, 10.0f, 10.0f);  // not selected: only one delete item
    answerMenu (2);
    ASSERT_TRUE (roll->setPitchOpen);
    // The clicked point is not part of the selection, and the modal still takes the selected
    // points of both notes rather than the clicked one.
    EXPECT_EQ (roll->setPitch.points, (std::set<std::pair<int, int>> { { a, 2 }, { b, 0 } }));
    EXPECT_TRUE (roll->setPitch.notes.empty());
    // Note 60 plus the point's value of 2 semitones is 62, shown as D5; note 60 is therefore C5 in
    // this naming.
    EXPECT_EQ (roll->setPitch.noteEditor->getText(), "D5");  // the first selected point's pitch
    roll->closeSetPitchModal();

    // A dismissed menu does nothing.
    roll->showPointContextMenu (a, 1, 10.0f, 10.0f);
    // JUCE reports 0 when a menu is closed without a choice. The modal was closed above, so an
    // open one here could come only from this answer.
    answerMenu (0);
    EXPECT_FALSE (roll->setPitchOpen);
}

} // namespace
} // namespace tq::test
