// The cards that replace the sketch (Open Sketch, New Workspace) over changes that no file holds:
// a line says so and Save first writes them before anything is replaced; over saved work the
// cards are as they were and open at once. Every road to the open card, edits in any pattern,
// and a sketch restored at the start as its file holds it.

#include "SketchFileFixture.h"

#include "editor/core/EditorMenuCapture.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "editor/dialogs/SketchOpenDialog.h"
#include "editor/files/UnkeptWork.h"
#include "support/PaintToImage.h"

#include <algorithm>

namespace tq::test
{
namespace
{

// The pitches of the main sequence of a sketch file, read by a processor of its own.
std::vector<int> pitchesInFile (const juce::File& file)
{
    TonquillAudioProcessor reader;
    if (reader.openSketchFile (file).failed())
        return { -1 };
    std::vector<int> out;
    for (const auto& n : reader.mainSequence.getNotes())
        out.push_back (n.nn);
    std::sort (out.begin(), out.end());
    return out;
}

std::vector<int> pitchesOf (const NoteSequence& s)
{
    std::vector<int> out;
    for (const auto& n : s.getNotes())
        out.push_back (n.nn);
    std::sort (out.begin(), out.end());
    return out;
}

// Warning-coloured pixels of a dialog painted at its size, inside `area`.
int warningPixels (juce::Component& dialog, juce::Rectangle<float> area)
{
    juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        dialog.paint (g);
    }
    return countPixelsNear (image, area.getSmallestIntegerContainer(), juce::Colour (dialog::warningArgb), 40);
}

class SaveFirst : public SketchFileTest
{
protected:
    void SetUp() override
    {
        SketchFileTest::SetUp();
        menus.attach (*editor);
        editor->setSize (1200, 800);
        // b.tq on disk: notes 70 and 72.
        TonquillAudioProcessor other;
        other.mainSequence.addNote (70, 1.0, 1.0);
        other.mainSequence.addNote (72, 2.0, 1.0);
        juce::MemoryBlock bytes;
        other.getStateInformation (bytes);
        b = folder.getChildFile ("b.tq");
        ASSERT_TRUE (b.replaceWithData (bytes.getData(), bytes.getSize()));
        named = folder.getChildFile ("named.tq");
    }

    // The user's sketch: note 60 saved as named.tq, then two notes added in the roll's pattern.
    void savedThenTwoNotesAdded()
    {
        saveAsReplacing (named);
        ASSERT_EQ (pitchesInFile (named), std::vector<int> { 60 });
        auto& shown = editor->shownSequence();
        shown.pushUndo();
        shown.addNote (64, 1.0, 1.0);
        shown.addNote (67, 2.0, 1.0);
    }

    SketchOpenDialog* openCard() const { return dynamic_cast<SketchOpenDialog*> (editor->sketchOpenDialog.get()); }

    // FILE > Open Sketch, the chooser answered with the file.
    void openFromTheFileMenu (const juce::File& file)
    {
        choosers.clear();
        editor->fileButton.onClick();
        menus.answer (fileOpenSketch);
        ASSERT_EQ (choosers.size(), 1u);
        choosers.back().done (file);
    }

    void clickOn (juce::Component& c, juce::Rectangle<float> r) { click (c, r.getCentre()); }

