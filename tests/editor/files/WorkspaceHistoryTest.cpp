// The undo history of a sketch ends where the sketch began: New Workspace and a whole sketch
// opened in place start a new one, so Undo never brings back a note of the sketch before.
// Notes are placed with the roll's pencil, the File menu and its choosers are answered, and
// Undo and Redo are the roll's keys.

#include "SketchFileFixture.h"

#include "editor/core/EditorMenuCapture.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "editor/dialogs/SketchOpenDialog.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/input/keys/RollKeyTestKeys.h"
#include "ui/RollTypes.h"

#include <algorithm>
#include <optional>

namespace tq::test
{
namespace
{

using Notes = std::vector<std::pair<int, double>>;

class WorkspaceHistory : public SketchFileTest
{
protected:
    void SetUp() override
    {
        SketchFileTest::SetUp();
        menus.attach (*editor);
        auto& r = editor->roll;
        ASSERT_GT (r.getWidth(), 0);
        r.zoomX = 2.0f;
        r.viewStartBeat = 0.0f;
        r.scrollRows = 50.0f;  // rows 52 .. 77 in view
        r.setTool (kToolPencil);
        mouse.emplace (r);
    }

    // A pencil click on the empty grid at the beat and row.
    void pencilAt (double beat, int row)
    {
        auto& r = editor->roll;
        const auto before = notesNow().size();
        mouse->click ({ r.beatToX (beat) + 2.0f, r.noteNumberToY (row) + r.getRowHeight() * 0.5f });
        ASSERT_EQ (notesNow().size(), before + 1) << "the pencil placed a note at beat " << beat;
    }

    void fileMenu (int item)
    {
        editor->fileButton.onClick();
        menus.answer (item);
    }

    void newWorkspace()
    {
        fileMenu (fileNewWorkspace);
        auto* q = question();
        ASSERT_NE (q, nullptr);
        q->onResult (true);
    }

    // The chooser the last File menu item launched, answered with the file.
    void answerChooser (const juce::File& f)
    {
        ASSERT_FALSE (choosers.empty());
        auto done = choosers.back().done;
        choosers.clear();
        done (f);
    }

    // Ctrl+Z, or Ctrl+Y, on the roll.
    void undoKey() { editor->roll.keyPressed (charKey ('z', kCtrlKey)); }
    void redoKey() { editor->roll.keyPressed (charKey ('y', kCtrlKey)); }

    Notes notesNow() const
    {
        Notes out;
        for (const auto& n : processor->mainSequence.getNotes())
            out.emplace_back (n.nn, n.start);
        std::sort (out.begin(), out.end());
        return out;
    }

    // A MIDI file of three notes: 48, 50 and 52 on beats 0, 1 and 2, half a beat each.
    juce::File writeMidi()
    {
        juce::MidiMessageSequence track;
        for (int i = 0; i < 3; ++i)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, 48 + 2 * i, (juce::uint8) 100), 480.0 * i);
            track.addEvent (juce::MidiMessage::noteOff (1, 48 + 2 * i), 480.0 * i + 240.0);
        }
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (track);
        const auto f = folder.getChildFile ("take.mid");
        juce::FileOutputStream out (f);
        EXPECT_TRUE (out.openedOk());
        EXPECT_TRUE (midi.writeTo (out));
        return f;
    }

    // A sketch of notes 70 and 72 on beats 1 and 2.
    juce::File writeSketch()
    {
        TonquillAudioProcessor other;
        other.mainSequence.addNote (70, 1.0, 1.0);
        other.mainSequence.addNote (72, 2.0, 1.0);
        juce::MemoryBlock bytes;
        other.getStateInformation (bytes);
        const auto f = folder.getChildFile ("Other.tq");
        EXPECT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize()));
        return f;
    }

    // File > Open Sketch, the file chosen, "everything" in its place (no add, no look kept).
    void openWhole (const juce::File& f)
    {
        fileMenu (fileOpenSketch);
        answerChooser (f);
        auto* d = dynamic_cast<SketchOpenDialog*> (editor->sketchOpenDialog.get());
        ASSERT_NE (d, nullptr);
        click (*d, d->getChoiceBounds (SketchOpenDialog::everything - 1).getCentre());
    }

    EditorMenuCapture menus;
    std::optional<MouseGestures> mouse;
};

TEST_F (WorkspaceHistory, UndoStopsAtNewWorkspace)
{
    pencilAt (2.0, 72);
    pencilAt (4.0, 74);
    newWorkspace();
    ASSERT_TRUE (notesNow().empty());

    fileMenu (fileImportMidi);
    answerChooser (writeMidi());
    const Notes imported { { 48, 0.0 }, { 50, 1.0 }, { 52, 2.0 } };
    ASSERT_EQ (notesNow(), imported);

    undoKey();
    EXPECT_TRUE (notesNow().empty()) << "the import goes";
    undoKey();
    undoKey();
    EXPECT_TRUE (notesNow().empty()) << "nothing of the workspace before comes back";
    EXPECT_FALSE (processor->mainSequence.canUndo());

    redoKey();
    EXPECT_EQ (notesNow(), imported);
}

TEST_F (WorkspaceHistory, UndoStopsAtASketchOpenedInPlace)
{
    pencilAt (2.0, 66);
    pencilAt (4.0, 68);
    openWhole (writeSketch());
    const Notes opened { { 70, 1.0 }, { 72, 2.0 } };
    ASSERT_EQ (notesNow(), opened);

    pencilAt (6.0, 75);
    undoKey();
    EXPECT_EQ (notesNow(), opened) << "the note placed after the open goes";
    undoKey();
    undoKey();
    EXPECT_EQ (notesNow(), opened) << "nothing of the sketch before comes back";
    EXPECT_FALSE (processor->mainSequence.canUndo());
}

} // namespace
} // namespace tq::test
