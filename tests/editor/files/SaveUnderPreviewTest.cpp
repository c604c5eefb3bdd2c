// Every write of the sketch made while a tool dialog previews in the notes (Ctrl+S, Save As,
// an autosave, the host's state on its thread or another, a template) stores the notes and groove as the dialog's Cancel
// would give them back; the preview stays in the notes and the dialog stays open.

#include "SketchFileFixture.h"

#include "editor/files/UnkeptWork.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/lanes/RollExpressionPanelState.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "support/ProcessorOfType.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tq::test
{
namespace
{

using Keys = std::vector<std::pair<int, double>>;

// Pitch and start alone make the key, so two vectors compare equal whatever order the notes were
// stored in, and a change of length alone goes unseen here (shapesOf catches that). Notes added as
// 64 at 2.55 and 60 at 1.07 come back as (60, 1.07), (64, 2.55).
Keys keysAndStarts (const std::vector<NoteData>& notes)
{
    Keys out;
    for (const auto& n : notes)  // (to a millionth: a file holds starts rounded)
        out.emplace_back (n.nn, std::round (n.start * 1.0e6) / 1.0e6);
    std::sort (out.begin(), out.end());
    return out;
}

// What a tool may change of each note, sorted.
std::vector<std::string> shapesOf (const std::vector<NoteData>& notes)
{
    const auto r = [] (double v) { return juce::String (std::round (v * 1.0e6) / 1.0e6); };
    std::vector<std::string> out;
    for (const auto& n : notes)
    {
        // Of the LFO only the number of entries goes into the text, so a change that keeps that
        // number does not show in it.
        auto text = juce::String (n.nn) + "@" + r (n.start) + "+" + r (n.len) + (n.chop ? " chopped" : "") + " lfo "
                    + juce::String (static_cast<int> (n.LFO.size()));
        for (const auto& q : n.PP)
            text << " " << r (q.t) << "/" << r (q.p);
        out.push_back (text.toStdString());
    }
    // The order is that of text, not of pitch ("100@" sorts before "60@"). That is enough for
    // comparing, and std::set_difference in the hand edit test needs both its ranges sorted the
    // same way.
    std::sort (out.begin(), out.end());
    return out;
}

using LanePoints = std::map<std::string, std::vector<std::pair<double, double>>>;

// Points are grouped by lane name and keep their order in the lane. Lanes sharing a name would run
// together, and a lane without points gets no entry, so it compares equal to a lane that is not
// there.
LanePoints lanePoints (const CCLaneList& lanes)
{
    LanePoints out;
    for (const auto& lane : lanes)
        for (const auto& q : lane.points)
            out[lane.name].emplace_back (std::round (q.t * 1.0e6) / 1.0e6, std::round (q.v * 1.0e6) / 1.0e6);
    return out;
}

// The notes, controller lanes and groove swing of a state as a processor loading it reads them.
struct Loaded
{
    // verseNotes is filled from a pattern named "Verse", the name the tests give the one they add,
    // and stays empty if the state has none. Lanes and shapes are read from the main sequence
    // alone.
    Keys mainNotes, verseNotes;
    LanePoints mainLanes;
    std::vector<std::string> mainShapes;  // (shapesOf)
    double grooveSwing = 0.0;
};

// A new processor reads the bytes on every call, so nothing the tested processor still holds in
// memory can make a bad state look right.
Loaded load (const void* data, size_t size)
{
    auto fresh = makeProcessorOfType (juce::AudioProcessor::wrapperType_Standalone);
    fresh->setStateInformation (data, static_cast<int> (size));
    Loaded out;
    out.mainNotes = keysAndStarts (fresh->mainSequence.getNotes());
    out.mainLanes = lanePoints (fresh->mainSequence.getCCLanes());
    out.mainShapes = shapesOf (fresh->mainSequence.getNotes());
    for (const auto& p : fresh->patternList.patterns)
        if (p->name == "Verse" && p->sequence != nullptr)
            out.verseNotes = keysAndStarts (p->sequence->getNotes());
    out.grooveSwing = fresh->playbackGroove.swing.load();
    return out;
}

// The read is checked with EXPECT because gtest's ASSERT macros need a function returning void.
// After a failed read the test goes on, and the comparisons in the caller fail as well.
Loaded loadFile (const juce::File& f)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (f.loadFileAsData (bytes)) << f.getFullPathName();
    return load (bytes.getData(), bytes.getSize());
}

// A case opens a preview with openPreview, stores through one of the ways in write, compares what
// came back, and then uses previewOpen to see that the dialog outlived the write.
class SaveUnderPreview : public SketchFileTest
{
protected:
    // The key code is the upper case letter while the text character stays as given: 's' with Ctrl
    // goes in as code 'S' and character 's'. The result is the roll's own answer, so a caller
    // asserting it also checks that the roll took the key.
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
                // The sketch gets its file before the key is pressed, so the save has song.tq to
                // write to, and that is the file read back below.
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
                // The sketch's own file holds a text that is no sketch. The notes returned are
                // read from the one file matching the autosave pattern, not from this one.
                EXPECT_TRUE (sketch.replaceWithText ("x"));
                processor->setSketchFile (sketch);
                // The clock is set by hand instead of waiting: started at 0 ms and now at 61000
                // ms, it is past the interval of 1 minute (60000 ms), so a single autosaveSketch
                // call is due to write. Without the started flag the first call would only start
                // the clock.
                editor->sketchFiles.monotonicMs = [] { return 61000.0; };
                editor->sketchFiles.autosaveClockStarted = true;  // a minute ago
                editor->sketchFiles.autosaveClockMs = 0.0;
                editor->autosaveSketch();
                const auto files = folder.findChildFiles (juce::File::findFiles, false, "*-autosave-*.tq");
                EXPECT_EQ (files.size(), 1);
                // With no autosave file an empty Loaded goes back, so the caller's comparison of
                // the notes fails instead of a missing file being opened.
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
                // The calling thread waits in join and handles no messages meanwhile, so
                // getStateInformation has to finish without any help from it. The join also comes
                // before the read of state, which the two threads share.
                std::thread host ([this, &state] { processor->getStateInformation (state); });
                host.join();
                return load (state.getData(), state.getSize());
            }
            case Way::templateSave:
            {
                const auto chosen = folder.getChildFile ("mine.tqt");
                editor->onSaveTemplateChosen (chosen);
                // A template is read as plain XML and not through load, and only its swing is
                // taken. The notes of the result stay empty, which is why the caller leaves them
                // out for this way.
                const auto root = juce::parseXML (chosen);
                Loaded out;
                if (root != nullptr)
                    out.grooveSwing = root->getDoubleAttribute ("grooveSwing");
                EXPECT_NE (root, nullptr);
                return out;
            }
        }
        // Every enumerator returns inside the switch, so this only gives the function a result for
        // a value outside the enum.
        return {};
    }

    // Shift+Q on every note, or the Groove command with its swing turned up.
    void openPreview (Tool tool)
    {
        // Both tools work on the selection, so all notes are selected first. A failing ASSERT
        // leaves this helper but not the test; the caller's check that the notes changed then
        // stops the case.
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
        // The changed copy goes straight to onChange, the callback through which the dialog hands
        // its settings to the preview. The dialog's own settings keep their old swing here.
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
    // This enum hides the base class's Tool, so openPreview and previewOpen, which take the
    // base's, do not accept these values; open, change, apply and cancel below take their place.
    enum class Tool { quantize, groove, arpeggiate, strum };
    // How far the tool has come when the host saves: opened is straight after opening with no tick
    // since, while changed and applied have one tick after the opening and then one more step with
    // none after it.
    enum class Step { opened, changed, applied };

    // The notes as they stand before any tool opens, which Cancel must give back. setUp fills this
    // anew for each case.
    Keys committed, shown;

    // Three notes in turn, or one chord (what Strum spreads).
    void setUp (bool onPattern, bool chord = false)
    {
        // Each case starts from a new editor and processor, so no dialog, groove or pattern is
        // left from the case before. References into the old ones are dead after this call.
        freshEditor (juce::AudioProcessor::wrapperType_Standalone);
        auto& patterns = processor->patternList;
        patterns.bindMainSequence (processor->mainSequence);
        auto& verse = patterns.addPattern ("Verse", 8.0);
        // The pattern is selected before the sequence is asked for below; the other way round, seq
        // would be the main notes and the tool would preview in another sequence than the one
        // filled here.
        if (onPattern)
            editor->selectPatternForEditing (verse.id, 0.0);
        auto& seq = *editor->roll.getSequence();
        seq.clear();
        // The single notes start off the beat, which leaves Quantize something to move. The
        // chord's three notes share the start 1.0, so any spread by Strum shows as a changed
        // start.
        for (const auto& [nn, start] : chord ? Keys { { 60, 1.0 }, { 64, 1.0 }, { 67, 1.0 } }
                                             : Keys { { 60, 1.07 }, { 64, 2.55 }, { 67, 3.3 } })
            seq.addNote (nn, start, 0.4);
        // The notes were written into the sequence directly and not through the roll, so its cache
        // is brought up to date before a key or tool works on them.
        editor->roll.refreshNoteCache();
        committed = keysAndStarts (seq.getNotes());
        // These ticks run while the notes are still free of any preview, so the editor has seen
        // the committed notes before a tool opens.
        for (int i = 0; i < 2; ++i)
            editor->runTick();
    }

    // Reads through the roll, so it follows whichever sequence is being edited, the main notes or
    // the pattern, with the preview in it if one is open.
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
                // Unlike in openPreview the dialog's own settings are changed too. change copies
                // them later, so its step starts from these and goes from a swing of 0.6 to 0.35.
                dialog->settings.swing = 0.6f;
                dialog->onChange (dialog->settings);
                break;
            }
            case Tool::arpeggiate:
                // Opening is enough for this tool to preview: the test for a host's save expects
                // changed notes right after this call, with no callback called by hand.
                roll.showArpDialog();
                ASSERT_NE (roll.editDialogs.arpDialog, nullptr);
                break;
            case Tool::strum:
                roll.showStrumDialog();
                ASSERT_NE (roll.editDialogs.strumDialog, nullptr);
                // Asks for a preview with the amount the dialog opens with. Whether that already
                // moves a note is left open by the tests; only after change, with half a beat,
                // must the notes differ.
                roll.editDialogs.strumDialog->onPreview();
                break;
        }
    }

    // One more step of the open preview, with other settings where the tool has them.
    void change (Tool tool)
    {
        // The tool's dialog has to be open, as its pointer is used unchecked. Settings are stored
        // in the dialog as well as passed to the callback, so that both agree when apply or cancel
        // follows.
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
            // No setting changes here; the same preview is worked out once more, which is a step
            // of its own over notes that already hold a preview.
            case Tool::arpeggiate: d.arpDialog->updatePreview(); break;
            case Tool::strum:
                d.strumDialog->amountBeats = 0.5;
                d.strumDialog->onPreview();
                break;
        }
    }

    void apply (Tool tool)
    {
        // The callbacks stand in for the dialogs' buttons. Groove's is named onBake, the others'
        // onApply. The dialog must be open, and after this its pointer should not be relied on.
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

    // The caller must run no tick between the step under test and this call, since a tick would
    // give the editor its chance to catch up and the window being tested would be gone.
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
        // Taken before the tool opens, because a groove preview changes the processor's swing and
        // the starting value could not be read afterwards.
        const double swing = processor->playbackGroove.swing.load();
        open (c.tool);
        if (c.step != Step::opened)
            editor->runTick();  // the tick takes the notes without the preview exactly
        if (c.step == Step::changed)
            change (c.tool);
        if (c.step == Step::applied)
            apply (c.tool);
        // The notes as the roll shows them at the moment of the save: with the preview in them, or
        // as applied. After Apply they are what the state has to hold.
        const auto now = notesNow();
        if (c.step == Step::applied)
        {
            ASSERT_NE (now, committed) << "Apply changed the notes";
        }
        else if (c.tool != Tool::strum || c.step == Step::changed)
        {
            // Strum just opened is left out, as its first amount need not move a note. For the
            // rest this check gives the comparison below its meaning: if the preview equalled the
            // committed notes, storing it would go unnoticed.
            ASSERT_NE (now, committed) << "the tool previews in the notes";
        }

        const auto stored = hostSavesOnItsThread();
        const auto& notes = c.onPattern ? stored.verseNotes : stored.mainNotes;
        // For Quantize on the main notes after a change, the state must hold starts 1.07, 2.55 and
        // 3.3 while the roll shows others. After Apply the same comparison expects the roll's
        // notes.
        EXPECT_EQ (notes, c.step == Step::applied ? now : committed);
        if (c.tool == Tool::groove && c.step != Step::applied)
        {
            EXPECT_NEAR (stored.grooveSwing, swing, 1.0e-6) << "the preview's groove was stored";
        }
        if (c.step != Step::applied)
        {
            cancel (c.tool);
            // Pending messages get 10 ms, so that anything the cancel posted for later has run
            // before the notes are read.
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
        // song.tq from the case before goes first, so what this case finds on disk was written by
        // this case.
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            f.deleteFile();
        setUp (c.onPattern, c.tool == Tool::strum);
        const auto sketch = folder.getChildFile ("song.tq");
        processor->setSketchFile (sketch);
        // This first save makes the committed notes the kept state. The check after it matters:
        // were the work counted as changed already, the later checks could not tell what the
        // preview did.
        ASSERT_TRUE (key ('s', juce::ModifierKeys::ctrlModifier));
        ASSERT_FALSE (workChangedSinceKept (*editor));
        open (c.tool);
        change (c.tool);
        editor->runTick();
        ASSERT_TRUE (workChangedSinceKept (*editor)) << "the preview is not in the file";
        // Saved a second time with the preview still in the notes. The file gets the committed
        // notes, yet the work must count as kept although the roll shows something else.
        ASSERT_TRUE (key ('s', juce::ModifierKeys::ctrlModifier));
        EXPECT_FALSE (workChangedSinceKept (*editor)) << "saved";
        if (c.applyAfter)
            apply (c.tool);
        else
            cancel (c.tool);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        editor->runTick();
        // One comparison serves both ends: after Cancel the notes must equal the committed ones
        // (true on both sides), after Apply they must differ (false on both sides).
        EXPECT_EQ (notesNow() == committed, ! c.applyAfter);
        EXPECT_EQ (workChangedSinceKept (*editor), c.applyAfter);
        EXPECT_EQ (hasUnkeptWork (*editor), c.applyAfter);
        // The host's state says so too (a project reopened asks nothing).
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        const auto root = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
        ASSERT_NE (root, nullptr);
        // The condition reads as (applied and not on a pattern) ? 1 : 0. Quantize applied on the
        // main notes expects 1, Arpeggiate cancelled on a pattern expects 0. No case here applies
        // on a pattern.
        EXPECT_EQ (root->getIntAttribute ("dirty"), c.applyAfter && ! c.onPattern ? 1 : 0);
        EXPECT_TRUE (warnings.empty());
    }
}

