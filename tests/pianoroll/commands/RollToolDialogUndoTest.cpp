// Undo and redo with a tool dialog open: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y on the roll and on the
// dialog leave the notes under its preview, the dialog and both undo lists as they were; Cancel
// then leaves the notes as before the dialog opened, and no redo brings the preview back.

#include "pianoroll/commands/RollToolDialogFixture.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/states/RollStatesPanel.h"

#include <string>

namespace tq::test
{
namespace
{

void drain() { drainMessages(); }

// A key pressed on a component goes up its parents until one takes it, as the framework does.
bool pressOn (juce::Component& target, const juce::KeyPress& key)
{
    for (auto* c = &target; c != nullptr; c = c->getParentComponent())
        if (c->keyPressed (key))
            return true;
    return false;
}

constexpr int kE6 = 88, kD6 = 86, kF6 = 89;

} // namespace

class RollToolDialogUndoTest : public RollToolDialogTest
{
protected:
    // E6, D6 and F6 placed one after the other (an undo step each), off the grid and bent; E6 and
    // D6 sound together.
    void placeThreeNotes()
    {
        seq.clear();
        seq.clearHistory();
        roll->selectedNoteIds.clear();
        roll->selectedPoints.clear();
        roll->selectedSegments.clear();
        roll->focusedNoteId = -1;
        const auto place = [this] (int nn, double start)
        {
            PitchPointList bend (9);  // a rise with small wiggles, which Simplify takes out
            for (int i = 0; i < 9; ++i)
            {
                bend[static_cast<size_t> (i)].t = i / 8.0;
                bend[static_cast<size_t> (i)].p = 0.5 * i / 8.0 + (i % 2 == 1 ? 0.02 : 0.0);
            }
            seq.pushUndo();
            add (curve (nn, start, 0.9, bend));
        };
        place (kE6, 1.07);
        place (kD6, 1.09);
        place (kF6, 2.55);
        roll->refreshNoteCache();
    }

    // What a preview or an undo may change of each note.
    std::vector<std::string> notesNow() const
    {
        std::vector<std::string> out;
        for (const auto& n : seq.getNotes())
        {
            std::string text = std::to_string (n.nn) + "@" + std::to_string (n.start) + "+" + std::to_string (n.len)
                               + (n.chop ? " chopped" : "") + " lfo " + std::to_string (n.LFO.size());
            for (const auto& p : n.PP)
                text += " " + std::to_string (p.t) + "/" + std::to_string (p.p);
            out.push_back (text);
        }
        std::sort (out.begin(), out.end());
        return out;
    }
};

TEST_F (RollToolDialogUndoTest, UndoAndRedoWaitWhileEachToolDialogPreviews)
{
    const auto dialogs = previewToolDialogs();
    const std::vector<std::pair<const char*, juce::KeyPress>> undoKeys {
        { "Ctrl+Z", charKey ('z', kCtrlKey) },
        { "Ctrl+Shift+Z", charKey ('Z', kCtrlKey | kShiftKey) },
        { "Ctrl+Y", charKey ('y', kCtrlKey) },
    };
    for (const auto& d : dialogs)
    {
        SCOPED_TRACE (d.name);
        placeThreeNotes();
        EXPECT_TRUE (roll->keyPressed (charKey ('a', kCtrlKey)));
        const auto before = notesNow();
        const int depth = seq.getUndoDepth();

        ASSERT_NO_FATAL_FAILURE (openWithChange (d));
        drain();
        const auto preview = notesNow();
        if (d.previewInNotes)
        {
            EXPECT_NE (preview, before) << "the preview changes the notes";
        }
        const int depthOpen = seq.getUndoDepth();
        auto* const dialog = d.dialog (*roll);
        EXPECT_EQ (openToolPreviewName (*roll).isEmpty(), false);

        for (const bool onDialog : { false, true })
            for (const auto& [keyName, key] : undoKeys)
            {
                SCOPED_TRACE (std::string (keyName) + (onDialog ? " on the dialog" : " on the roll"));
                EXPECT_TRUE (onDialog ? pressOn (*dialog, key) : roll->keyPressed (key));
                drain();
                EXPECT_EQ (notesNow(), preview);
                EXPECT_EQ (d.dialog (*roll), dialog);
                EXPECT_TRUE (shown (d));
                EXPECT_EQ (seq.getUndoDepth(), depthOpen);
                EXPECT_FALSE (seq.canRedo());
            }
        EXPECT_TRUE (roll->hintText.contains ("first, then"));

        // Cancel leaves the notes as they were; no redo brings the preview back.
        d.cancel (*roll);
        drain();
        EXPECT_FALSE (shown (d));
        EXPECT_EQ (notesNow(), before);
        EXPECT_EQ (seq.getUndoDepth(), depth);
        EXPECT_FALSE (seq.canRedo());
        EXPECT_TRUE (roll->keyPressed (charKey ('y', kCtrlKey)));
        EXPECT_EQ (notesNow(), before);

        // Undo and redo work again: F6 goes and comes back as it was placed.
        EXPECT_TRUE (roll->keyPressed (charKey ('z', kCtrlKey)));
        const auto undone = notesNow();
        EXPECT_EQ (undone.size(), 2u);
        const auto left = seq.getNotes();
        EXPECT_TRUE (std::none_of (left.begin(), left.end(), [] (const NoteData& n) { return n.nn == kF6; }));
        EXPECT_TRUE (roll->keyPressed (charKey ('y', kCtrlKey)));
        EXPECT_EQ (notesNow(), before);
    }
}

} // namespace tq::test

