// Sketch templates on real files: the bytes a saved template holds, the extension fix-up, a
// round trip between two processors that keeps the music of the one applied to, the tips,
// refusals of files that are no template, and the default template at start.

#include "SketchFileFixture.h"

#include "editor/files/EditorTemplates.h"
#include "platform/AppFolders.h"
#include "support/ProcessorOfType.h"

namespace tq::test
{
namespace
{

// Runs the editor's template handlers on real files in the test's own `folder` and checks what
// reaches the disk, the processor, the banner and the recorded warnings. Saving goes through
// `onSaveTemplateChosen`, applying through `applyTemplateFile` or `onOpenTemplateChosen`, so no
// chooser has to be answered. Tests that need a second sketch or a fresh start make another
// processor and open an editor on it. The last two tests leave the fixture out and check the tip's
// text and the XML editing on documents built in memory.
struct Templates : SketchFileTest
{
    juce::File templates() const { return getTemplatesFolder(); }

    // Saves the current state of `e` as a template under `name` in the private folder.
    juce::File saveTemplate (TonquillAudioProcessorEditor& e, const juce::String& name)
    {
        // The raw name goes to the editor, while the returned path is worked out here: "Plain" and
        // "Plain.xml" would both give Plain.tqt. The path comes back even if nothing was written,
        // so a caller has to check that the file exists.
        e.onSaveTemplateChosen (folder.getChildFile (name));
        return folder.getChildFile (name).withFileExtension ("tqt");
    }

    // Adds to what the processor already holds and clears nothing. With 3, 2, 2 it gives notes 48,
    // 49, 50 at beats 0, 1, 2, lanes on controllers 1 and 2, and cues on notes 36 and 37 at beats
    // 0 and 4.
    static void fillMusic (TonquillAudioProcessor& p, int notes, int lanes, int cues)
    {
        for (int i = 0; i < notes; ++i)
            p.mainSequence.addNote (48 + i, i * 1.0, 0.5);
        for (int i = 0; i < lanes; ++i)
            p.mainSequence.addCCLane (1 + i, "Lane " + std::to_string (i));
        for (int i = 0; i < cues; ++i)
        {
            TriggerCue cue;
            cue.note = 36 + i;
            cue.beat = 4.0 * i;
            p.triggerCues.push_back (cue);
        }
    }
};

TEST_F (Templates, SavedBytesHoldTheSettingsWithoutTheMusic)
{
    // Music of all three kinds and a sketch path are set before the save, so that their absence
    // from the file below proves they were left out and not merely empty.
    fillMusic (*processor, 2, 1, 1);
    processor->setSketchFile (folder.getChildFile ("Song.tq"));
    processor->tempoBpm = 133.0;
    const auto file = saveTemplate (*editor, "Mine");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "Mine.tqt");

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text.substring (0, 60);
    // With every CR LF pair taken out, a remaining LF or CR would be one that stood alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\r'));
    EXPECT_FALSE (text.containsIgnoreCase ("sketchPath"));

    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Tonquill");
    EXPECT_EQ (root->getStringAttribute ("isTemplate"), "1");
    EXPECT_DOUBLE_EQ (root->getDoubleAttribute ("tempoBpm"), 133.0);
    // `getChildByName` gives null only when there is no such child, so even an empty section would
    // fail here.
    for (const auto* name : { "Notes", "TriggerCues", "CCLanes" })
        EXPECT_EQ (root->getChildByName (name), nullptr) << name;
    EXPECT_EQ (juce::MemoryBlock (file.loadFileAsString().toRawUTF8(), 4).toString().substring (0, 4), "<?xm")
        << "XML text, not the binary sketch container";