// Each case fills a sequence, opens a preview, stores it one way and reads the result back, then
// checks that the preview is still there and that Cancel returns the committed notes.
TEST_F (SaveUnderPreview, EveryWriteStoresTheNotesWithoutThePreview)
{
    struct Case
    {
        Way way;
        Tool tool;
        bool onPattern;  // the roll edits a pattern of its own, not the main notes
    };
    // The template way is paired with Groove only, since the swing is all that is read back from a
    // template and Quantize does not change it.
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
        // The autosave way expects exactly one autosave file in the folder, so files left by
        // earlier cases would break its count.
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
        // Used twice: it must differ from the committed notes before the write, and the notes must
        // still equal it after the write.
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
        // Checked for Quantize as well, where the swing was never touched and has to come back as
        // it was.
        EXPECT_NEAR (stored.grooveSwing, swing, 1.0e-6) << "the preview's groove was stored";
        EXPECT_TRUE (previewOpen (c.tool)) << "the write closed the dialog";
        // A write may leave the preview out of what it stores but not out of the roll. One that
        // took the preview out of the notes and did not put it back would fail here.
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

// A hand edit in the roll while a tool previews (a note placed with the pencil, a point of a
// controller lane deleted from its menu), and a host saving on its thread before the editor's
// next tick (no tick runs here): the state holds the edit and no preview, as the tool's Cancel
// then leaves the notes and lanes. Each tool's own step before the edit stores no preview.
TEST_F (SaveUnderPreviewStep, AHandEditUnderAPreviewIsStoredAtOnceAsCancelLeavesIt)
{
    using Step = std::function<void (PianoRollEditor&)>;
    // One row per tool. The steps get the roll and look their dialog up when they run, because no
    // dialog exists yet while the table is built. change may be empty, as for unison, and is
    // tested before it is called.
    struct Previewing
    {
        const char* name;
        Step open, change, cancel;
        // onLane marks tools that preview in a controller lane instead of the notes; chord asks
        // setUp for three notes with one start, which Strum needs.
        bool onLane = false, chord = false;
    };
    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // preview has changed without a message loop or a tick.
    const auto slider = [] (juce::Slider& s, double v) { s.setValue (v, juce::sendNotificationSync); };
    // The callback is a member of the dialog it deletes. Taken by value, the function lives in
    // this parameter until the call has returned, and an empty one is skipped.
    const auto copyCall = [] (std::function<void()> f) { if (f) f(); };  // the call deletes the dialog
    const std::vector<Previewing> tools {
        { "quantize", [this] (PianoRollEditor&) { open (Tool::quantize); }, [this] (PianoRollEditor&) { change (Tool::quantize); },
          [this] (PianoRollEditor&) { cancel (Tool::quantize); } },
        { "groove", [this] (PianoRollEditor&) { open (Tool::groove); }, [this] (PianoRollEditor&) { change (Tool::groove); },
          [this] (PianoRollEditor&) { cancel (Tool::groove); } },
        { "arpeggiate", [this] (PianoRollEditor&) { open (Tool::arpeggiate); }, [this] (PianoRollEditor&) { change (Tool::arpeggiate); },
          [this] (PianoRollEditor&) { cancel (Tool::arpeggiate); } },
        { "strum", [this] (PianoRollEditor&) { open (Tool::strum); }, [this] (PianoRollEditor&) { change (Tool::strum); },
          [this] (PianoRollEditor&) { cancel (Tool::strum); }, false, true },
        { "unison", [this] (PianoRollEditor&) { ASSERT_TRUE (key ('u', 0)); }, {},
          [copyCall] (PianoRollEditor& r) { copyCall (r.editDialogs.unisonDialog->onCancel); } },
        { "ramp", [this] (PianoRollEditor&) { ASSERT_TRUE (key ('r', juce::ModifierKeys::ctrlModifier)); },
          [slider] (PianoRollEditor& r) { slider (r.editDialogs.rampDialog->depthSlider, 5.0); },
          [copyCall] (PianoRollEditor& r) { copyCall (r.editDialogs.rampDialog->onCancel); } },
        { "chop", [this] (PianoRollEditor&) { ASSERT_TRUE (key ('k', 0)); },
          [slider] (PianoRollEditor& r) { slider (r.editDialogs.chopDialog->slicesSlider, 6.0); },
          [copyCall] (PianoRollEditor& r) { copyCall (r.editDialogs.chopDialog->onCancel); } },
        { "lfo generator", [this] (PianoRollEditor&) { ASSERT_TRUE (key ('l', juce::ModifierKeys::ctrlModifier)); },
          [slider] (PianoRollEditor& r) { slider (r.editDialogs.lfoDialog->cyclesSlider, 3.0); },
          [copyCall] (PianoRollEditor& r) { copyCall (r.lfoGen.generator->onCancel); } },
        { "simplify",
          [this] (PianoRollEditor&) { ASSERT_TRUE (key ('q', juce::ModifierKeys::ctrlModifier)); },
          [copyCall] (PianoRollEditor& r)
          {
              // The options are written past the dialog's controls, so the grid's selection is
              // synced and the change callback called by hand, as a click would otherwise cause.
              auto& d = *r.simplify.pitchDialog;
              d.options.mode = 1;
              d.options.strength = 1.0;
              d.syncGridSelection();
              copyCall (d.onOptionsChanged);
          },
          [copyCall] (PianoRollEditor& r) { copyCall (r.simplify.pitchDialog->onCancel); } },
        { "lane lfo", [] (PianoRollEditor& r) { r.handleCcPointMenuChoice (r.expressionCcLaneId, { 1, 3 }, 4); },  // "Add LFO"
          [slider] (PianoRollEditor& r) { slider (r.editDialogs.lfoDialog->cyclesSlider, 3.0); },
          [copyCall] (PianoRollEditor& r) { copyCall (r.editDialogs.lfoDialog->onCancel); }, true },
        { "lane simplify", [this] (PianoRollEditor&) { ASSERT_TRUE (key ('q', juce::ModifierKeys::ctrlModifier)); },
          [] (PianoRollEditor& r) { r.simplify.dialog->onCountChange (2); },
          [copyCall] (PianoRollEditor& r) { copyCall (r.simplify.dialog->onCancel); }, true },
    };
    // The point is deleted from the lane "Other", while the lane tools preview in "Shaped", so the
    // edit and the preview never touch the same lane.
    enum class Edit { pencilNote, lanePointDeleted };
    const auto cc = [] (double t, double v)
    {
        CCPoint q;
        q.t = t;
        q.v = v;
        return q;
    };
    // Times run from 0 to 1 in eighths and the pitch rises to 0.5, with 0.02 added at odd points:
    // point 3 has t 0.375 and p 0.1875 + 0.02 = 0.2075.
    PitchPointList bend (9);  // a rise with small wiggles, for the tools that work on bends
    for (int i = 0; i < 9; ++i)
    {
        bend[static_cast<size_t> (i)].t = i / 8.0;
        bend[static_cast<size_t> (i)].p = 0.5 * i / 8.0 + (i % 2 == 1 ? 0.02 : 0.0);
    }
    for (const auto& tool : tools)
        for (const auto edit : { Edit::pencilNote, Edit::lanePointDeleted })
        {
            SCOPED_TRACE (std::string (tool.name) + (edit == Edit::pencilNote ? ", a pencil note" : ", a lane point deleted"));
            setUp (false, tool.chord);
            auto& roll = editor->roll;
            auto& seq = *roll.getSequence();
            for (const auto& n : seq.getNotes())
                seq.setNotePitchPoints (n.id, bend);
            const int shaped = seq.addCCLane (1, "Shaped");
            const int other = seq.addCCLane (7, "Other");
            seq.setCCLanePoints (shaped, { cc (0.0, 0.2), cc (1.0, 0.9), cc (2.0, 0.3), cc (3.0, 0.8), cc (4.0, 0.1) });
            seq.setCCLanePoints (other, { cc (0.0, 0.5), cc (2.0, 0.6), cc (4.0, 0.7) });
            // Bends and lanes were written straight into the sequence, so both caches are
            // refreshed, and the tick lets the editor see this state before it is taken as the
            // reference.
            roll.refreshNoteCache();
            roll.refreshCCLaneCache();
            editor->runTick();
            const auto shapesBefore = shapesOf (seq.getNotes());
            const auto lanesBefore = lanePoints (seq.getCCLanes());

            if (tool.onLane)
            {
                // With the panel open on the "Shaped" lane, Ctrl+Q opens the lane's simplify
                // dialog; the row named "simplify" sends the same key with the notes selected and
                // gets the one for pitch. resized then lays the roll out with the panel in it.
                roll.expressionPanelOpen = true;
                roll.expressionLaneTab = kExpressionController;
                roll.expressionCcLaneId = shaped;
                roll.resized();
            }
            else
                ASSERT_TRUE (key ('a', juce::ModifierKeys::ctrlModifier));
            // An ASSERT failing inside the step would only leave the step's lambda. This wrapper
            // stops the test as well, before change uses a dialog that was not opened.
            ASSERT_NO_FATAL_FAILURE (tool.open (roll));
            editor->runTick();
            if (tool.change)
                tool.change (roll);
            if (tool.onLane)
            {
                ASSERT_NE (lanePoints (seq.getCCLanes()), lanesBefore) << "the tool previews in the lane";
            }
            else
            {
                ASSERT_NE (shapesOf (seq.getNotes()), shapesBefore) << "the tool previews in the notes";
            }
            {
                // A first save before the hand edit, with no tick since the tool's change. It
                // separates the two causes: if this one holds and the later save does not, the
                // edit is what let the preview through.
                const auto stored = hostSavesOnItsThread();
                EXPECT_EQ (stored.mainShapes, shapesBefore) << "the tool's own step was stored";
                EXPECT_EQ (stored.mainLanes, lanesBefore) << "the tool's own step was stored";
            }

            // Deleting a point is the one edit that alters the lanes; with a pencil note they must
            // be stored exactly as before.
            auto lanesExpected = lanesBefore;
            if (edit == Edit::pencilNote)
            {
                // A free spot of the note area, clear of the dialog and the lanes panel.
                roll.setTool (kToolPencil);
                // Rows are tried from pitch 84 down to 37 at beats past the end of the last note
                // (3.3 + 0.4 = 3.7), and the first point that fits is kept.
                std::optional<juce::Point<float>> spot;
                for (int nn = 84; nn > 36 && ! spot; --nn)
                    for (const double beat : { 4.5, 5.5, 6.5 })
                    {
                        const juce::Point<float> at { roll.beatToX (beat), roll.noteNumberToY (nn) + roll.getRowHeight() * 0.5f };
                        // The point is mid-row, between 20 and 55 percent of the roll's height.
                        // getComponentAt must give the roll itself; over a child such as an open
                        // dialog it would give that child, and the click would not be the
                        // pencil's.
                        if (! spot && at.y > roll.getHeight() * 0.2f && at.y < roll.getHeight() * 0.55f
                            && roll.getLocalBounds().toFloat().contains (at) && roll.getComponentAt (at.toInt()) == &roll)
                            spot = at;
                    }
                ASSERT_TRUE (spot.has_value());
                const auto before = seq.getNumNotes();
                roll.mouseDown (rollMouseEvent (roll, spot->x, spot->y));
                roll.mouseUp (rollMouseEvent (roll, spot->x, spot->y));
                // The count is compared with the one taken while the preview was in, so exactly
                // one note came from this click whatever the tool had added.
                ASSERT_EQ (seq.getNumNotes(), before + 1) << "the pencil placed no note";
            }
            else
            {
                roll.handleCcPointMenuChoice (other, { 1 }, 1);  // "Delete point"
                auto& points = lanesExpected["Other"];
                // Indexes count from zero: "Other" loses its point at 2.0 with value 0.6 and keeps
                // those at 0.0 and 4.0.
                points.erase (points.begin() + 1);
                ASSERT_EQ (lanePoints (seq.getCCLanes())["Other"], points) << "the point stays";
            }

            // The save has to come before the cancel and without a tick: it must already hold what
            // Cancel leaves in the roll only afterwards.
            const auto stored = hostSavesOnItsThread();
            tool.cancel (roll);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            const auto cancelled = shapesOf (seq.getNotes());
            EXPECT_EQ (stored.mainShapes, cancelled) << "stored otherwise than Cancel leaves the notes";
            EXPECT_EQ (stored.mainLanes, lanePoints (seq.getCCLanes())) << "stored otherwise than Cancel leaves the lanes";
            EXPECT_EQ (stored.mainLanes, lanesExpected);
            // Cancel took the preview back and kept the edit.
            std::vector<std::string> added;
            // Gives the shapes that were not there before the tool opened. A note on which a trace
            // of the preview remained has a new shape, so it would be counted here next to the
            // pencil's.
            std::set_difference (cancelled.begin(), cancelled.end(), shapesBefore.begin(), shapesBefore.end(), std::back_inserter (added));
            EXPECT_EQ (added.size(), edit == Edit::pencilNote ? 1u : 0u) << "Cancel lost the note placed";
            // With three notes before and one placed, four must remain. An old note left altered
            // would make two added shapes, and four notes would not match the expected five.
            EXPECT_EQ (cancelled.size(), shapesBefore.size() + added.size());
            EXPECT_TRUE (warnings.empty());
        }
}

// The same on a pattern the roll edits: the pattern's notes are stored with the note placed.
TEST_F (SaveUnderPreviewStep, AHandEditUnderAPreviewOnAPatternIsStoredAtOnce)
{
    for (const auto tool : { Tool::quantize, Tool::arpeggiate })
    {
        SCOPED_TRACE ("tool " + juce::String (static_cast<int> (tool)));
        // The roll edits "Verse" from here on, so the notes saved are looked for in verseNotes and
        // not in the main notes.
        setUp (true);
        auto& roll = editor->roll;
        open (tool);
        editor->runTick();
        change (tool);
        ASSERT_NE (notesNow(), committed) << "the tool previews in the notes";
        roll.setTool (kToolPencil);
        // A fixed point in the middle of the row of pitch 72 at beat 6.5, past the last note and
        // within the pattern's 8 beats. The two checks below make sure it lies inside the roll and
        // under no child component.
        const juce::Point<float> at { roll.beatToX (6.5), roll.noteNumberToY (72) + roll.getRowHeight() * 0.5f };
        ASSERT_TRUE (roll.getLocalBounds().toFloat().contains (at));
        ASSERT_EQ (roll.getComponentAt (at.toInt()), &roll);
        // Counted with the preview in the notes, which may hold another number than the committed
        // ones. That is why the check after Cancel counts from committed instead: three notes and
        // the one placed.
        const auto before = notesNow().size();
        roll.mouseDown (rollMouseEvent (roll, at.x, at.y));
        roll.mouseUp (rollMouseEvent (roll, at.x, at.y));
        ASSERT_EQ (notesNow().size(), before + 1) << "the pencil placed no note";

        const auto stored = hostSavesOnItsThread();
        cancel (tool);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_EQ (notesNow().size(), committed.size() + 1);
        // The state was saved while the preview was still open, yet it has to equal the notes as
        // they stand now, after the cancel.
        EXPECT_EQ (stored.verseNotes, notesNow());
        EXPECT_TRUE (warnings.empty());
    }
}

} // namespace
} // namespace tq::test
