// Every write of the sketch made while a tool dialog previews in the notes (Ctrl+S, Save As,
// an autosave, the host's state on its thread or another, a template) stores the notes and groove as the dialog's Cancel
// would give them back; the preview stays in the notes and the dialog stays open.

#include "SketchFileFixture.h"

#include "editor/files/UnkeptWork.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "support/ProcessorOfType.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

namespace tq::test
{
namespace
{

using Keys = std::vector<std::pair<int, double>>;

Keys keysAndStarts (const std::vector<NoteData>& notes)
{
    Keys out;
    for (const auto& n : notes)  // (to a millionth: a file holds starts rounded)
        out.emplace_back (n.nn, std::round (n.start * 1.0e6) / 1.0e6);
    std::sort (out.begin(), out.end());
    return out;
}

// The notes and groove swing of a state as a processor loading it reads them.
struct Loaded
{
    Keys mainNotes, verseNotes;
    double grooveSwing = 0.0;
};

Loaded load (const void* data, size_t size)
{
    auto fresh = makeProcessorOfType (juce::AudioProcessor::wrapperType_Standalone);
    fresh->setStateInformation (data, static_cast<int> (size));
    Loaded out;
    out.mainNotes = keysAndStarts (fresh->mainSequence.getNotes());
    for (const auto& p : fresh->patternList.patterns)
        if (p->name == "Verse" && p->sequence != nullptr)
            out.verseNotes = keysAndStarts (p->sequence->getNotes());
    out.grooveSwing = fresh->playbackGroove.swing.load();
    return out;
}

Loaded loadFile (const juce::File& f)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (f.loadFileAsData (bytes)) << f.getFullPathName();
    return load (bytes.getData(), bytes.getSize());
}

class SaveUnderPreview : public SketchFileTest
{
protected:
    bool key (juce::juce_wchar c, int modifiers)
    {
        return editor->roll.keyPressed (juce::KeyPress (static_cast<int> (juce::CharacterFunctions::toUpperCase (c)),
                                                        juce::ModifierKeys (modifiers), c));
    }

    enum class Way { ctrlS, saveAs, autosave, hostState, hostThread, templateSave };
    enum class Tool { quantize, groove };

    // What the write stored, read back the way a later session reads it.
    Loaded write (Way way)
    {
        const auto sketch = folder.getChildFile ("song.tq");
        switch (way)
        {
            case Way::ctrlS:
                processor->setSketchFile (sketch);
                EXPECT_TRUE (key ('s', juce::ModifierKeys::ctrlModifier));
                return loadFile (sketch);
            case Way::saveAs:
            {
                const auto chosen = folder.getChildFile ("other.tq");
                editor->onSaveSketchAsChosen (chosen);
                return loadFile (chosen);
            }
            case Way::autosave:
            {
                auto& s = AppSettings::getInstance();
                s.autosaveEnabled = true;
                s.autosaveNextToSketch = true;
                s.autosaveIntervalMin = 1;
                EXPECT_TRUE (sketch.replaceWithText ("x"));
                processor->setSketchFile (sketch);
                editor->sketchFiles.monotonicMs = [] { return 61000.0; };
                editor->sketchFiles.autosaveClockStarted = true;  // a minute ago
                editor->sketchFiles.autosaveClockMs = 0.0;
                editor->autosaveSketch();
                const auto files = folder.findChildFiles (juce::File::findFiles, false, "*-autosave-*.tq");
                EXPECT_EQ (files.size(), 1);
                return files.isEmpty() ? Loaded {} : loadFile (files.getFirst());
            }
            case Way::hostState:
            {
                juce::MemoryBlock state;
                processor->getStateInformation (state);
                return load (state.getData(), state.getSize());
            }
            case Way::hostThread:  // a host asking on a thread of its own, after the editor's ticks
            {
                juce::MemoryBlock state;
                std::thread host ([this, &state] { processor->getStateInformation (state); });
                host.join();
                return load (state.getData(), state.getSize());
            }
            case Way::templateSave:
            {
                const auto chosen = folder.getChildFile ("mine.tqt");
                editor->onSaveTemplateChosen (chosen);
                const auto root = juce::parseXML (chosen);
                Loaded out;
                if (root != nullptr)
                    out.grooveSwing = root->getDoubleAttribute ("grooveSwing");
                EXPECT_NE (root, nullptr);
                return out;
            }
        }
        return {};
    }