    EXPECT_EQ (editor->roll.canvas.bannerTitle, "Template saved: Mine");
    EXPECT_EQ (editor->roll.canvas.bannerText, "Load it any time from File > Open Template.");
    EXPECT_EQ (processor->getSketchFile(), folder.getChildFile ("Song.tq")) << "a template is not the sketch's file";
    EXPECT_EQ (temporaries(), 0);
}

TEST_F (Templates, ExtensionIsFixedAndAFixUpOntoAnotherTemplateAsksFirst)
{
    // One name without an extension, one with a foreign extension and one already right. Other.tqt
    // does not exist yet, so this first save under "Other.xml" is written without a question; the
    // second one below meets the file it left.
    for (const auto* name : { "Plain", "Other.xml", "Kept.tqt" })
    {
        const auto written = saveTemplate (*editor, name);
        EXPECT_TRUE (written.existsAsFile()) << name;
        EXPECT_FALSE (folder.getChildFile ("Other.xml").exists());
    }
    // "Other.xml" lands on the existing Other.tqt, which the chooser never asked about.
    const auto before = folder.getChildFile ("Other.tqt").loadFileAsString();
    // A new tempo makes the second save differ from the first, otherwise the comparison after the
    // answer could not tell a rewrite from no write.
    processor->tempoBpm = 77.0;
    editor->onSaveTemplateChosen (folder.getChildFile ("Other.xml"));
    ASSERT_NE (question(), nullptr);
    EXPECT_EQ (folder.getChildFile ("Other.tqt").loadFileAsString(), before) << "nothing written before the answer";
    // The answer is given by calling the question's callback directly. The file is read on the
    // next line, so the write has to be finished when the callback returns.
    question()->onResult (true);
    EXPECT_NE (folder.getChildFile ("Other.tqt").loadFileAsString(), before);

    editor->onSaveTemplateChosen (juce::File());  // cancelled
    EXPECT_TRUE (warnings.empty());
}

TEST_F (Templates, AWriteFailureSaysSoAndLeavesNoFile)
{
    // An ordinary file stands where the target's parent folder should be, so the write must fail
    // whatever rights the user has.
    const auto blocker = folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto target = blocker.getChildFile ("T.tqt");
    editor->onSaveTemplateChosen (target);
    ASSERT_EQ (warnings.size(), 1u);
    // A recorded warning is the title and the message joined by a bar.
    EXPECT_EQ (warnings[0], "Save Template|Failed to write:\n" + target.getFullPathName());
    EXPECT_FALSE (target.exists());
    EXPECT_FALSE (editor->roll.canvas.bannerTitle.startsWith ("Template saved"));
}

TEST_F (Templates, ApplyingKeepsTheCurrentMusicAndTakesTheRest)
{
    // The source: its own tempo, music and file.
    processor->mainSequence.clear();
    // The source gets 3 notes, 2 lanes and 2 cues, the target below 12, 1 and 1. Every count
    // differs, so music taken from the wrong side or merged shows in the sizes.
    fillMusic (*processor, 3, 2, 2);
    processor->tempoBpm = 141.0;
    editor->onSaveSketchAsChosen (folder.getChildFile ("Source.tq"));
    const auto file = saveTemplate (*editor, "Mine");
    // The template carries the source's sketch id. Without it, the later check that the target
    // keeps its own id would prove nothing.
    ASSERT_TRUE (juce::parseXML (file)->getStringAttribute ("sketchId").isNotEmpty());

    // The target: other music, another tempo, an undo step.
    auto other = makeProcessorOfType (juce::AudioProcessor::wrapperType_Standalone);
    {
        // The inner block ends this editor's life while `other` is still there, as an editor must
        // not outlive its processor.
        std::unique_ptr<TonquillAudioProcessorEditor> otherEditor (dynamic_cast<TonquillAudioProcessorEditor*> (other->createEditor()));
        ASSERT_NE (otherEditor, nullptr);
        // Pushed before the notes go in, so there is a step that a replaced or cleared history
        // would lose.
        other->mainSequence.pushUndo();
        fillMusic (*other, 12, 1, 1);
        other->tempoBpm = 90.0;
        otherEditor->onSaveSketchAsChosen (folder.getChildFile ("Target.tq"));
        const auto idBefore = other->getRevisionRecord().sketchId;
        ASSERT_TRUE (idBefore.isNotEmpty());
        ASSERT_NE (idBefore, juce::parseXML (file)->getStringAttribute ("sketchId"));
        const auto notesBefore = other->mainSequence.getNotes();
        const auto lanesBefore = other->mainSequence.getCCLanes();

        ASSERT_TRUE (otherEditor->applyTemplateFile (file, false));
        EXPECT_DOUBLE_EQ (other->tempoBpm.load(), 141.0) << "the template's settings";
        const auto notesAfter = other->mainSequence.getNotes();
        // Stops the test on a size mismatch, because the loop below indexes both lists with the
        // same `i`.
        ASSERT_EQ (notesAfter.size(), notesBefore.size()) << "the current notes stay";
        for (size_t i = 0; i < notesAfter.size(); ++i)
            EXPECT_EQ (notesAfter[i].nn, notesBefore[i].nn);
        const auto lanesAfter = other->mainSequence.getCCLanes();
        ASSERT_EQ (lanesAfter.size(), lanesBefore.size());
        EXPECT_EQ (lanesAfter[0].cc, lanesBefore[0].cc);
        ASSERT_EQ (other->triggerCues.size(), 1u);
        EXPECT_EQ (other->triggerCues[0].note, 36);
        EXPECT_TRUE (other->mainSequence.canUndo()) << "applying keeps the undo history";
        EXPECT_EQ (other->getRevisionRecord().sketchId, idBefore) << "still the same sketch";
        EXPECT_EQ (other->getSketchFile(), folder.getChildFile ("Target.tq"));
        EXPECT_EQ (otherEditor->roll.canvas.bannerTitle, "Template applied: Mine");
        EXPECT_EQ (otherEditor->roll.canvas.bannerText, "12 existing note(s) kept - only settings changed");
    }

    // An empty roll: only settings.
    processor->mainSequence.clear();
    // With no notes to keep, the tip takes its other wording instead of counting zero notes.
    ASSERT_TRUE (editor->applyTemplateFile (file, false));
    EXPECT_EQ (editor->roll.canvas.bannerText, "Settings loaded");
    // The call before left its title in the banner; it is emptied so that a title after the quiet
    // call could only come from that call.
    editor->roll.canvas.bannerTitle = {};
    ASSERT_TRUE (editor->applyTemplateFile (file, true));
    EXPECT_TRUE (editor->roll.canvas.bannerTitle.isEmpty()) << "quiet: no tip";
}

TEST_F (Templates, AHandEditedTemplatesNotesGiveWayToTheCurrentOnes)
{
    const auto file = folder.getChildFile ("Hand.tqt");
    // The notes here have pitches 30 and 31, and there are two of them, so they cannot be mistaken
    // for the single note 60 that the processor already holds. The tip's count of 1 is therefore
    // that of the kept note.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n<Tonquill isTemplate=\"1\" tempoBpm=\"100\" sketchPath=\"/x/y.tq\">"
                                       "<Notes><Note id=\"1\" pitch=\"30\" start=\"0\" len=\"1\"/><Note id=\"2\" pitch=\"31\" start=\"1\" len=\"1\"/></Notes>"
                                       "</Tonquill>"));
    processor->setSketchFile (folder.getChildFile ("Mine.tq"));
    ASSERT_TRUE (editor->applyTemplateFile (file, false));
    const auto notes = processor->mainSequence.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].nn, 60);
    EXPECT_DOUBLE_EQ (processor->tempoBpm.load(), 100.0);
    EXPECT_EQ (editor->roll.canvas.bannerText, "1 existing note(s) kept - only settings changed");
}

