// Printing the voice panel's audio file at the playhead: a sox tone through the real analysis
// into notes and a controller lane, and the paths that print nothing.

#include "editor/core/EditorFixture.h"
#include "app/UiStyle.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "voice/panel/VoiceSettingsComponent.h"
#include "support/SettleUntil.h"
#include "voice/files/RecorderHooks.h"
#include "voice/files/VoiceFileFixtures.h"

#include "model/CurveEval.h"
#include "pianoroll/playlist/PlaylistView.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using Wrapper = juce::AudioProcessor::WrapperType;
using Source = FileSourceFor<InputRecorder::FileSource>;

class EditorVoicePrintTest : public test::SteppedEditorTest
{
protected:
    void SetUp() override
    {
        test::SteppedEditorTest::SetUp();
        openStepped (Wrapper::wrapperType_VST3);
    }
    void TearDown() override
    {
        if (processor != nullptr)
            processor->getInputRecorder().setFileSource (nullptr);
        test::SteppedEditorTest::TearDown();
    }

    // A sung-like phrase: A4 then E4 with a breath between, loaded as the panel's file.
    juce::File loadPhrase()
    {
        const juce::StringArray format { "-r", "44100", "-c", "1", "-b", "16" };
        const auto a = testvoice::soxFile (dir, "a.wav", format, { "synth", "0.8", "sine", "440", "gain", "-8", "pad", "0", "0.3" });
        const auto b = testvoice::soxFile (dir, "b.wav", format, { "synth", "0.8", "sine", "329.63", "gain", "-8" });
        const auto wav = dir.child ("phrase.wav");
        bool ok = false;
        test::runTool ({ "sox", "-V1", a.getFullPathName(), b.getFullPathName(), wav.getFullPathName() }, &ok);
        EXPECT_TRUE (ok);
        testvoice::loadInto (*editor->voice.filePlayer, wav);
        source = std::make_unique<Source> (*editor->voice.filePlayer);
        processor->getInputRecorder().setFileSource (source.get());
        return wav;
    }
    juce::String tipTitle() const { return editor->roll.canvas.bannerTitle; }
    juce::String tipText() const { return editor->roll.canvas.bannerText; }

    test::TempFolder dir;
    std::unique_ptr<Source> source;
};

TEST_F (EditorVoicePrintTest, APrintedFileLandsAtThePlayheadWithItsLane)
{
    loadPhrase();
    auto& tracker = processor->getVoiceTracker();
    tracker.growlRouteOn = true;
    tracker.growlTarget = 20;
    processor->hostPosition = 3.0;

    editor->printNotesFromVoiceFile();
    EXPECT_EQ (tipTitle(), "Printing phrase.wav");
    EXPECT_EQ (tipText(), "Analyzing in the background - notes land at the playhead when done.");
    // The play head moves on before the result arrives: notes start where it is then.
    processor->hostPosition = 8.0;
    ASSERT_TRUE (test::settleUntil ([&] { return tipTitle().contains ("note(s) printed from"); }, 30000)) << tipTitle();
    EXPECT_EQ (tipText(), "Placed at the playhead with the current settings");

    const auto notes = processor->mainSequence.getNotes();
    ASSERT_GE (notes.size(), 2u);
    EXPECT_TRUE (tipTitle().startsWith (juce::String (static_cast<int> (notes.size())) + " note(s) printed from phrase.wav"));
    double first = 1e9;
    for (const auto& n : notes)
        first = std::min (first, n.start);
    EXPECT_NEAR (first, 8.0, 0.25);
    // At 120 BPM the phrase spans about 3.8 beats: A4 then E4.
    const auto byStart = [&]
    {
        auto sorted = notes;
        std::sort (sorted.begin(), sorted.end(), [] (const NoteData& a, const NoteData& b) { return a.start < b.start; });
        return sorted;
    }();
    EXPECT_EQ (byStart.front().nn, 69);
    EXPECT_EQ (byStart.back().nn, 64);
    EXPECT_LT (byStart.back().start, 8.0 + 4.0);

    bool laneFound = false;
    for (const auto& lane : processor->mainSequence.getCCLanes())
        if (lane.cc == 20)
        {
            laneFound = true;
            EXPECT_EQ (lane.name, "Voice GROWL (global CC20)");
            ASSERT_FALSE (lane.points.empty());
            EXPECT_GE (lane.points.front().t, 8.0 - 1e-6);
        }
    EXPECT_TRUE (laneFound);
}

