// The Quantize dialog over imported notes: a chord whose notes start together moves by one
// shift and the dialog says how many notes moved that way, lone notes move 80 % of the way at
// 1/16; a paint over a large selection draws the tags and outlines in view only; closing the
// roll with the dialog open leaves the unselected notes alone.

#include "pianoroll/core/RollFixture.h"

#include "files/MidiImport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <map>

namespace tq::test
{
namespace
{

constexpr double kTicks = 960.0;

struct FileNote
{
    int channel, key;
    double tick;
};

class RollQuantizeDialogTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        roll->viewStartBeat = 0.0f;
        roll->scrollRows = 50.0f;
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quantize-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override
    {
        if (roll->editDialogs.quantizeDialog != nullptr)
            roll->editDialogs.quantizeDialog->onCancel();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        folder.deleteRecursively();
        RollTest::TearDown();
    }

    // The notes, a 16th long each, imported from a file of 960 ticks a beat; all selected.
    void import (const std::vector<FileNote>& notes)
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        for (const auto& n : notes)
        {
            track.addEvent (juce::MidiMessage::noteOn (n.channel, n.key, static_cast<std::uint8_t> (100)), n.tick);
            track.addEvent (juce::MidiMessage::noteOff (n.channel, n.key), n.tick + 200.0);
        }
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (static_cast<int> (kTicks));
        midi.addTrack (track);
        const auto file = folder.getChildFile ("take.mid");
        file.deleteFile();  // a stream appends to a file that exists
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk() && midi.writeTo (out, 1));
        }
        installImportedNotes (seq, importNotesFromMidiFile (file).notes, NoteInstall::replace);
        roll->refreshNoteCache();
        roll->selectedNoteIds.clear();
        for (const auto& n : roll->noteCache)
            roll->selectedNoteIds.insert (n.id);
    }

    // Opens the dialog and chooses the 1/16 start grid as a click on its pill does.
    QuantizeDialog& openAtASixteenth()
    {
        roll->showQuantizeDialog();
        auto* dialog = roll->editDialogs.quantizeDialog.get();
        EXPECT_NE (dialog, nullptr);
        juce::Image image (juce::Image::ARGB, dialog->getWidth(), dialog->getHeight(), true);
        juce::Graphics g (image);
        dialog->paint (g);  // lays out the pills
        const float k = QuantizeDialog::unitScale();
        const auto at = dialog->startPills[3].getCentre() * k;
        dialog->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                                             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, dialog, dialog, juce::Time::getCurrentTime(), at,
                                             juce::Time::getCurrentTime(), 1, false));
        EXPECT_FALSE (dialog->settings.inferStart);
        EXPECT_EQ (dialog->settings.startDivision, 4);
        return *dialog;
    }

    // Ink in the dialog's line on chords (right of the END knob).
    static bool chordLineInked (QuantizeDialog& dialog)
    {
        juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
        {
            juce::Graphics g (image);
            dialog.paint (g);
        }
        const float k = QuantizeDialog::unitScale();
        const auto box = juce::Rectangle<float> (312.0f, 152.0f, 200.0f, 32.0f) * k;
        // the panel behind is dark: count bright pixels
        int lit = 0;
        for (int y = static_cast<int> (box.getY()); y < static_cast<int> (box.getBottom()); ++y)
            for (int x = static_cast<int> (box.getX()); x < static_cast<int> (box.getRight()); ++x)
                lit += image.getPixelAt (x, y).getBrightness() > 0.45f ? 1 : 0;
        return lit > 20;
    }

    std::map<double, double> startsByImportedStart (const NoteList& before) const
    {
        std::map<int, double> was;
        for (const auto& n : before)
            was[n.id] = n.start;
        std::map<double, double> out;
        for (const auto& n : roll->noteCache)
            out[was.at (n.id)] = n.start;
        return out;
    }

    juce::File folder;
};

} // namespace

TEST_F (RollQuantizeDialogTest, ChordStartingTogetherMovesByOneShiftAndTheDialogSaysSo)
{
    // a chord at 2400/2425/2450 (beat 2.5 on the grid), a lone late note and a lone early one
    import ({ { 1, 60, 2400.0 }, { 1, 64, 2425.0 }, { 1, 67, 2450.0 }, { 1, 62, 3900.0 }, { 1, 65, 5700.0 } });
    const auto before = seq.getNotes();
    auto& dialog = openAtASixteenth();
    roll->refreshNoteCache();
    EXPECT_EQ (dialog.shownChordNotes, 3);
    EXPECT_TRUE (chordLineInked (dialog));

    dialog.onApply();
    roll->refreshNoteCache();
    const auto now = startsByImportedStart (before);
    // the chord's first note is on the grid: the chord keeps its place and its spread
    EXPECT_NEAR (now.at (2400.0 / kTicks), 2400.0 / kTicks, 1e-9);
    EXPECT_NEAR (now.at (2425.0 / kTicks), 2425.0 / kTicks, 1e-9);
    EXPECT_NEAR (now.at (2450.0 / kTicks), 2450.0 / kTicks, 1e-9);
    // lone notes: 80 % of the way to the nearest 16th (3840 and 5760 ticks)
    EXPECT_NEAR (now.at (3900.0 / kTicks), (3900.0 - 0.8 * 60.0) / kTicks, 1e-9);
    EXPECT_NEAR (now.at (5700.0 / kTicks), (5700.0 + 0.8 * 60.0) / kTicks, 1e-9);
    EXPECT_EQ (seq.getUndoDepth(), 2);  // the import and the quantize
}