namespace tq::test
{

// An edit made while a dialog previews (a note placed with the pencil, the selection duplicated
// by Ctrl+B), then Cancel: undoing the edit leaves the notes as before the dialog opened (its
// undo step holds no preview), and redo puts the edit back without the preview.
TEST_F (RollToolDialogUndoTest, EditsUnderAPreviewUndoWithoutThePreview)
{
    constexpr int kB5 = 83;
    roll->scrollRows = 30.0f;  // notes 72 .. 97 in view
    struct Edit
    {
        const char* name;
        std::function<void (PianoRollEditor&)> make;
        bool underEveryDialog = true;  // false: some dialogs' previews leave it nothing to do
    };
    const std::vector<Edit> edits {
        { "pencil note",
          [] (PianoRollEditor& r)
          {
              r.setTool (kToolPencil);
              const juce::Point<float> at { r.beatToX (4.0), r.noteNumberToY (kB5) + r.getRowHeight() * 0.5f };
              ASSERT_TRUE (r.getLocalBounds().toFloat().contains (at));
              r.mouseDown (rollMouseEvent (r, at.x, at.y));
              r.mouseUp (rollMouseEvent (r, at.x, at.y));
          } },
        { "Ctrl+B", [] (PianoRollEditor& r) { EXPECT_TRUE (r.keyPressed (charKey ('b', kCtrlKey))); }, false },
    };
    for (const auto& edit : edits)
        for (const auto& d : previewToolDialogs())
        {
            SCOPED_TRACE (std::string (edit.name) + " under " + d.name);
            placeThreeNotes();
            EXPECT_TRUE (roll->keyPressed (charKey ('a', kCtrlKey)));
            const auto before = notesNow();
            const int depth = seq.getUndoDepth();

            ASSERT_NO_FATAL_FAILURE (openWithChange (d));
            drain();
            const int depthOpen = seq.getUndoDepth();
            const auto preview = notesNow();
            edit.make (*roll);
            drain();
            if (seq.getUndoDepth() == depthOpen)
            {
                if (edit.underEveryDialog)
                    ADD_FAILURE() << "the edit took no undo step under the dialog";
                EXPECT_EQ (notesNow(), preview);
                if (shown (d))
                    d.cancel (*roll);
                drain();
                continue;
            }
            if (shown (d))
                d.cancel (*roll);
            drain();
            const auto afterCancel = notesNow();
            EXPECT_GT (afterCancel.size(), before.size());
            EXPECT_GT (seq.getUndoDepth(), depth);

            EXPECT_TRUE (roll->keyPressed (charKey ('z', kCtrlKey)));
            drain();
            EXPECT_EQ (notesNow(), before) << "undo brings back the cancelled preview";
            EXPECT_TRUE (roll->keyPressed (charKey ('y', kCtrlKey)));
            drain();
            EXPECT_EQ (notesNow(), afterCancel);
        }
}

} // namespace tq::test

