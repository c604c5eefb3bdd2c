// Tool dialogs opened from the keyboard on a selection of plain notes act on every selected
// note: the LFO generator (Ctrl+A, Ctrl+L, Apply) and Detuned Unison (Ctrl+A, U, Apply, or
// Cancel to put every note back).

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/input/keys/RollKeyTestKeys.h"

#include "tools/dialogs/LFODialog.h"
#include "tools/dialogs/UnisonDialog.h"

#include <map>

namespace tq::test
{
namespace
{

// Opens tool dialogs through key presses, works their controls directly and checks the effect on
// every selected note. A test adds plain notes, selects them with Ctrl+A, opens the dialog by its
// shortcut and calls the handlers of its buttons. Draining the message queue afterwards lets
// deferred work, such as the closing of a dialog, finish before the results are read. The notes
// are compared through the roll's cache, which has to be refreshed after a direct change to the
// sequence.
void drain() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

class RollSelectionDialogsTest : public RollKeyTest
{
protected:
    void SetUp() override
    {
        RollKeyTest::SetUp();
        auto& s = AppSettings::getInstance();
        // Saved before it is overwritten, so the dialogs open at a known scale of 100 and TearDown
        // can restore the user's value.
        savedScale = s.uiScale;
        s.uiScale = 100;
    }

    void TearDown() override
    {
        // Messages still queued are handled while the fixture and the test's scale are in place.
        drain();
        AppSettings::getInstance().uiScale = savedScale;
        RollKeyTest::TearDown();
    }

    // Plain notes (no pitch points), a beat apart on a rising line.
    std::vector<int> plainNotes (int count)
    {
        std::vector<int> ids;
        // Each note gets its own pitch, 48 + i. The unison test relies on that when it counts
        // voices per pitch.
        for (int i = 0; i < count; ++i)
            ids.push_back (add (makeNote (48 + i, static_cast<double> (i), 0.75)));
        return ids;
    }

    int savedScale = 100;
};

TEST_F (RollSelectionDialogsTest, LfoGeneratorAppliesToEverySelectedPlainNote)
{
    const auto ids = plainNotes (20);
    ASSERT_TRUE (press ('a', kCtrlKey));
    ASSERT_EQ (roll->selectedNoteIds.size(), ids.size());
    ASSERT_TRUE (press ('l', kCtrlKey));
    auto* dialog = roll->editDialogs.lfoDialog.get();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->noteCount, 20) << "the title counts the selection";

    dialog->applyButton.onClick();
    drain();
    for (const int id : ids)
    {
        const auto n = cached (id);
        // The size is asserted before LFO[0] is read. The region must span the whole note, from 0
        // to 1 in note-relative time.
        ASSERT_EQ (n.LFO.size(), 1u) << "note " << n.nn;
        EXPECT_DOUBLE_EQ (n.LFO[0].t0, 0.0) << "note " << n.nn;
        EXPECT_DOUBLE_EQ (n.LFO[0].t1, 1.0) << "note " << n.nn;
        EXPECT_FALSE (n.LFO[0].GP.empty()) << "note " << n.nn;
        EXPECT_GE (n.PP.size(), 2u) << "note " << n.nn << " is a line, not a dot";
    }
}

TEST_F (RollSelectionDialogsTest, DetunedUnisonPreviewsAppliesAndCancelsOnEverySelectedNote)
{
    // Both endings run from the same start: the sequence is emptied and filled again with 19
    // notes.
    for (const bool apply : { true, false })
    {
        SCOPED_TRACE (apply ? "apply" : "cancel");
        seq.clear();
        roll->refreshNoteCache();
        const auto ids = plainNotes (19);
        ASSERT_TRUE (press ('a', kCtrlKey));
        ASSERT_TRUE (press ('u'));
        auto* dialog = roll->editDialogs.unisonDialog.get();
        ASSERT_NE (dialog, nullptr);
        // Synchronous notification runs the slider's listeners before setValue returns, so both
        // values are in effect when the preview is updated.
        dialog->voicesSlider.setValue (3.0, juce::sendNotificationSync);
        dialog->detuneSlider.setValue (0.5, juce::sendNotificationSync);
        dialog->updatePreview();

        // Each source pitch sounds as three voices while the dialog is open.
        const auto voicesPerPitch = [&]
        {
            roll->refreshNoteCache();
            std::map<int, int> count;
            // Counting by nn works only while the detuned voices keep the nn of their source note.
            for (const auto& n : roll->noteCache)
                ++count[n.nn];
            return count;
        };
        auto shown = voicesPerPitch();
        ASSERT_EQ (shown.size(), ids.size());
        for (const auto& [pitch, count] : shown)
            EXPECT_EQ (count, 3) << "preview of pitch " << pitch;

        if (apply)
            dialog->applyButton.onClick();
        else
            dialog->cancelButton.onClick();
        drain();
        // The dialog is gone at this point, so the local pointer must not be used any more.
        EXPECT_EQ (roll->editDialogs.unisonDialog, nullptr);
        shown = voicesPerPitch();
        ASSERT_EQ (shown.size(), ids.size());
        for (const auto& [pitch, count] : shown)
            EXPECT_EQ (count, apply ? 3 : 1) << "pitch " << pitch;
        if (apply)
        {
            EXPECT_EQ (roll->selectedNoteIds.size(), 3 * ids.size()) << "the voices become the selection";
            // Apply leaves 3 * 19 = 57 notes, and a single undo has to bring back 19.
            seq.undo();
            roll->refreshNoteCache();
            EXPECT_EQ (roll->noteCache.size(), ids.size()) << "one undo step puts the notes back";
        }
        else
        {
            EXPECT_EQ (roll->selectedNoteIds.size(), ids.size()) << "the notes are selected again";
        }
    }
}

} // namespace
} // namespace tq::test