// With another pattern opened in the roll from the playlist, the printed notes land in it and
// the main pattern keeps its own.
TEST_F (EditorVoicePrintTest, ThePrintLandsInThePatternShown)
{
    loadPhrase();
    processor->mainSequence.addNote (50, 0.0, 1.0);
    auto& verse = processor->patternList.addPattern ("Verse", 16.0);
    editor->playlistView->onOpenPattern (verse.id);
    ASSERT_EQ (editor->roll.getSequence(), verse.sequence);

    editor->printNotesFromVoiceFile();
    ASSERT_TRUE (test::settleUntil ([&] { return tipTitle().contains ("note(s) printed from"); }, 30000)) << tipTitle();
    EXPECT_GE (verse.sequence->getNumNotes(), 2);
    ASSERT_EQ (processor->mainSequence.getNumNotes(), 1);
    EXPECT_EQ (processor->mainSequence.getNotes().front().nn, 50);
}

TEST_F (EditorVoicePrintTest, AFileDroppedOnThePanelPrintsWithThePrintButtonBesideItsTransport)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;  // the panel's own window
    const juce::StringArray format { "-r", "44100", "-c", "1", "-b", "16" };
    const auto wav = testvoice::soxFile (dir, "tone.wav", format, { "synth", "1.2", "sine", "440", "gain", "-8" });
    editor->showVoiceSettingsDialog();
    const juce::ScopeGuard closeWindow { [this] { editor->voiceSettingsWindow.reset(); } };  // while X errors are forgiven
    auto* panel = editor->getVoicePanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->frame.printToNotesButton.isShowing()) << "no file, no PRINT";

    panel->filesDropped ({ wav.getFullPathName() }, 20, 20);
    // The load's message, on the panel while its window is open; the range analysis of a short
    // file can replace it before a poll sees it.
    const auto panelTip = [this] { return editor->getVoicePanelState().messageTitle; };
    ASSERT_TRUE (test::settleUntil ([&] { return panelTip() == "Loaded: tone.wav" || panelTip() == "Range set from file"; }, 30000))
        << panelTip();
    if (panelTip() == "Loaded: tone.wav")
    {
        EXPECT_EQ (editor->getVoicePanelState().messageText, "Play + PRINT, or arm record to place sections at the playhead.");
    }
    panel->resized();
    auto& print = panel->frame.printToNotesButton;
    ASSERT_TRUE (print.isShowing());
    EXPECT_TRUE (print.isEnabled());
    const auto b = print.getBounds();
    const auto play = panel->frame.filePlayButton.getBounds(), monitor = panel->frame.fileMonitorButton.getBounds();
    const auto name = panel->frame.fileNameLabel.getBounds();
    EXPECT_EQ (b.getY(), monitor.getY()) << "in the file row";
    EXPECT_EQ (b.getHeight(), monitor.getHeight());
    EXPECT_GT (b.getX(), monitor.getRight()) << "after play and monitor";
    EXPECT_GT (monitor.getX(), play.getRight());
    EXPECT_LT (b.getRight(), name.getX()) << "before the file's name";
    EXPECT_GE (b.getWidth(), juce::roundToInt (makeSairaSemiBoldFont (11.0f).getStringWidthFloat (print.getButtonText())))
        << "the whole text fits";

    // The load's own analysis of the singer's range finishes first, as it does for a user.
    ASSERT_TRUE (test::settleUntil ([&] { return panelTip() == "Range set from file"; }, 30000)) << panelTip();
    processor->hostPosition = 4.0;
    print.triggerClick();
    ASSERT_TRUE (test::settleUntil ([&] { return tipTitle().contains ("note(s) printed from tone.wav"); }, 30000)) << tipTitle();
    const auto notes = processor->mainSequence.getNotes();
    ASSERT_FALSE (notes.empty());
    EXPECT_EQ (notes.front().nn, 69);
    EXPECT_NEAR (notes.front().start, 4.0, 0.25);
}

