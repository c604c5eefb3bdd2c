// The LFO generator opened from the keys on notes placed with the pencil: Cancel leaves the
// notes, their drawing and the undo history as they were, Apply is one undo step that takes
// back exactly the LFO, also where the opener gave a plain note the ends of a pitch curve.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/core/RollPaintAt.h"
#include "pianoroll/input/keys/RollKeyTestKeys.h"

#include "model/xml/NoteXml.h"

#include <algorithm>
#include <optional>

namespace tq::test
{
namespace
{

void drain() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

class RollLfoKeepsWorkTest : public RollKeyTest
{
protected:
    void SetUp() override
    {
        RollKeyTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedScale = s.uiScale;
        s.uiScale = 100;
        roll->tempoSource = &tempo;
        roll->zoomX = 2.0f;
        roll->viewStartBeat = 0.0f;
        roll->scrollRows = 50.0f;  // rows 52 .. 77 in view
        roll->setTool (kToolPencil);
        mouse.emplace (*roll);
        paintWholeRoll (*roll);
    }

    void TearDown() override
    {
        drain();
        AppSettings::getInstance().uiScale = savedScale;
        RollKeyTest::TearDown();
    }

    void pencilAt (double beat, int row)
    {
        const int before = seq.getNumNotes();
        mouse->click (rowPointAt (*roll, beat, row));
        paintWholeRoll (*roll);
        ASSERT_EQ (seq.getNumNotes(), before + 1) << "a note at beat " << beat;
    }

    // Every note as its saved text, in time order.
    std::vector<std::string> notesNow() const
    {
        auto notes = seq.getNotes();
        std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.start < b.start; });
        std::vector<std::string> out;
        for (const auto& n : notes)
            out.push_back (writeNotesXml (n)->toString().toStdString());
        return out;
    }

    // The roll's pixels around the note at the beat and row. The first paint after a change
    // draws the notes before their cached pictures exist, which differs at the edges: the
    // second is compared.
    juce::Image drawnAround (double beat, int row, double len)
    {
        paintWholeRoll (*roll);
        const auto image = paintWholeRoll (*roll);
        const auto x0 = roll->beatToX (beat), x1 = roll->beatToX (beat + len);
        const auto y = roll->noteNumberToY (row);
        const auto box = juce::Rectangle<float> (x0, y, x1 - x0, roll->getRowHeight()).expanded (6.0f).toNearestInt();
        return image.getClippedImage (box).createCopy();
    }

    static int pixelsApart (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return a.getWidth() * a.getHeight();
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    }

    LFODialog* dialog() const { return roll->editDialogs.lfoDialog.get(); }

    double tempo = 120.0;
    int savedScale = 100;
    std::optional<MouseGestures> mouse;
};

TEST_F (RollLfoKeepsWorkTest, CancelLeavesNotesDrawingAndHistoryAsTheyWere)
{
    pencilAt (1.0, 70);
    pencilAt (2.0, 72);
    const auto twoNotes = notesNow();
    pencilAt (3.0, 74);
    press ('d', kCtrlKey);
    const auto notes = notesNow();
    const auto depth = seq.getUndoDepth();
    const auto newest = seq.getNewestUndoId();
    const auto drawn = drawnAround (1.0, 70, 1.0);

    struct Case
    {
        const char* what;
        int modifiers;
    };
    for (const auto& c : { Case { "L", 0 }, Case { "Ctrl+L", kCtrlKey } })
    {
        SCOPED_TRACE (c.what);
        press ('a', kCtrlKey);
        press ('l', c.modifiers);
        ASSERT_NE (dialog(), nullptr) << "the generator opened";
        pressCode (juce::KeyPress::escapeKey);
        drain();
        EXPECT_EQ (dialog(), nullptr) << "Escape cancelled it";
        press ('d', kCtrlKey);

        EXPECT_EQ (notesNow(), notes);
        EXPECT_EQ (seq.getUndoDepth(), depth);
        EXPECT_EQ (seq.getNewestUndoId(), newest);
        EXPECT_EQ (pixelsApart (drawnAround (1.0, 70, 1.0), drawn), 0) << "the first note is drawn as before";
    }

    press ('z', kCtrlKey);
    EXPECT_EQ (notesNow(), twoNotes) << "one undo takes back the last note placed, nothing more";
}

TEST_F (RollLfoKeepsWorkTest, ApplyIsOneUndoStepOfExactlyTheLfo)
{
    pencilAt (1.0, 70);
    pencilAt (2.0, 72);
    pencilAt (3.0, 74);
    press ('d', kCtrlKey);
    const auto notes = notesNow();
    const auto depth = seq.getUndoDepth();
    const auto drawn = drawnAround (1.0, 70, 1.0);

    press ('a', kCtrlKey);
    press ('l');
    ASSERT_NE (dialog(), nullptr);
    dialog()->applyButton.onClick();
    drain();
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    const auto withLfo = notesNow();
    EXPECT_NE (withLfo, notes);
    for (const auto& n : seq.getNotes())
        EXPECT_FALSE (n.LFO.empty()) << "every selected note took the LFO, note " << n.nn;

    press ('z', kCtrlKey);
    press ('d', kCtrlKey);
    EXPECT_EQ (notesNow(), notes) << "one undo: the notes as before the dialog";
    EXPECT_EQ (seq.getUndoDepth(), depth);
    EXPECT_EQ (pixelsApart (drawnAround (1.0, 70, 1.0), drawn), 0);

    press ('y', kCtrlKey);
    EXPECT_EQ (notesNow(), withLfo);
}

} // namespace
} // namespace tq::test