TEST_F (Templates, FilesThatAreNoTemplateAreRefused)
{
    editor->onSaveSketchAsChosen (folder.getChildFile ("Song.tq"));
    const auto sketch = folder.getChildFile ("Song.tq");
    ASSERT_TRUE (sketch.existsAsFile());
    const auto otherRoot = folder.getChildFile ("Other.tqt");
    // Well-formed XML with a different root name. The tempo of 99 would show in the check against
    // 120 after the loop if the file were applied in spite of the refusal.
    otherRoot.replaceWithText ("<?xml version=\"1.0\"?><Settings tempoBpm=\"99\"/>");
    const auto older = folder.getChildFile ("Older.tqt");
    older.replaceWithText ("<?xml version=\"1.0\"?><Orrowin tempoBpm=\"99\"/>");
    const auto broken = folder.getChildFile ("Broken.tqt");
    // The root name is right but its elements are never closed, so this one fails at parsing and
    // not at the name.
    broken.replaceWithText ("<Tonquill tempoBpm=\"99\"><Notes>");
    processor->tempoBpm = 120.0;

    for (const auto& f : { sketch, otherRoot, older, broken })
    {
        warnings.clear();
        EXPECT_FALSE (editor->applyTemplateFile (f, false)) << f.getFileName();
        editor->onOpenTemplateChosen (f);
        // The count covers both calls above: refusing through `applyTemplateFile` and then through
        // `onOpenTemplateChosen` gives one warning in all, not two.
        ASSERT_EQ (warnings.size(), 1u) << f.getFileName();
        EXPECT_EQ (warnings[0], "Open Template|That file is not a Tonquill template.");
    }
    EXPECT_DOUBLE_EQ (processor->tempoBpm.load(), 120.0);
    EXPECT_EQ (processor->mainSequence.getNumNotes(), 1);

    // A folder, a missing file, a cancelled chooser: nothing at all.
    warnings.clear();
    for (const auto& f : { folder, folder.getChildFile ("gone.tqt"), juce::File() })
    {
        EXPECT_FALSE (editor->applyTemplateFile (f, false));
        editor->onOpenTemplateChosen (f);
    }
    EXPECT_TRUE (warnings.empty());
}

