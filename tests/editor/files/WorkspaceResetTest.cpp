// New Workspace with a real processor: the empty sketch it leaves (patterns, notes, lanes, loop
// and transport, cues, layers, effects, instrument), a new sketch identity and nothing unsaved;
// and the export callbacks: the render's block call on a render thread, the settings result and
// the Save Audio As chooser.

#include "SketchFileFixture.h"

#include "editor/dialogs/DialogTestSupport.h"
#include "editor/export/AudioExportState.h"
#include "editor/core/EditorMenuCapture.h"
#include "processor/scan/ScanTestFiles.h"

#include <thread>

namespace tq::test
{
namespace
{

class WorkspaceReset : public SketchFileTest
{
protected:
    void SetUp() override
    {
        SketchFileTest::SetUp();
        menus.attach (*editor);
    }

    void confirmNewWorkspace()
    {
        editor->fileButton.onClick();
        menus.answer (fileNewWorkspace);
        ASSERT_NE (question(), nullptr);
        question()->onResult (true);
    }

    EditorMenuCapture menus;
};

TEST_F (WorkspaceReset, LeavesAnEmptyUnchangedSketch)
{
    auto& p = *processor;
    auto& r = editor->roll;
    // A sketch with everything: saved to a file, then edited.
    editor->onSaveSketchAsChosen (folder.getChildFile ("Old.tq"));
    const auto oldId = p.getRevisionRecord().sketchId;
    p.mainSequence.pushUndo();
    p.mainSequence.addNote (67, 2.0, 1.0);
    p.mainSequence.addCCLane (7, "Volume");
    ASSERT_NE (p.mainSequence.addState ("Take A"), 0);
    p.patternList.addPattern ("Verse", 32.0);
    p.triggerCues.push_back ({});
    p.scanLayers.layers.push_back ({ 1, nullptr, {}, false });
    p.setBuiltInKind (BuiltInInstrumentType::sampler);
    r.setLoopRange (4.0, 12.0);
    r.viewStartBeat = 30.0f;
    r.timelineBeats = 200;
    p.loopEndBeat = 12.0;
    p.loopEndManual = true;
    p.loopMarkerGhosted = false;
    p.setTransportRange (4.0, 12.0);
    p.setLoopRegion (true, 4.0, 12.0);
    ASSERT_NE (p.getSketchFile(), juce::File());

    confirmNewWorkspace();

    EXPECT_TRUE (p.mainSequence.getNotes().empty());
    EXPECT_TRUE (p.mainSequence.getCCLanes().empty());
    // The old sketch's stored states would bring its notes back into the new one.
    EXPECT_TRUE (p.mainSequence.getStates()->empty());
    EXPECT_EQ (p.mainSequence.getCurrentStateId(), 0);
    EXPECT_EQ (p.mainSequence.getNextStateId(), 1);
    EXPECT_TRUE (p.triggerCues.empty());
    EXPECT_TRUE (p.scanLayers.layers.empty());
    ASSERT_EQ (p.patternList.patterns.size(), 1u);
    EXPECT_EQ (p.patternList.patterns.front()->name, "Pattern 1");
    EXPECT_EQ (p.patternList.findAdoptedPattern(), p.patternList.patterns.front().get());
    EXPECT_EQ (p.getBuiltInKind(), BuiltInInstrumentType::synth);
    EXPECT_FALSE (p.synthHost.isPluginLoaded());

    // No loop anywhere; the transport range is endless.
    EXPECT_FALSE (r.isLoopOn());
    EXPECT_TRUE (r.isNoLoop());
    EXPECT_DOUBLE_EQ (r.loopEndBeat, -1.0);
    EXPECT_EQ (r.timelineBeats, 64);
    EXPECT_FLOAT_EQ (r.viewStartBeat, 0.0f);
    EXPECT_DOUBLE_EQ (p.loopEndBeat.load(), -1.0);
    EXPECT_FALSE (p.loopEndManual.load());
    EXPECT_TRUE (p.loopMarkerGhosted.load());
    const auto t = p.getTransportChannel().current();
    EXPECT_DOUBLE_EQ (t.loopWrapStart, 0.0);
    EXPECT_DOUBLE_EQ (t.loopEndEffective, 999999.0);
    EXPECT_FALSE (t.loopOn);

    // A new sketch: no file, a new id, no revision, nothing unsaved.
    const auto& rec = p.getRevisionRecord();
    EXPECT_EQ (p.getSketchFile(), juce::File());
    EXPECT_TRUE (rec.sketchId.isNotEmpty());
    EXPECT_NE (rec.sketchId, oldId);
    EXPECT_TRUE (rec.revisionId.isEmpty() && rec.parentRevisionId.isEmpty() && rec.revisionKind.isEmpty()
                 && rec.createdAt.isEmpty());
    EXPECT_EQ (rec.savedNotesRevision, version());
    EXPECT_EQ (editor->sketchFiles.lastSavedVersion, version());

    // The next save asks for a name.
    choosers.clear();
    editor->saveSketch();
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_TRUE (choosers.front().saving);
    runMessages (20);
}

TEST_F (WorkspaceReset, ZoomIsClampedIntoItsRange)
{
    const std::pair<float, float> cases[] = { { 0.5f, 1.0f }, { 12.0f, 8.0f }, { 3.0f, 3.0f } };
    for (const auto& [before, after] : cases)
    {
        editor->roll.zoomX = before;
        confirmNewWorkspace();
        EXPECT_FLOAT_EQ (editor->roll.zoomX, after) << before;
    }
    runMessages (20);
}

TEST_F (WorkspaceReset, FromTheSynthViewTheBuiltInSynthShows)
{
    editor->setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    confirmNewWorkspace();
    EXPECT_EQ (editor->getActiveTab(), TonquillAudioProcessorEditor::Tab::Synth);
    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::synth);
    EXPECT_EQ (editor->synthTabButton.label, "Piano Roll");
    runMessages (20);
}

// A scan layer that drew, then cleared by the File menu's New Workspace or Clear All Scans: the
// roll paints afterwards without the layer's analyser.
TEST_F (WorkspaceReset, TheRollPaintsAfterItsScanLayerIsCleared)
{
    const auto wav = folder.getChildFile ("tone.wav");
    ASSERT_TRUE (writeScanWav (wav, 44100.0, { sineSamples (440.0, 44100.0, 22050) }));
    auto& r = editor->roll;
    ASSERT_EQ (r.scanLayers, &processor->scanLayers);
    for (const int command : { fileNewWorkspace, fileClearScans })
    {
        ASSERT_TRUE (r.addScanLayerFromFile (wav.getFullPathName(), 120.0, 0.0, {}, 0, false, false, 0.0, 0, 4, -1.0, -1.0));
        auto* analyzer = r.getActiveSpectralAnalyzer();
        ASSERT_NE (analyzer, nullptr);
        ASSERT_TRUE (waitIdle (*analyzer));
        for (int i = 0; i < 2000 && (analyzer->isAnalysing() || analyzer->getResultLengthBeats() <= 0.0); ++i)
            runMessages (5);
        ASSERT_GT (analyzer->getResultLengthBeats(), 0.0);
        paintToImage (*editor);

        editor->fileButton.onClick();
        menus.answer (command);
        ASSERT_NE (question(), nullptr) << command;
        question()->onResult (true);
        EXPECT_TRUE (processor->scanLayers.layers.empty()) << command;
        EXPECT_EQ (r.activeAnalyzer, nullptr) << command;
        paintToImage (*editor);
        runMessages (50);  // the roll's timer ticks over the cleared list
        paintToImage (*editor);
        EXPECT_EQ (r.getActiveSpectralAnalyzer(), nullptr) << command;
    }
}

// New Workspace with modals of the roll open: those working on the old sketch (the Scan Audio
// set-up of a chosen file, Set Pitch on its notes, Stretch BPM) close without acting, so the set-up
// adds no layer to the new sketch and the roll takes presses again; the User Preferences,
// which belong to the program, stay open.
TEST_F (WorkspaceReset, ClosesTheRollModalsOfTheOldSketch)
{
    const auto wav = folder.getChildFile ("tone.wav");
    ASSERT_TRUE (writeScanWav (wav, 44100.0, { sineSamples (440.0, 44100.0, 22050) }));
    auto& r = editor->roll;
    const int id = processor->mainSequence.addNote (60, 0.0, 1.0);
    r.refreshNoteCache();
    r.preferencesOpen = true;
    r.openSetPitchModal ({}, { id });
    r.openStretchBpmModal (120.0, [] (double, double, bool) {});
    r.openInlineNumberEditor (wav.getFullPathName());
    ASSERT_TRUE (r.setPitchOpen && r.stretchBpmOpen && r.scanConfirmOpen);
    paintToImage (*editor);

    confirmNewWorkspace();

    EXPECT_FALSE (r.scanConfirmOpen);
    EXPECT_FALSE (r.setPitchOpen);
    EXPECT_FALSE (r.stretchBpmOpen);
    EXPECT_TRUE (r.preferencesOpen);
    runMessages (50);
    paintToImage (*editor);
    EXPECT_TRUE (processor->scanLayers.layers.empty()) << "the set-up added a layer to the new sketch";
    EXPECT_EQ (r.scanTempoEditor, nullptr);
    r.closePreferences();
}

// ---- export callbacks --------------------------------------------------------------------

// A processor made through the fixture, which puts back the settings a processor changes.
class RenderBlockConcurrency : public EditorTest
{
};

TEST_F (RenderBlockConcurrency, TheBlockCallRunsOnARenderThread)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& p = *processor;
    auto call = makeRenderBlockCallback (p, 96.0);
    std::thread render ([&call]
    {
        juce::MidiBuffer midi;
        for (int block = 0; block < 8; ++block)
            call (block * 0.5, 0.5, 256, block % 2 == 0, midi);
    });
    render.join();
    EXPECT_DOUBLE_EQ (p.playHead.bpm.load(), 96.0);
    EXPECT_DOUBLE_EQ (p.playHead.ppqPosition.load(), 3.5);
    EXPECT_TRUE (p.playHead.isPlaying.load());
}