    // Shift+Q on every note, or the Groove command with its swing turned up.
    void openPreview (Tool tool)
    {
        ASSERT_TRUE (key ('a', juce::ModifierKeys::ctrlModifier));
        if (tool == Tool::quantize)
        {
            ASSERT_TRUE (key ('Q', juce::ModifierKeys::shiftModifier));
            ASSERT_NE (editor->roll.editDialogs.quantizeDialog, nullptr);
            return;
        }
        editor->roll.commandHooks.showGrooveDialog();
        auto* dialog = editor->roll.editDialogs.grooveDialog.get();
        ASSERT_NE (dialog, nullptr);
        auto settings = dialog->settings;
        settings.swing = 0.6f;
        dialog->onChange (settings);
    }

    bool previewOpen (Tool tool) const
    {
        return tool == Tool::quantize ? editor->roll.editDialogs.quantizeDialog != nullptr
                                      : editor->roll.editDialogs.grooveDialog != nullptr;
    }
};

// A host saving on a thread of its own between a step of a tool's preview and the editor's next
// tick (no tick runs in these cases, so the save lands in that window every time): the stored
// notes are those the tool's Cancel gives back, and after Apply those applied.
class SaveUnderPreviewStep : public SaveUnderPreview
{
protected:
    enum class Tool { quantize, groove, arpeggiate, strum };
    enum class Step { opened, changed, applied };

    Keys committed, shown;

    // Three notes in turn, or one chord (what Strum spreads).
    void setUp (bool onPattern, bool chord = false)
    {
        freshEditor (juce::AudioProcessor::wrapperType_Standalone);
        auto& patterns = processor->patternList;
        patterns.bindMainSequence (processor->mainSequence);
        auto& verse = patterns.addPattern ("Verse", 8.0);
        if (onPattern)
            editor->selectPatternForEditing (verse.id, 0.0);
        auto& seq = *editor->roll.getSequence();
        seq.clear();
        for (const auto& [nn, start] : chord ? Keys { { 60, 1.0 }, { 64, 1.0 }, { 67, 1.0 } }
                                             : Keys { { 60, 1.07 }, { 64, 2.55 }, { 67, 3.3 } })
            seq.addNote (nn, start, 0.4);
        editor->roll.refreshNoteCache();
        committed = keysAndStarts (seq.getNotes());
        for (int i = 0; i < 2; ++i)
            editor->runTick();
    }

    Keys notesNow() const { return keysAndStarts (editor->roll.getSequence()->getNotes()); }

    void open (Tool tool)
    {
        auto& roll = editor->roll;
        ASSERT_TRUE (key ('a', juce::ModifierKeys::ctrlModifier));
        switch (tool)
        {
            case Tool::quantize:
                ASSERT_TRUE (key ('Q', juce::ModifierKeys::shiftModifier));
                ASSERT_NE (roll.editDialogs.quantizeDialog, nullptr);
                break;
            case Tool::groove:
            {
                roll.commandHooks.showGrooveDialog();
                auto* dialog = roll.editDialogs.grooveDialog.get();
                ASSERT_NE (dialog, nullptr);
                dialog->settings.swing = 0.6f;
                dialog->onChange (dialog->settings);
                break;
            }
            case Tool::arpeggiate:
                roll.showArpDialog();
                ASSERT_NE (roll.editDialogs.arpDialog, nullptr);
                break;
            case Tool::strum:
                roll.showStrumDialog();
                ASSERT_NE (roll.editDialogs.strumDialog, nullptr);
                roll.editDialogs.strumDialog->onPreview();
                break;
        }
    }

    // One more step of the open preview, with other settings where the tool has them.
    void change (Tool tool)
    {
        auto& d = editor->roll.editDialogs;
        switch (tool)
        {
            case Tool::quantize:
            {
                auto settings = d.quantizeDialog->settings;
                settings.startStrength = 0.5f;
                d.quantizeDialog->settings = settings;
                d.quantizeDialog->onChange (settings);
                break;
            }
            case Tool::groove:
            {
                auto settings = d.grooveDialog->settings;
                settings.swing = 0.35f;
                d.grooveDialog->settings = settings;
                d.grooveDialog->onChange (settings);
                break;
            }
            case Tool::arpeggiate: d.arpDialog->updatePreview(); break;
            case Tool::strum:
                d.strumDialog->amountBeats = 0.5;
                d.strumDialog->onPreview();
                break;
        }
    }