TEST_F (Templates, ChoosersStartInTheTemplatesFolderAndIgnoreAClosedEditor)
{
    editor->chooseTemplateToSave();
    editor->chooseTemplateToOpen();
    ASSERT_EQ (choosers.size(), 2u);
    EXPECT_EQ (choosers[0].title, "Save Template");
    EXPECT_TRUE (choosers[0].saving);
    EXPECT_EQ (choosers[1].title, "Open Template");
    EXPECT_FALSE (choosers[1].saving);
    for (const auto& c : choosers)
    {
        EXPECT_EQ (c.patterns, "*.tqt");
        EXPECT_EQ (c.start, templates());
    }
    EXPECT_TRUE (templates().isDirectory());
    EXPECT_EQ (templates().getFileName(), "Tonquill Templates");
    EXPECT_EQ (templates().getParentDirectory(), platform::getUserFolder (platform::UserFolder::documents));

    // The File menu reaches them.
    choosers.clear();
    editor->handleFileMenuResult (fileSaveTemplate);
    editor->handleFileMenuResult (fileOpenTemplate);
    ASSERT_EQ (choosers.size(), 2u);

    // The callback is moved out first so that it can still be called once the editor is gone. It
    // then has to notice that and write nothing.
    auto done = std::move (choosers[0].done);
    editor.reset();
    done (folder.getChildFile ("Late"));
    EXPECT_FALSE (folder.getChildFile ("Late.tqt").exists());
}

TEST_F (Templates, WithoutADocumentsFolderTheApplicationFolderHoldsThem)
{
    const platform::ScopedFolderOverride noDocuments (platform::UserFolder::documents, juce::File());
    const auto f = getTemplatesFolder();
    EXPECT_EQ (f, getAppDataFolder().getChildFile ("Tonquill Templates"));
    EXPECT_TRUE (f.isDirectory());
}