    EditorMenuCapture menus;
    juce::File b, named;
};

// The steps: named saved, two notes added, b opened with "Everything". The card says
// that no file holds the changes; Save first writes them into named.tq and asks again, now
// over saved work, and "Everything" then opens b.
TEST_F (SaveFirst, OpenSketchOverUnsavedChangesSavesThemFirst)
{
    savedThenTwoNotesAdded();
    openFromTheFileMenu (b);
    auto* card = openCard();
    ASSERT_NE (card, nullptr);
    EXPECT_TRUE (card->unkeptWork);
    EXPECT_GT (warningPixels (*card, card->getUnkeptLineBounds()), 20) << "the line is not drawn";
    ASSERT_FALSE (card->getSaveFirstBounds().isEmpty());
    EXPECT_FALSE (card->getSaveFirstBounds().intersects (card->getCancelBounds()));
    EXPECT_TRUE (card->getCardBounds().contains (card->getSaveFirstBounds()));
    EXPECT_TRUE (card->getCardBounds().contains (card->getCancelBounds()));

    choosers.clear();
    clickOn (*card, card->getSaveFirstBounds());
    EXPECT_EQ (pitchesInFile (named), (std::vector<int> { 60, 64, 67 })) << "Save first did not write the changes";
    EXPECT_TRUE (choosers.empty()) << "a sketch with a file is saved in place";
    EXPECT_TRUE (warnings.empty());

    card = openCard();
    ASSERT_NE (card, nullptr) << "the card comes back for b once the changes are saved";
    EXPECT_NE (card, nullptr);
    EXPECT_EQ (card->fileName, "b");
    EXPECT_FALSE (card->unkeptWork);
    EXPECT_EQ (warningPixels (*card, card->getCancelBounds().withY (card->getCancelBounds().getY() - 30.0f)), 0);
    clickOn (*card, card->getChoiceBounds (0));
    EXPECT_EQ (pitchesOf (processor->mainSequence), (std::vector<int> { 70, 72 }));
    EXPECT_EQ (processor->getSketchFile(), b);
    EXPECT_EQ (pitchesInFile (named), (std::vector<int> { 60, 64, 67 }));
    runMessages (20);
}

// The card's other answers over unsaved changes do what they did: "Everything" discards them
// (the card said so), Cancel keeps them, Return is "Everything", Escape cancels.
TEST_F (SaveFirst, TheOtherAnswersStayAsTheyWere)
{
    struct Case
    {
        const char* name;
        std::function<void (SketchOpenDialog&)> answer;
        std::vector<int> pitches;
    };
    const std::vector<Case> cases {
        { "Everything", [] (SketchOpenDialog& d) { click (d, d.getChoiceBounds (0).getCentre()); }, { 70, 72 } },
        { "Cancel", [] (SketchOpenDialog& d) { click (d, d.getCancelBounds().getCentre()); }, { 60, 64, 67 } },
        { "Return", [] (SketchOpenDialog& d) { d.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, { 70, 72 } },
        { "Escape", [] (SketchOpenDialog& d) { d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, { 60, 64, 67 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        freshEditor (juce::AudioProcessor::wrapperType_Standalone);
        menus.attach (*editor);
        editor->setSize (1200, 800);
        savedThenTwoNotesAdded();
        openFromTheFileMenu (b);
        auto* card = openCard();
        ASSERT_NE (card, nullptr);
        ASSERT_TRUE (card->unkeptWork);
        c.answer (*card);
        EXPECT_EQ (openCard(), nullptr);
        EXPECT_EQ (pitchesOf (processor->mainSequence), c.pitches);
        EXPECT_EQ (pitchesInFile (named), std::vector<int> { 60 });
        runMessages (10);
    }
}

// Over saved work the card has no line and no Save first, and "Everything" opens at once.
TEST_F (SaveFirst, OverSavedWorkTheCardIsAsBefore)
{
    editor->onSaveSketchAsChosen (named);
    const auto before = named.loadFileAsString();
    EXPECT_FALSE (hasUnkeptWork (*editor));
    openFromTheFileMenu (b);
    auto* card = openCard();
    ASSERT_NE (card, nullptr);
    EXPECT_FALSE (card->unkeptWork);
    EXPECT_TRUE (card->getSaveFirstBounds().isEmpty());
    EXPECT_FLOAT_EQ (card->getCardBounds().getHeight(), 367.0f * dialog::uiScale());
    EXPECT_FLOAT_EQ (card->getCancelBounds().getCentreX(), card->getCardBounds().getCentreX());
    clickOn (*card, card->getChoiceBounds (0));
    EXPECT_EQ (pitchesOf (processor->mainSequence), (std::vector<int> { 70, 72 }));
    EXPECT_EQ (named.loadFileAsString(), before);

    // A fresh, empty sketch has nothing to keep either.
    freshEditor (juce::AudioProcessor::wrapperType_Standalone);
    processor->mainSequence.clear();
    EXPECT_FALSE (hasUnkeptWork (*editor));
    runMessages (10);
}

// A sketch that never had a file: Save first asks where; the card comes back once it is
// written, and a cancelled chooser opens nothing. A save that fails opens nothing either.
TEST_F (SaveFirst, SaveFirstAsksWhereAndAFailedSaveOpensNothing)
{
    ASSERT_TRUE (hasUnkeptWork (*editor));  // note 60, never saved
    editor->openSketchFile (b);
    ASSERT_NE (openCard(), nullptr);
    choosers.clear();
    clickOn (*openCard(), openCard()->getSaveFirstBounds());
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_TRUE (choosers[0].saving);
    EXPECT_EQ (openCard(), nullptr);
    choosers[0].done (juce::File());  // cancelled
    EXPECT_EQ (openCard(), nullptr);
    EXPECT_EQ (pitchesOf (processor->mainSequence), std::vector<int> { 60 });

    editor->openSketchFile (b);
    clickOn (*openCard(), openCard()->getSaveFirstBounds());
    ASSERT_EQ (choosers.size(), 2u);
    choosers[1].done (folder.getChildFile ("first"));
    EXPECT_EQ (pitchesInFile (folder.getChildFile ("first.tq")), std::vector<int> { 60 });
    ASSERT_NE (openCard(), nullptr);
    EXPECT_FALSE (openCard()->unkeptWork);
    openCard()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

    // The sketch's file turned into a folder: the save fails, says why, and b is not opened.
    processor->mainSequence.addNote (62, 3.0, 1.0);
    const auto first = folder.getChildFile ("first.tq");
    ASSERT_TRUE (first.deleteFile());
    ASSERT_TRUE (first.createDirectory().wasOk());
    editor->openSketchFile (b);
    ASSERT_NE (openCard(), nullptr);
    clickOn (*openCard(), openCard()->getSaveFirstBounds());
    EXPECT_EQ (warnings.size(), 1u);
    EXPECT_EQ (openCard(), nullptr);
    EXPECT_EQ (pitchesOf (processor->mainSequence), (std::vector<int> { 60, 62 }));
    EXPECT_TRUE (hasUnkeptWork (*editor));
    runMessages (10);
}

// Every road to the open card asks the same: a dropped ".tq", a file named by a later start
// (handed to the running instance), FILE > Open Sketch.
TEST_F (SaveFirst, EveryRoadToTheOpenCardSaysSo)
{
    const std::vector<std::pair<const char*, std::function<void()>>> roads {
        { "FILE > Open Sketch", [this] { openFromTheFileMenu (b); } },
        { "dropped on the roll", [this] { editor->roll.filesDropped ({ b.getFullPathName() }, 300, 300); } },
        { "named by a later start", [this] { editor->onOpenQueuedSketch (b); } },
    };
    for (const auto& [name, road] : roads)
    {
        SCOPED_TRACE (name);
        freshEditor (juce::AudioProcessor::wrapperType_Standalone);
        menus.attach (*editor);
        editor->setSize (1200, 800);
        savedThenTwoNotesAdded();
        road();
        ASSERT_NE (openCard(), nullptr);
        EXPECT_TRUE (openCard()->unkeptWork);
        clickOn (*openCard(), openCard()->getSaveFirstBounds());
        EXPECT_EQ (pitchesInFile (named), (std::vector<int> { 60, 64, 67 }));
        ASSERT_NE (openCard(), nullptr);
        EXPECT_FALSE (openCard()->unkeptWork);
        clickOn (*openCard(), openCard()->getChoiceBounds (0));
        EXPECT_EQ (processor->getSketchFile(), b);
        runMessages (10);
    }
}

// Edits in a pattern other than the main one are changes too: the card says so, and the
// autosave writes them.
TEST_F (SaveFirst, EditsInAnyPatternCount)
{
    auto& verse = processor->patternList.addPattern ("Verse", 8.0);
    editor->onSaveSketchAsChosen (named);
    ASSERT_FALSE (hasUnkeptWork (*editor));
    verse.sequence->addNote (80, 0.0, 1.0);
    EXPECT_TRUE (hasUnkeptWork (*editor));
    editor->openSketchFile (b);
    ASSERT_NE (openCard(), nullptr);
    EXPECT_TRUE (openCard()->unkeptWork);
    openCard()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

    // A pattern taken away is a change as well.
    editor->saveSketch();
    ASSERT_FALSE (hasUnkeptWork (*editor));
    processor->patternList.collectPatterns();
    processor->patternList.bindMainSequence (processor->mainSequence);
    EXPECT_TRUE (hasUnkeptWork (*editor));

    // The autosave writes an edit made only in another pattern.
    editor->saveSketch();
    auto& s = AppSettings::getInstance();
    s.autosaveEnabled = true;
    s.autosaveNextToSketch = true;
    s.autosaveIntervalMin = 1;
    double now = 0.0;
    editor->sketchFiles.monotonicMs = [&now] { return now; };
    editor->autosaveSketch();  // starts the clock
    auto& chorus = processor->patternList.addPattern ("Chorus", 8.0);
    chorus.sequence->addNote (81, 0.0, 1.0);
    now += 61000.0;
    editor->autosaveSketch();
    EXPECT_FALSE (workChangedSinceKept (*editor)) << "the autosave did not write the other pattern's edit";
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "named*autosave*").size(), 1);
    runMessages (10);
}

// New Workspace over unsaved changes: the card says so, and Save first writes them before
// the workspace is cleared; over saved work the card is as before.
TEST_F (SaveFirst, NewWorkspaceOverUnsavedChangesSavesThemFirst)
{
    savedThenTwoNotesAdded();
    editor->fileButton.onClick();
    menus.answer (fileNewWorkspace);
    auto* question = this->question();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->notice, SketchOpenDialog::unkeptLineText);
    EXPECT_EQ (question->alternativeLabel, "Save first");
    question->setSize (1200, 800);
    const auto alternative = question->getAlternativeButtonBounds();
    ASSERT_FALSE (alternative.isEmpty());
    EXPECT_TRUE (question->getCardBounds().contains (alternative));
    EXPECT_FALSE (alternative.intersects (question->getCancelButtonBounds()));
    EXPECT_GT (warningPixels (*question, question->getNoticeBounds()), 20);
    click (*question, alternative.getCentre());
    EXPECT_EQ (this->question(), nullptr);
    EXPECT_EQ (pitchesInFile (named), (std::vector<int> { 60, 64, 67 }));
    EXPECT_TRUE (processor->mainSequence.getNotes().empty()) << "the workspace is new once the changes are saved";
    EXPECT_EQ (processor->getSketchFile(), juce::File());

    // Over saved work (the new, empty workspace; then a saved sketch) there is no offer.
    for (int i = 0; i < 2; ++i)
    {
        if (i == 1)
        {
            processor->mainSequence.addNote (61, 0.0, 1.0);
            editor->onSaveSketchAsChosen (folder.getChildFile ("kept.tq"));
        }
        editor->fileButton.onClick();
        menus.answer (fileNewWorkspace);
        ASSERT_NE (this->question(), nullptr);
        EXPECT_TRUE (this->question()->notice.isEmpty());
        EXPECT_TRUE (this->question()->getAlternativeButtonBounds().isEmpty());
        this->question()->onResult (true);
        EXPECT_TRUE (processor->mainSequence.getNotes().empty());
    }
    EXPECT_EQ (pitchesInFile (folder.getChildFile ("kept.tq")), std::vector<int> { 61 });
    runMessages (20);
}

// A sketch whose state a new editor finds restored as its file holds it has nothing unsaved;
// one restored with changes since its save has.
TEST_F (SaveFirst, ASketchRestoredAtTheStartCountsAsItsFileHoldsIt)
{
    editor->onSaveSketchAsChosen (named);
    for (const bool edited : { false, true })
    {
        SCOPED_TRACE (edited ? "edited since its save" : "as saved");
        if (edited)
            processor->mainSequence.addNote (65, 1.0, 1.0);
        juce::MemoryBlock state;
        processor->getStateInformation (state);

        auto restored = test::makeProcessorOfType (juce::AudioProcessor::wrapperType_Standalone);
        restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        std::unique_ptr<TonquillAudioProcessorEditor> again (dynamic_cast<TonquillAudioProcessorEditor*> (restored->createEditor()));
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (restored->getSketchFile(), named);
        EXPECT_EQ (hasUnkeptWork (*again), edited);
        again.reset();
    }
    runMessages (10);
}

} // namespace
} // namespace tq::test