TEST_F (RollQuantizeDialogTest, SixteenChannelFileQuantizesLoneNotesAndCountsItsChords)
{
    // 16 channels, one of them alone on each 16th, off the grid by up to a quarter of a 16th;
    // every fourth beat all 16 start within 45 ticks of the line, strummed
    std::vector<FileNote> notes;
    int chordNotes = 0;
    for (int step = 0; step < 64; ++step)
    {
        const double grid = step * kTicks / 4.0;
        if (step % 16 == 0)
        {
            for (int ch = 1; ch <= 16; ++ch)
                notes.push_back ({ ch, 40 + 2 * ch, grid + (ch - 1) * 3.0 });
            chordNotes += 16;
        }
        else
        {
            const int ch = 1 + step % 16;
            notes.push_back ({ ch, 41 + 2 * ch, grid + ((step * 37) % 121 - 60) * 1.0 });
        }
    }
    import (notes);
    ASSERT_EQ (seq.getNumNotes(), 124);
    const auto before = seq.getNotes();
    auto& dialog = openAtASixteenth();
    EXPECT_EQ (dialog.shownChordNotes, chordNotes);
    dialog.onApply();
    roll->refreshNoteCache();

    int lone = 0;
    for (const auto& [was, is] : startsByImportedStart (before))
    {
        const double grid = std::round (was * 4.0) / 4.0;
        if (std::fmod (grid, 4.0) == 0.0)
            EXPECT_NEAR (is, was, 1e-9) << was;  // a strum whose first note is on the line stays
        else
        {
            EXPECT_NEAR (is, was - 0.8 * (was - grid), 1e-9) << was;
            ++lone;
        }
    }
    EXPECT_EQ (lone, 60);
}

TEST_F (RollQuantizeDialogTest, ADenseFileIsToldHowManyRunsTheChordLockHoldsAndHowManyNotesMove)
{
    // 16 channels on every 16th, strummed over 45 ticks: on even 16ths the first note is on the
    // line, on odd ones all are 30 ticks or more late
    std::vector<FileNote> notes;
    for (int step = 0; step < 64; ++step)
        for (int ch = 1; ch <= 16; ++ch)
            notes.push_back ({ ch, 40 + 2 * ch, step * kTicks / 4.0 + (step % 2 == 0 ? 0.0 : 30.0) + (ch - 1) * 3.0 });
    import (notes);
    ASSERT_EQ (seq.getNumNotes(), 1024);
    const auto before = seq.getNotes();
    auto& dialog = openAtASixteenth();
    EXPECT_EQ (dialog.shownChordNotes, 1024);
    EXPECT_EQ (QuantizeDialog::chordNotesText (dialog.shownChordRuns, dialog.shownSmallestRun, dialog.shownLargestRun,
                                               dialog.shownMovedNotes, dialog.shownNotes),
               "Chord lock holds 64 runs of 16 notes to their smallest shift: 512 of 1024 notes move");
    EXPECT_TRUE (chordLineInked (dialog));

    dialog.onApply();
    roll->refreshNoteCache();
    int moved = 0;
    for (const auto& [was, is] : startsByImportedStart (before))
        moved += std::abs (is - was) > 1e-9 ? 1 : 0;
    EXPECT_EQ (moved, 512) << "the dialog said what Apply does";
}

TEST_F (RollQuantizeDialogTest, PaintOverALargeSelectionDrawsTheTagsAndOutlinesInView)
{
    // a bent note every 16th for 300 beats: a few beats of them in view
    constexpr int kCount = 1200;
    std::vector<FileNote> notes;
    for (int i = 0; i < kCount; ++i)
        notes.push_back ({ 1, 56 + i % 12, i * kTicks / 4.0 + 50.0 });
    import (notes);
    NoteList bent;
    for (auto n : seq.getNotes())
    {
        n.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 1.0 } };
        bent.push_back (n);
    }
    seq.replaceNotesById (bent);
    roll->refreshNoteCache();
    roll->focusedNoteId = roll->noteCache.begin()->id;
    openAtASixteenth();
    roll->refreshNoteCache();

    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        roll->paintSlots[PaintSlot::notes](g);
    }
    int inView = 0;
    const auto bounds = image.getBounds().toFloat();
    for (const auto& n : roll->noteCache)
        inView += roll->getLfoTagSquare (n).intersects (bounds) ? 1 : 0;
    ASSERT_GT (inView, 0);
    ASSERT_LT (inView, kCount / 4);
    // notes a 16th apart are no chords: the dialog says nothing of them
    EXPECT_EQ (roll->editDialogs.quantizeDialog->shownChordNotes, 0);
    EXPECT_FALSE (chordLineInked (*roll->editDialogs.quantizeDialog));
    EXPECT_GT (roll->notePass.lfoTagsDrawn, 0);
    EXPECT_LE (roll->notePass.lfoTagsDrawn, inView);
    EXPECT_GT (roll->notePass.quantizeOutlinesDrawn, 0);
    EXPECT_LT (roll->notePass.quantizeOutlinesDrawn, kCount / 4);
}

TEST_F (RollQuantizeDialogTest, ClosingTheRollWithTheDialogOpenKeepsTheOtherNotes)
{
    import ({ { 1, 60, 1030.0 }, { 1, 62, 2000.0 }, { 1, 64, 3010.0 } });
    const auto before = seq.getNotes();
    roll->selectedNoteIds = { before[0].id };
    roll->showQuantizeDialog();
    ASSERT_NE (roll->editDialogs.quantizeDialog, nullptr);
    roll.reset();
    const auto after = seq.getNotes();
    ASSERT_EQ (after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_EQ (after[i].id, before[i].id);
        EXPECT_DOUBLE_EQ (after[i].start, before[i].start);
    }
    roll = std::make_unique<PianoRollEditor> (seq);
}

} // namespace tq::test