// With "scan" on the printed file also becomes a spectrogram layer.
TEST_F (EditorVoicePrintTest, WithScanOnThePrintedFileBecomesAScanLayer)
{
    ASSERT_TRUE (editor->canAddScanLayers());
    ASSERT_NE (editor->roll.scanLayers, nullptr);
    const auto layersBefore = editor->roll.scanLayers->layers.size();
    const auto wav = loadPhrase();
    editor->voice.panelState.scan = true;
    processor->hostPosition = 2.0;

    editor->printNotesFromVoiceFile();
    ASSERT_TRUE (test::settleUntil ([&] { return tipTitle().contains ("note(s) printed from"); }, 30000)) << tipTitle();
    EXPECT_EQ (tipText(), "Placed at the playhead + spectrogram scanning...");
    ASSERT_EQ (editor->roll.scanLayers->layers.size(), layersBefore + 1);
    EXPECT_EQ (editor->roll.scanLayers->layers.back().filePath, wav.getFullPathName());
}

TEST_F (EditorVoicePrintTest, LiveSourceBusyRecorderAndNoFramesPrintNothing)
{
    // A file was loaded earlier but the source is live again.
    loadPhrase();
    processor->getInputRecorder().setFileSource (nullptr);
    editor->printNotesFromVoiceFile();
    EXPECT_EQ (tipTitle(), "No audio file loaded");
    EXPECT_EQ (tipText(), "Drop an audio file on the voice panel first");

    EXPECT_EQ (editor->printFromFile (nullptr), 0);
    EXPECT_EQ (tipTitle(), "Recorder is busy");
    EXPECT_EQ (tipText(), "A file is still loading - try again.");

    EXPECT_EQ (editor->printFromFile (std::make_shared<std::vector<PitchTracker::Frame>>()), 0);
    EXPECT_EQ (tipTitle(), "Print produced nothing");
    EXPECT_EQ (tipText(), "Check gates/clarity against the file");
    EXPECT_EQ (processor->mainSequence.getNumNotes(), 0);
    EXPECT_TRUE (processor->mainSequence.getCCLanes().empty());
}

TEST_F (EditorVoicePrintTest, SilenceBelowTheGatesLeavesTheSketchAlone)
{
    const auto wav = testvoice::writtenWav (dir, "quiet.wav", 44100, [] (int) { return 0.0f; });
    testvoice::loadInto (*editor->voice.filePlayer, wav);
    source = std::make_unique<Source> (*editor->voice.filePlayer);
    processor->getInputRecorder().setFileSource (source.get());
    editor->printNotesFromVoiceFile();
    ASSERT_TRUE (test::settleUntil ([&] { return ! tipTitle().startsWith ("Printing"); }, 30000));
    EXPECT_EQ (processor->mainSequence.getNumNotes(), 0);
    EXPECT_TRUE (tipTitle() == "0 note(s) printed from quiet.wav" || tipTitle() == "Print produced nothing") << tipTitle();
}

// Through PRINT on files a user drops: a legato leap up, a melody peaking at -30 dBFS, and a
// file too quiet to print, which says why.
class EditorVoicePrintFileTest : public EditorVoicePrintTest
{
protected:
    void loadWav (const juce::File& wav)
    {
        testvoice::loadInto (*editor->voice.filePlayer, wav);
        source = std::make_unique<Source> (*editor->voice.filePlayer);
        processor->getInputRecorder().setFileSource (source.get());
    }
    std::vector<NoteData> printed()
    {
        editor->printNotesFromVoiceFile();
        EXPECT_TRUE (test::settleUntil ([&] { return tipTitle().contains ("note(s) printed from"); }, 60000)) << tipTitle();
        auto notes = processor->mainSequence.getNotes();
        std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.start < b.start; });
        return { notes.begin(), notes.end() };
    }
    juce::File sox (const juce::String& name, const juce::StringArray& effect)
    {
        return testvoice::soxFile (dir, name, { "-D", "-r", "48000", "-c", "1", "-b", "24" }, effect);
    }
};