TEST_F (WorkspaceReset, ExportSettingsResultStartsTheRenderOnlyWhenConfirmed)
{
    std::vector<int> started;
    editor->headerActions.startAudioExportRender = [&] (int purpose) { started.push_back (purpose); };
    for (const bool confirmed : { false, true })
    {
        editor->exportSettingsOverlay = std::make_unique<juce::Component>();
        editor->addAndMakeVisible (*editor->exportSettingsOverlay);
        editor->onExportSettingsFinished (confirmed);
        EXPECT_EQ (editor->exportSettingsOverlay, nullptr);
    }
    EXPECT_EQ (started, std::vector<int> { 0 });
    EXPECT_FALSE (editor->audioExport->renderCancelled);

    // The progress's cancel sets the flag, and does nothing once the editor is gone.
    auto cancel = makeRenderCancel (*editor);
    cancel();
    EXPECT_TRUE (editor->audioExport->renderCancelled);
    editor.reset();
    cancel();
    runMessages (20);
}

TEST_F (WorkspaceReset, SaveAudioAsChooserPerFormat)
{
    const auto rendered = folder.getChildFile ("render.flac");
    std::vector<juce::String> copies;
    editor->headerActions.copyRenderedAudio = [&] (const juce::File& from, const juce::String& ext, const juce::File& to)
    { copies.push_back (from.getFileName() + ">" + ext + ">" + to.getFileName()); };

    const std::pair<bool, juce::String> formats[] = { { true, "*.flac" }, { false, "*.wav" } };
    for (const auto& [flac, pattern] : formats)
    {
        choosers.clear();
        editor->saveRenderedAudioAs (rendered, flac);
        ASSERT_EQ (choosers.size(), 1u);
        EXPECT_EQ (choosers.front().title, "Save Audio As");
        EXPECT_EQ (choosers.front().patterns, pattern);
        EXPECT_EQ (choosers.front().start, AppSettings::getInstance().getBrowseStartFolder());
        EXPECT_TRUE (choosers.front().saving);
        choosers.front().done (juce::File());  // cancelled
        choosers.front().done (folder.getChildFile ("mix"));
    }
    EXPECT_EQ (copies, (std::vector<juce::String> { "render.flac>flac>mix", "render.flac>wav>mix" }));
}

} // namespace
} // namespace tq::test
