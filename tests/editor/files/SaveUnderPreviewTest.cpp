// Every write of the sketch made while a tool dialog previews in the notes (Ctrl+S, Save As,
// an autosave, the host's state on its thread or another, a template) stores the notes and groove as the dialog's Cancel
// would give them back; the preview stays in the notes and the dialog stays open.

#include "SketchFileFixture.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "support/ProcessorOfType.h"

#include <algorithm>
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
    for (const auto& n : notes)
        out.emplace_back (n.nn, n.start);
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