    void apply (Tool tool)
    {
        auto& d = editor->roll.editDialogs;
        switch (tool)
        {
            case Tool::quantize: d.quantizeDialog->onApply(); break;
            case Tool::groove: d.grooveDialog->onBake(); break;
            case Tool::arpeggiate: d.arpDialog->onApply(); break;
            case Tool::strum: d.strumDialog->onApply(); break;
        }
    }

    void cancel (Tool tool)
    {
        auto& d = editor->roll.editDialogs;
        switch (tool)
        {
            case Tool::quantize: d.quantizeDialog->onCancel(); break;
            case Tool::groove: d.grooveDialog->onCancel(); break;
            case Tool::arpeggiate: d.arpDialog->onCancel(); break;
            case Tool::strum: d.strumDialog->onCancel(); break;
        }
    }

    Loaded hostSavesOnItsThread()
    {
        juce::MemoryBlock state;
        std::thread host ([this, &state] { processor->getStateInformation (state); });
        host.join();
        return load (state.getData(), state.getSize());
    }
};

TEST_F (SaveUnderPreviewStep, AHostSavingOnItsThreadRightAfterAPreviewStepStoresNoPreview)
{
    struct Case
    {
        Tool tool;
        Step step;
        bool onPattern;
    };
    const Case cases[] = {
        { Tool::quantize, Step::opened, false },   { Tool::quantize, Step::changed, false },
        { Tool::quantize, Step::changed, true },   { Tool::quantize, Step::applied, false },
        { Tool::groove, Step::opened, false },     { Tool::groove, Step::changed, false },
        { Tool::groove, Step::applied, false },    { Tool::arpeggiate, Step::opened, false },
        { Tool::arpeggiate, Step::changed, true }, { Tool::arpeggiate, Step::applied, false },
        { Tool::strum, Step::opened, false },      { Tool::strum, Step::changed, false },
        { Tool::strum, Step::applied, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("tool " + juce::String (static_cast<int> (c.tool)) + " step " + juce::String (static_cast<int> (c.step))
                      + (c.onPattern ? " on a pattern" : ""));
        setUp (c.onPattern, c.tool == Tool::strum);
        const double swing = processor->playbackGroove.swing.load();
        open (c.tool);
        if (c.step != Step::opened)
            editor->runTick();  // the tick takes the notes without the preview exactly
        if (c.step == Step::changed)
            change (c.tool);
        if (c.step == Step::applied)
            apply (c.tool);
        const auto now = notesNow();
        if (c.step == Step::applied)
        {
            ASSERT_NE (now, committed) << "Apply changed the notes";
        }
        else if (c.tool != Tool::strum || c.step == Step::changed)
        {
            ASSERT_NE (now, committed) << "the tool previews in the notes";
        }

        const auto stored = hostSavesOnItsThread();
        const auto& notes = c.onPattern ? stored.verseNotes : stored.mainNotes;
        EXPECT_EQ (notes, c.step == Step::applied ? now : committed);
        if (c.tool == Tool::groove && c.step != Step::applied)
        {
            EXPECT_NEAR (stored.grooveSwing, swing, 1.0e-6) << "the preview's groove was stored";
        }
        if (c.step != Step::applied)
        {
            cancel (c.tool);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            EXPECT_EQ (notesNow(), committed);
        }
        EXPECT_TRUE (warnings.empty());
    }
}

// Saved with a tool previewing, then cancelled: the notes equal the file's, so nothing is
// unsaved (autosave, the close and open questions); Apply after the save leaves them changed.
TEST_F (SaveUnderPreviewStep, CancelAfterASaveUnderAPreviewLeavesNothingUnsaved)
{
    struct Case
    {
        Tool tool;
        bool applyAfter;
        bool onPattern;
    };
    const Case cases[] = {
        { Tool::quantize, false, false }, { Tool::quantize, true, false }, { Tool::quantize, false, true },
        { Tool::groove, false, false },   { Tool::arpeggiate, false, true }, { Tool::arpeggiate, true, false },
        { Tool::strum, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("tool " + juce::String (static_cast<int> (c.tool)) + (c.applyAfter ? " applied" : " cancelled")
                      + (c.onPattern ? " on a pattern" : ""));
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            f.deleteFile();
        setUp (c.onPattern, c.tool == Tool::strum);
        const auto sketch = folder.getChildFile ("song.tq");
        processor->setSketchFile (sketch);
        ASSERT_TRUE (key ('s', juce::ModifierKeys::ctrlModifier));
        ASSERT_FALSE (workChangedSinceKept (*editor));
        open (c.tool);
        change (c.tool);
        editor->runTick();
        ASSERT_TRUE (workChangedSinceKept (*editor)) << "the preview is not in the file";
        ASSERT_TRUE (key ('s', juce::ModifierKeys::ctrlModifier));
        EXPECT_FALSE (workChangedSinceKept (*editor)) << "saved";
        if (c.applyAfter)
            apply (c.tool);
        else
            cancel (c.tool);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        editor->runTick();
        EXPECT_EQ (notesNow() == committed, ! c.applyAfter);
        EXPECT_EQ (workChangedSinceKept (*editor), c.applyAfter);
        EXPECT_EQ (hasUnkeptWork (*editor), c.applyAfter);
        // The host's state says so too (a project reopened asks nothing).
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        const auto root = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getIntAttribute ("dirty"), c.applyAfter && ! c.onPattern ? 1 : 0);
        EXPECT_TRUE (warnings.empty());
    }
}

TEST_F (SaveUnderPreview, EveryWriteStoresTheNotesWithoutThePreview)
{
    struct Case
    {
        Way way;
        Tool tool;
        bool onPattern;  // the roll edits a pattern of its own, not the main notes
    };
    const Case cases[] = {
        { Way::ctrlS, Tool::quantize, false },     { Way::saveAs, Tool::quantize, false },
        { Way::autosave, Tool::quantize, false },  { Way::hostState, Tool::quantize, false },
        { Way::hostState, Tool::quantize, true },  { Way::ctrlS, Tool::quantize, true },
        { Way::ctrlS, Tool::groove, false },       { Way::hostState, Tool::groove, false },
        { Way::templateSave, Tool::groove, false }, { Way::hostThread, Tool::quantize, false },
        { Way::hostThread, Tool::quantize, true },  { Way::hostThread, Tool::groove, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (static_cast<int> (c.way)) + " tool " + juce::String (static_cast<int> (c.tool))
                      + (c.onPattern ? " on a pattern" : ""));
        freshEditor (juce::AudioProcessor::wrapperType_Standalone);
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            f.deleteFile();
        auto& patterns = processor->patternList;
        patterns.bindMainSequence (processor->mainSequence);
        auto& verse = patterns.addPattern ("Verse", 8.0);
        if (c.onPattern)
            editor->selectPatternForEditing (verse.id, 0.0);
        auto& seq = *editor->roll.getSequence();
        seq.clear();
        for (const auto& [nn, start] : Keys { { 60, 1.07 }, { 64, 2.55 }, { 67, 3.3 } })
            seq.addNote (nn, start, 0.4);
        editor->roll.refreshNoteCache();
        const auto committed = keysAndStarts (seq.getNotes());
        const double swing = processor->playbackGroove.swing.load();

        openPreview (c.tool);
        for (int i = 0; i < 2; ++i)  // the editor's exchange gives the processor the roll's groove
            editor->runTick();
        const auto preview = keysAndStarts (seq.getNotes());
        ASSERT_NE (preview, committed) << "the dialog previews in the notes";
        if (c.tool == Tool::groove)
        {
            ASSERT_NE (processor->playbackGroove.swing.load(), swing) << "the groove previews";
        }

        const auto stored = write (c.way);
        if (c.way != Way::templateSave)
        {
            EXPECT_EQ (c.onPattern ? stored.verseNotes : stored.mainNotes, committed) << "the preview was stored";
        }
        EXPECT_NEAR (stored.grooveSwing, swing, 1.0e-6) << "the preview's groove was stored";
        EXPECT_TRUE (previewOpen (c.tool)) << "the write closed the dialog";
        EXPECT_EQ (keysAndStarts (seq.getNotes()), preview) << "the preview goes on";
        if (c.tool == Tool::quantize)
            editor->roll.editDialogs.quantizeDialog->onCancel();
        else
            editor->roll.editDialogs.grooveDialog->onCancel();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_EQ (keysAndStarts (seq.getNotes()), committed);
        EXPECT_TRUE (warnings.empty());
    }
}

} // namespace
} // namespace tq::test