namespace tq::test
{

// A state switch under any tool dialog's preview waits as under Free Transform and the LFO
// Generator: the preview would be stored with the notes and Cancel would land on the new state.
TEST_F (RollToolDialogUndoTest, StatesWaitWhileEachToolDialogPreviews)
{
    roll->statesPanelOpen = true;
    auto* panel = RollStatesPanel::of (*roll);
    ASSERT_NE (panel, nullptr);
    for (const auto& d : previewToolDialogs())
    {
        SCOPED_TRACE (d.name);
        placeThreeNotes();
        seq.setStatesFromList ({}, 0, 1);
        const int a = seq.addState ("A");
        const int b = seq.addState ("B");
        ASSERT_NE (a, 0);
        ASSERT_NE (b, 0);
        EXPECT_TRUE (roll->keyPressed (charKey ('a', kCtrlKey)));
        const auto before = notesNow();

        ASSERT_NO_FATAL_FAILURE (openWithChange (d));
        drain();
        const auto preview = notesNow();
        roll->canvas.bannerTitle.clear();
        EXPECT_FALSE (panel->switchStateFromPanel (a, true));
        EXPECT_EQ (roll->canvas.bannerTitle, "States are paused");
        EXPECT_TRUE (roll->canvas.bannerText.endsWith ("first")) << roll->canvas.bannerText;
        EXPECT_EQ (panel->logState ({}), 0);
        roll->canvas.bannerTitle.clear();
        panel->applyChipMenuResult (a, 3);  // "Keep this one (drop the others)"
        EXPECT_EQ (roll->canvas.bannerTitle, "States are paused");
        EXPECT_EQ (seq.getStates()->size(), 2u);
        EXPECT_EQ (seq.getCurrentStateId(), b);
        EXPECT_EQ (notesNow(), preview);

        d.cancel (*roll);
        drain();
        EXPECT_EQ (notesNow(), before);
        EXPECT_TRUE (panel->switchStateFromPanel (a, true));
        EXPECT_EQ (seq.getCurrentStateId(), a);
    }
}

} // namespace tq::test

namespace tq::test
{

// Undo under each tool dialog at UI scales 100 and 200 %, in a roll that holds the dialog and in
// one it fills: the hint "Apply or cancel ... first, then undo" is drawn in front of everything,
// inside the roll and clear of the dialog (the status line lies under Quantize and Groove).
TEST_F (RollToolDialogUndoTest, TheUndoHintShowsBesideEachToolDialog)
{
    auto& settings = AppSettings::getInstance();
    const int savedScale = settings.uiScale;
    struct Size { int scale, width, height; };
    for (const auto& size : { Size { 100, 1400, 900 }, Size { 200, 1400, 900 }, Size { 200, 1000, 560 }, Size { 100, 800, 420 } })
        for (const auto& d : previewToolDialogs())
        {
            SCOPED_TRACE (juce::String (d.name) + " at " + juce::String (size.scale) + " % in " + juce::String (size.width) + " x "
                          + juce::String (size.height));
            settings.uiScale = size.scale;
            roll->updateHeaderLayout();  // the tool row at the scale, as a change of scale lays it out
            roll->setSize (size.width, size.height);
            for (int i = 0; i < kQuickActionCount; ++i)
                roll->quickBar.actionRects[static_cast<size_t> (i)] = control (size.width - 120.0f, 150.0f + 20.0f * static_cast<float> (i));
            placeThreeNotes();
            EXPECT_TRUE (roll->keyPressed (charKey ('a', kCtrlKey)));
            ASSERT_NO_FATAL_FAILURE (openWithChange (d));
            drain();
            EXPECT_TRUE (roll->keyPressed (charKey ('z', kCtrlKey)));
            drain();
            ASSERT_TRUE (roll->hintText.endsWith ("first, then undo")) << roll->hintText;

            juce::Component* hint = nullptr;
            for (auto* c : roll->getChildren())
                if (c->getName() == "dialogHint" && c->isVisible())
                    hint = c;
            ASSERT_NE (hint, nullptr) << "no hint shown beside the dialog";
            const auto box = hint->getBoundsInParent();
            const auto dialog = d.dialog (*roll)->getBoundsInParent();
            EXPECT_TRUE (roll->getLocalBounds().contains (box)) << box.toString();
            EXPECT_FALSE (box.intersects (dialog)) << box.toString() << " over the dialog " << dialog.toString();

            // Painted with the roll: its dark box and the light text in front of the dialog.
            juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
            {
                juce::Graphics g (image);
                roll->paintEntireComponent (g, true);
            }
            EXPECT_LT (image.getPixelAt (box.getX() + 4, box.getCentreY()).getBrightness(), 0.25f);
            int light = 0;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    if (const auto px = image.getPixelAt (x, y); px.getRed() > 170 && px.getGreen() > 170 && px.getBlue() > 170)
                        ++light;
            EXPECT_GT (light, 30 * size.scale / 100) << "no text drawn";

            d.cancel (*roll);
            drain();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
            EXPECT_EQ (hint->getParentComponent(), nullptr) << "the hint stays once the dialog is gone";
        }
    settings.uiScale = savedScale;
    roll->updateHeaderLayout();
}

} // namespace tq::test