TEST_F (EditorVoicePrintFileTest, AnUpwardLegatoLeapPrintsItsTarget)
{
    // F4 then A4, legato: one note at A4 whose curve starts 4 semitones below (it printed 41,
    // the two notes' common period, with its curve from +24).
    loadWav (sox ("leap.wav", { "synth", "0.6", "sine", "349.228", "vol", "0.5", ":", "synth", "0.8", "sine", "440", "vol", "0.5" }));
    const auto notes = printed();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].nn, 69);
    EXPECT_NEAR (evaluatePitchCurve (notes[0].PP, 0.1), -4.0, 0.3);
    EXPECT_NEAR (evaluatePitchCurve (notes[0].PP, 0.9), 0.0, 0.3);
}

TEST_F (EditorVoicePrintFileTest, WithPlainNotesTheLegatoLeapPrintsBothNotes)
{
    // OUT set to "Plain notes - no bends" on the panel: the pitch moving to A4 starts a new note
    // there, and neither note bends (it printed one note at A4 without a curve).
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;  // the panel's own window
    editor->showVoiceSettingsDialog();
    const juce::ScopeGuard closeWindow { [this] { editor->voiceSettingsWindow.reset(); } };
    auto* panel = editor->getVoicePanel();
    ASSERT_NE (panel, nullptr);
    panel->out.pitchOutputBox.setSelectedId (2, juce::sendNotificationSync);
    ASSERT_TRUE (editor->voice.panelState.flatNotes);

    loadWav (sox ("leap.wav", { "synth", "0.6", "sine", "349.228", "vol", "0.5", ":", "synth", "0.8", "sine", "440", "vol", "0.5" }));
    const auto notes = printed();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].nn, 65);
    EXPECT_EQ (notes[1].nn, 69);
    EXPECT_NEAR (notes[1].start - notes[0].start, 1.2, 0.1) << "0.6 s at 120 BPM";
    for (const auto& n : notes)
        for (const auto& p : n.PP)
            EXPECT_NEAR (p.p, 0.0, 1e-9);
}

TEST_F (EditorVoicePrintFileTest, AMelodyPeakingAtMinus30DbfsPrintsItsNotes)
{
    // Three detached tones at -30 dBFS, well under the -18 dBFS gate: the analysis is levelled.
    loadWav (sox ("quiet.wav", { "synth", "0.4", "sawtooth", "261.63", "gain", "-30", "pad", "0", "0.2", ":",
                                 "synth", "0.4", "sawtooth", "329.63", "gain", "-30", "pad", "0", "0.2", ":",
                                 "synth", "0.4", "sawtooth", "392.0", "gain", "-30", "pad", "0", "0.2" }));
    EXPECT_NEAR (20.0 * std::log10 (editor->voice.filePlayer->getFilePeak()), -30.0, 0.5);
    const auto notes = printed();
    ASSERT_EQ (notes.size(), 3u) << tipTitle() << ": " << tipText();
    EXPECT_EQ (notes[0].nn, 60);
    EXPECT_EQ (notes[1].nn, 64);
    EXPECT_EQ (notes[2].nn, 67);
    EXPECT_EQ (tipText(), "Placed at the playhead with the current settings");
}

TEST_F (EditorVoicePrintFileTest, AFileThatPrintsNoNoteSaysItsPeakAndTheGate)
{
    // A tone at -80 dBFS is levelled by at most 40 dB, to -40 dBFS: still under the gate.
    loadWav (sox ("faint.wav", { "synth", "1", "sine", "440", "gain", "-80" }));
    EXPECT_TRUE (printed().empty());
    EXPECT_EQ (tipTitle(), "0 note(s) printed from faint.wav");
    EXPECT_EQ (tipText(), "The file peaks at -80.0 dBFS, analysed at -40.0 dBFS - a note starts when a clear pitch reaches the -18.0 dBFS gate.");
}

// The standalone's editor closes with the program: a print still analysing is dropped. (A
// plug-in's goes on without the editor: VoiceFilePrintDeletedEditor.)
TEST_F (EditorVoicePrintTest, AResultAfterTheStandalonesEditorClosedIsDropped)
{
    openStepped (Wrapper::wrapperType_Standalone);
    loadPhrase();
    editor->printNotesFromVoiceFile();
    processor->getInputRecorder().setFileSource (nullptr);
    editor.reset();  // joins the analysis; its posted result finds no editor
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (processor->mainSequence.getNumNotes(), 0);
}

} // namespace
} // namespace tq