TEST_F (Templates, DefaultTemplateGoesOnceToAFreshEmptyInstrument)
{
    // The loop end serves as the marker: 24 in the template against 8 in each new processor, so
    // the value after opening tells whether the template was applied.
    processor->loopEndBeat = 24.0;
    processor->loopEndManual = true;
    processor->mainSequence.clear();
    const auto saved = saveTemplate (*editor, "Default");
    ASSERT_TRUE (saved.moveFileTo (templates().getChildFile (kDefaultTemplateName)));

    struct Case
    {
        const char* what;
        bool notes, restored, applied;
    };
    // The second and third cases each change one condition from the first, so either notes or a
    // restored state alone must be enough to keep the template away.
    for (const auto& c : { Case { "fresh and empty", false, false, true }, Case { "with notes", true, false, false },
                           Case { "restored", false, true, false } })
    {
        // The state is set up between making the processor and opening the editor, because opening
        // the editor is what applies the default template.
        makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        processor->loopEndBeat = 8.0;
        if (c.notes)
            processor->mainSequence.addNote (60, 0.0, 1.0);
        if (c.restored)
            processor->hasRestoredState = true;
        auto& e = openEditor();
        EXPECT_DOUBLE_EQ (processor->loopEndBeat.load(), c.applied ? 24.0 : 8.0) << c.what;
        EXPECT_TRUE (e.roll.canvas.bannerTitle.isEmpty()) << c.what << ": applied quietly";
    }

    // A folder named like the template is no template.
    templates().getChildFile (kDefaultTemplateName).deleteFile();
    // The file has to be deleted first, as a folder cannot be created under a name that a file
    // still holds.
    templates().getChildFile (kDefaultTemplateName).createDirectory();
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    processor->loopEndBeat = 8.0;
    openEditor();
    EXPECT_DOUBLE_EQ (processor->loopEndBeat.load(), 8.0);
    templates().getChildFile (kDefaultTemplateName).deleteRecursively();
}

TEST (TemplateText, AppliedTipCountsTheNotesKept)
{
    EXPECT_EQ (templateAppliedText (0), "Settings loaded");
    EXPECT_EQ (templateAppliedText (1), "1 existing note(s) kept - only settings changed");
}

TEST (TemplateDocument, OnlyTheFirstSectionOfEachNameIsReplaced)
{
    juce::XmlElement tpl ("Tonquill");
    tpl.setAttribute ("sketchPath", "/a.tq");
    // The marks tell the two sections apart in the joined order below; the current document's
    // section has none and so reads as plain "Notes".
    tpl.createNewChildElement ("Notes")->setAttribute ("mark", "first");
    tpl.createNewChildElement ("Notes")->setAttribute ("mark", "second");
    tpl.createNewChildElement ("Theme");
    juce::XmlElement current ("Tonquill");
    auto* notes = current.createNewChildElement ("Notes");
    notes->createNewChildElement ("Note");
    notes->createNewChildElement ("Note");
    current.createNewChildElement ("CCLanes");

    // Returns the number of notes in the current document, here 2. The template's first "Notes"
    // goes, its second stays in place, and the current sections come after "Theme". Neither
    // document has "TriggerCues", so none appears.
    EXPECT_EQ (keepCurrentMusic (tpl, &current), 2);
    EXPECT_FALSE (tpl.hasAttribute ("sketchPath"));
    juce::StringArray order;
    for (auto* child : tpl.getChildIterator())
        order.add (child->getTagName() + child->getStringAttribute ("mark"));
    EXPECT_EQ (order.joinIntoString (","), "Notessecond,Theme,Notes,CCLanes");

    // Without a current state the template keeps its own sections.
    juce::XmlElement own ("Tonquill");
    own.createNewChildElement ("Notes")->createNewChildElement ("Note");
    // Gives 0 although the template has a note of its own, since the result counts kept notes and
    // there is no current state to keep any from.
    EXPECT_EQ (keepCurrentMusic (own, nullptr), 0);
    EXPECT_NE (own.getChildByName ("Notes"), nullptr);

    juce::XmlElement saved ("Tonquill");
    saved.setAttribute ("sketchPath", "/a.tq");
    // Unlike the replacement above, this removes repeated sections too: of five children, both
    // "Notes", "TriggerCues" and "CCLanes" go and one is left.
    for (const auto* name : { "Notes", "TriggerCues", "CCLanes", "Notes", "Theme" })
        saved.createNewChildElement (name);
    makeTemplateDocument (saved);
    EXPECT_EQ (saved.getNumChildElements(), 1);
    EXPECT_EQ (saved.getStringAttribute ("isTemplate"), "1");
    EXPECT_FALSE (saved.hasAttribute ("sketchPath"));
}

} // namespace
} // namespace tq::test
