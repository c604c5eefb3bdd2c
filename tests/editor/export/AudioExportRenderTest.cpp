// Offline renders through a real processor: the built-in synth and the test synth make sound,
// live blocks stay silent meanwhile, the instrument and effects are prepared for the device
// again and the output switch is as before; silent renders, cancel, a thread that cannot start,
// closing the editor mid-render, the render for the scan and the refusals.

#include "editor/core/EditorFixture.h"

#include "app/ToolRegistry.h"
#include "editor/dialogs/HouseModal.h"
#include "editor/export/AudioExportJob.h"
#include "editor/export/AudioExportResultComp.h"
#include "editor/export/AudioExportState.h"
#include "files/AudioExportFile.h"
#include "files/AudioRenderFiles.h"
#include "support/AudioFileFacts.h"
#include "support/BareHostedView.h"
#include "support/SettleUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

namespace tq
{
namespace
{

using test::readAudioFileFacts;

// A hosted view whose synth editor floats in its own window.
struct FloatingView : test::BareHostedView
{
    // The override is const yet hands out a pointer through which the window can be disabled and
    // enabled, which is why the member below is mutable.
    juce::Component* getFloatingWindow() const override { return &window; }
    mutable juce::Component window;
};

// Each test gets a standalone processor prepared at the device rate and an editor with its timer
// work stopped. Message boxes are replaced by lists, so a refusal or a warning can be checked as
// text and nothing waits for a click.
struct AudioExportRenderTest : test::EditorTest
{
    // Each entry is "title|text", so one prefix check such as "Export Audio|" covers the title and
    // the start of the message.
    juce::StringArray warnings, infos;
    // The first test renders at 96000 Hz, so reading 44100 from the synth and the effects
    // afterwards proves that they were prepared a second time and not left at the render's rate.
    static constexpr double kDeviceRate = 44100.0;
    static constexpr int kDeviceBlock = 256;

    void SetUp() override
    {
        EditorTest::SetUp();
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        // The processor is prepared before the editor opens, so that a render has device settings
        // to return to.
        processor->prepareToPlay (kDeviceRate, kDeviceBlock);
        auto& e = openEditor();
        e.stopTicking();
        e.showWarningBox = [this] (const juce::String& t, const juce::String& x) { warnings.add (t + "|" + x); };
        e.sketchHooks.showInfoBox = [this] (const juce::String& t, const juce::String& x) { infos.add (t + "|" + x); };
    }

    void TearDown() override
    {
        // The condition is never met, so this runs for its whole time limit and lets pending
        // messages be delivered before the base class tears down.
        test::settleUntil ([] { return false; }, 20);  // posted deletions
        // Sweeps up renders that a test left behind. Only names with this prefix match; the file
        // of a scan render is called "scan-render-..." and has to be deleted by its own test.
        for (const auto& f : getAudioExportFolder().findChildFiles (juce::File::findFiles, false, "Tonquill_render_*"))
            f.deleteFile();
        EditorTest::TearDown();
    }

    // Reached through the editor, so it must not be used once a test has reset the editor.
    AudioExportState& state() { return *editor->audioExport; }

    // Keys climb from 60 to 71 and then start over. Each note fills 90% of its step, so neighbours
    // never overlap: with 8 notes at 0.5 the last one starts at 3.5 and ends at 3.95.
    void addNotes (int count, double spacing = 0.5)
    {
        for (int i = 0; i < count; ++i)
            processor->mainSequence.addNote (60 + (i % 12), i * spacing, spacing * 0.9);
    }

    // Starts an export and waits for its result.
    void renderExport()
    {
        // The first argument picks the scan render, so false means a normal export. The assertion
        // below leaves only this helper when it fails, not the calling test, which is why callers
        // check the panel for null themselves.
        editor->startAudioExportRender (false, false);
        ASSERT_TRUE (test::settleUntil ([this] { return ! state().renderRunning; }, 120000));
    }

    // Returns null both when no result is shown and when the modal holds some other content; a
    // dynamic_cast of a null pointer is null too.
    AudioExportResultComp* resultPanel()
    {
        auto* modal = dynamic_cast<HouseModal*> (editor->headerState.exportResultPanel.get());
        return modal == nullptr ? nullptr : dynamic_cast<AudioExportResultComp*> (modal->getContent());
    }

    juce::AudioBuffer<float> liveBlock()
    {
        // The buffer goes in filled with 0.5, so a silent result proves that processBlock cleared
        // it. A buffer of zeros would look silent even if the block had been left untouched.
        juce::AudioBuffer<float> buffer (std::max (2, processor->getTotalNumOutputChannels()), kDeviceBlock);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, kDeviceBlock);
        juce::MidiBuffer midi;
        // Runs on the calling thread, as if the device had asked for one block while the render
        // thread does its own work.
        processor->processBlock (buffer, midi);
        return buffer;
    }
};

// Two events hold the render thread and the test thread in step: the render stops inside block 0,
// the test plays one live block, and then the render may go on. Without this the render could be
// over before the live block was tried.
TEST_F (AudioExportRenderTest, BuiltInSynthRendersWhileLiveBlocksStaySilent)
{
    FloatingView view;
    auto* const realView = editor->hostedView;
    editor->hostedView = &view;
    // Declared after the view, so it runs first on the way out and the editor never keeps a
    // pointer to a destroyed view, even when an assertion returns early.
    const juce::ScopeGuard restoreView { [&] { editor->hostedView = realView; } };
    // Both starting positions are needed: code that simply switched the output on after a render
    // would pass with true and fail with false.
    for (const bool outputWasOn : { true, false })
    {
        SCOPED_TRACE (outputWasOn);
        // The second pass adds the same notes again, so the first pass's notes have to go.
        processor->mainSequence.clear();
        addNotes (8);
        processor->setBuiltInKind (BuiltInInstrumentType::synth);
        processor->outputEnabled = outputWasOn;
        auto& o = state().options;
        o.range = 0;
        o.sampleRate = 96000.0;
        o.tailSeconds = 0.5;
        o.flac = true;
        o.bitDepth = 32;  // FLAC writes 24

        // The render waits in its first block until the live block has been tried.
        juce::WaitableEvent inRender, liveDone;
        // Called on the render thread with the block's number. The wait has a limit of 30 seconds,
        // so a test thread that never signals cannot hold the render for ever.
        state().renderBlockProbe = [&] (int block) {
            if (block == 0)
            {
                inRender.signal();
                liveDone.wait (30000);
            }
        };
        editor->startAudioExportRender (false, false);
        // These checks come straight after the call, with no waiting: the flag, the switch and the
        // progress overlay must be set before startAudioExportRender returns.
        EXPECT_TRUE (processor->block.exportRendering.load());
        EXPECT_FALSE (processor->outputEnabled.load());
        EXPECT_NE (editor->exportProgressOverlay, nullptr);
        // From here the render is known to be parked in block 0, so the live block below surely
        // falls within it.
        ASSERT_TRUE (inRender.wait (30000));
        const auto live = liveBlock();
        EXPECT_FALSE (view.window.isEnabled()) << "the floating synth window takes no input";
        liveDone.signal();
        EXPECT_EQ (live.getMagnitude (0, kDeviceBlock), 0.0f) << "live output is silent during the render";
        ASSERT_TRUE (test::settleUntil ([this] { return ! state().renderRunning; }, 120000));
        EXPECT_TRUE (view.window.isEnabled());

        EXPECT_EQ (processor->outputEnabled.load(), outputWasOn);
        EXPECT_FALSE (processor->block.exportRendering.load());
        EXPECT_EQ (processor->builtInSynth.getSampleRate(), kDeviceRate) << "prepared for the device again";
        EXPECT_EQ (processor->fxChain.getSampleRate(), kDeviceRate);
        EXPECT_EQ (processor->fxChain.getBlockSize(), kDeviceBlock);
        EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");

        auto* panel = resultPanel();
        ASSERT_NE (panel, nullptr);
        // The options still ask for 32 bits, so the text has to come from the depth actually
        // written, as does the file's own 24 below.
        EXPECT_TRUE (panel->description.startsWith ("24-bit 96kHz FLAC")) << panel->description;
        EXPECT_TRUE (panel->statsText.contains ("dBFS")) << panel->statsText;
        const auto facts = readAudioFileFacts (panel->file);
        EXPECT_EQ (facts.rate, 96000.0);
        EXPECT_EQ (facts.bits, 24);
        EXPECT_GT (facts.peak, 0.01f) << "the synth made sound";
        // Eight notes make 16 note-on and note-off events, so a count above 16 means that the
        // render also sent other MIDI.
        EXPECT_GT (state().renderMidiEventCount.load(), 16);
        // Closed here so that the next pass cannot find this panel and take it for its own.
        editor->closeExportResult();
        // The probe refers to the two events of this pass, which end with the loop body, so it
        // must be removed before then.
        state().renderBlockProbe = nullptr;
    }
}

// A loud chord through the built-in synth with the master fader at +6 dB (no normalising) meets
// the ceiling: the card's peak reads 0 dBFS or more and says that the render clipped, with how
// many samples the file holds at full scale; a quiet note's card does not.
TEST_F (AudioExportRenderTest, TheCardSaysWhenTheRenderClipped)
{
    // Each case is checked from four sides that must agree: the peak read back from the file, the
    // CLIPPED mark, the sample count in the state and the warning text.
    processor->setBuiltInKind (BuiltInInstrumentType::synth);
    auto& o = state().options;
    o.range = 0;
    o.tailSeconds = 0.2;
    o.bitDepth = 24;
    // Normalising would bring the peak down to -1 dBFS and hide the clipping.
    o.normalizePeak = false;
    struct Case
    {
        const char* name;
        std::vector<int> keys;
        int velocity;
        bool clips;
    };
    // The chord stacks 12 notes at velocity 127, against a single note at velocity 20, which stays
    // far from full scale.
    for (const auto& c : { Case { "a loud chord", { 36, 40, 43, 48, 52, 55, 60, 64, 67, 72, 76, 79 }, 127, true },
                           Case { "one quiet note", { 60 }, 20, false } })
    {
        SCOPED_TRACE (c.name);
        // A gain of 2.0 is 20 * log10(2), about +6.02 dB; 1.0 leaves the level as it is.
        processor->fxChain.masterGain.store (c.clips ? 2.0f : 1.0f);
        processor->mainSequence.clear();
        for (const int key : c.keys)
        {
            NoteData n;
            n.nn = key;
            n.start = 0.0, n.len = 4.0, n.vel = c.velocity;
            // The note is passed as a whole because its velocity matters here; the shorter addNote
            // call in the fixture gives only key, start and length.
            processor->mainSequence.addNoteCopy (n);
        }
        renderExport();
        auto* panel = resultPanel();
        ASSERT_NE (panel, nullptr);
        const auto facts = readAudioFileFacts (panel->file);
        EXPECT_EQ (facts.peak >= kClipLevel, c.clips) << facts.peak;
        EXPECT_EQ (panel->statsText.endsWith ("   CLIPPED"), c.clips) << panel->statsText;
        const auto clipped = state().renderClippedSamples.load();
        if (c.clips)
        {
            // Cuts out the number between "peak " and " dBFS", so "peak 0.0 dBFS   CLIPPED" gives
            // "0.0".
            const auto peakDb = panel->statsText.fromFirstOccurrenceOf ("peak ", false, false).upToFirstOccurrenceOf (" dBFS", false, false);
            // The card shows tenths of a dB. The small margin accepts a reading of 0.0, even one
            // printed as "-0.0", while "-0.1" fails.
            EXPECT_GE (peakDb.getDoubleValue(), -0.05) << panel->statsText;
            EXPECT_GT (clipped, 0);
            EXPECT_EQ (panel->warningText,
                       "Clipped: " + juce::String (clipped) + " samples at full scale. Lower the level and render again.");
        }
        else
        {
            EXPECT_EQ (clipped, 0);
            EXPECT_EQ (panel->warningText, "");
        }
        editor->closeExportResult();
    }
    processor->fxChain.masterGain.store (1.0f);
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
}

// The card's peak is the written file's, as sox's "stats" measures it: WAV at each depth, FLAC,
// and a normalised file (its peak is -1 dBFS, not the synth's own level).
TEST_F (AudioExportRenderTest, TheCardsPeakIsTheFilesPeak)
{
    // sox says its figures on the error stream
    const auto sox = [] (const juce::StringArray& args, juce::String& out) {
        juce::ChildProcess p;
        if (! p.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return false;
        // Reads until the program closes its output, and only then waits for its exit; in the
        // other order a full pipe could block the program and the wait would run out.
        out = p.readAllProcessOutput();
        return p.waitForProcessToFinish (120000) && p.getExitCode() == 0;
    };
    juce::String ignored;
    // A program that cannot be started and one that exits with an error both return false, and the
    // test is then skipped, not failed.
    if (! sox ({ "sox", "--version" }, ignored))
        GTEST_SKIP() << "sox is not installed (scripts/setup.sh installs it)";
    processor->setBuiltInKind (BuiltInInstrumentType::synth);
    processor->mainSequence.clear();
    // One chord serves all the cases, since each render only reads the sequence.
    for (const int key : { 48, 55, 64 })
    {
        NoteData n;
        n.nn = key;
        n.start = 0.0, n.len = 2.0, n.vel = 70;
        processor->mainSequence.addNoteCopy (n);
    }
    struct Case
    {
        bool flac;
        int depth;
        double rate;
        bool normalize;
    };
    for (const auto& c : { Case { false, 24, 48000.0, false }, Case { false, 16, 44100.0, false }, Case { false, 32, 96000.0, false },
                           Case { true, 24, 48000.0, false }, Case { false, 24, 48000.0, true }, Case { false, 32, 96000.0, true } })
    {
        SCOPED_TRACE (juce::String (c.flac ? "FLAC " : "WAV ") + juce::String (c.depth) + "/" + juce::String (c.rate)
                      + (c.normalize ? " normalised" : ""));
        auto& o = state().options;
        o.range = 0;
        o.tailSeconds = 0.5;
        o.flac = c.flac;
        o.bitDepth = c.depth;
        o.sampleRate = c.rate;
        o.normalizePeak = c.normalize;
        renderExport();
        auto* panel = resultPanel();
        ASSERT_NE (panel, nullptr) << warnings.joinIntoString ("\n");
        const auto cardText = panel->statsText.fromFirstOccurrenceOf ("peak ", false, false).upToFirstOccurrenceOf (" dBFS", false, false);
        // A silent render's card says "SILENT" where the number stands, which getDoubleValue would
        // turn into 0. Checking the characters first keeps that from passing as 0 dBFS.
        ASSERT_TRUE (cardText.containsOnly ("-0123456789.")) << panel->statsText;
        juce::String stats;
        // With "-n" sox writes no audio file and only analyses the input.
        ASSERT_TRUE (sox ({ "sox", panel->file.getFullPathName(), "-n", "stats" }, stats)) << stats;
        // After the label, sox prints the overall value first and the single channels behind it,
        // so the first word is the peak of the whole file. Both figures are rounded, the card's by
        // up to 0.05 and sox's by up to 0.005, which together give the tolerance of 0.055 used
        // next.
        const auto pk = stats.fromFirstOccurrenceOf ("Pk lev dB", false, false).trimStart().upToFirstOccurrenceOf (" ", false, false);
        ASSERT_TRUE (pk.isNotEmpty()) << stats;
        // the card shows a tenth of a dB, sox a hundredth
        EXPECT_NEAR (cardText.getDoubleValue(), pk.getDoubleValue(), 0.055) << panel->statsText << "\n" << stats;
        if (c.normalize)
        {
            // Measured with sox's finer figure, as the card's tenth of a dB is too coarse for a
            // tolerance of 0.02.
            EXPECT_NEAR (pk.getDoubleValue(), -1.0, 0.02) << stats;
        }
        editor->closeExportResult();
    }
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
}

// Needs the test synth's bundle path at build time and is skipped without it. The interesting part
// is the order between two threads: the render has to get the plugin prepared for its own blocks
// before it plays the first one.
TEST_F (AudioExportRenderTest, HostedTestSynthRenders)
{
#ifndef TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE
    GTEST_SKIP() << "no test synth";
#else
    auto& host = processor->synthHost;
    ToolRegistry registry;
    AppSettings rules (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-export-render.json"), registry);
    rules.customScanPaths = { juce::File (TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE).getParentDirectory().getFullPathName() };
    // The host is given a pointer to a local object, so it has to be set back to null before this
    // test ends.
    host.setSettings (&rules);
    // Two flags, because loading reports back later: the wait ends as soon as the callback has
    // run, and a failed load then shows at once instead of as a timeout.
    bool done = false, ok = false;
    host.loadPluginFromFile (TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE, [&] (bool success, const juce::String&) { done = true; ok = success; });
    ASSERT_TRUE (test::settleUntil ([&] { return done; }, 30000));
    ASSERT_TRUE (ok);
    // A fresh load plays its first 2 seconds silent; the notes come after that.
    for (int i = 0; i < 4; ++i)
        processor->mainSequence.addNote (60 + i, 8.0 + i, 0.9);
    state().options.range = 0;
    state().options.tailSeconds = 0.0;
    state().options.includeEffects = false;

    // On a busy machine the render thread runs ahead of the message thread: the message thread
    // waits here until the render has asked for the synth's preparation (or played on without).
    std::atomic<int> reached { -1 };
    // Written on the render thread and read here, hence the atomic. The starting value of -1 means
    // that no block has begun.
    state().renderBlockProbe = [&reached] (int block) { reached = block; };
    editor->startAudioExportRender (false, false);
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    // This loop only yields and delivers no messages, so a preparation the render asks for stays
    // pending and can be seen. It ends on that request, after 300 blocks without one, or after 60
    // seconds.
    while (reached.load() < 300 && ! host.hasPendingPrepare() && juce::Time::getMillisecondCounter() < end)
        std::this_thread::yield();
    // Still -1 means that the request came before block 0.
    EXPECT_LT (reached.load(), 0) << "the render played the synth before it was prepared for the render's blocks";
    // Messages are delivered again from here on, so the pending preparation can be carried out and
    // the render can go on.
    ASSERT_TRUE (test::settleUntil ([this] { return ! state().renderRunning; }, 120000));
    state().renderBlockProbe = nullptr;
    // Shows that the render is longer than the 300 blocks used as a limit above, so a render that
    // had not waited would have been noticed.
    EXPECT_GT (reached.load(), 300);

    auto* panel = resultPanel();
    ASSERT_NE (panel, nullptr) << warnings.joinIntoString ("\n");
    EXPECT_TRUE (panel->description.endsWith (", dry (no FX)"));
    EXPECT_GT (readAudioFileFacts (panel->file).peak, 0.01f);
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
    EXPECT_TRUE (host.isPrepared());
    // The plugin goes first and the settings after it, while both locals are still alive.
    host.unloadPlugin();
    host.setSettings (nullptr);
#endif
}

TEST_F (AudioExportRenderTest, SilentRendersWarnWithTheRightText)
{
    state().options.tailSeconds = 0.0;
    state().options.range = 0;
    // A sampler without a sample plays nothing for the notes it gets.
    processor->setBuiltInKind (BuiltInInstrumentType::sampler);
    // The notes do reach the sampler, so the warning must speak of generated MIDI; the second
    // half, without notes, must get the other text.
    addNotes (4);
    renderExport();
    // Exactly one warning: a silent render is reported once, and still counts as a finished one
    // with a result panel.
    ASSERT_EQ (warnings.size(), 1);
    EXPECT_TRUE (warnings[0].startsWith ("Export is silent|Tonquill generated ")) << warnings[0];
    ASSERT_NE (resultPanel(), nullptr) << "the result still shows";
    EXPECT_TRUE (resultPanel()->statsText.endsWith ("peak SILENT"));

    // Emptied so that index 0 and the size below belong to the second render.
    warnings.clear();
    processor->mainSequence.clear();
    renderExport();
    ASSERT_EQ (warnings.size(), 1);
    EXPECT_TRUE (warnings[0].startsWith ("Export is silent|The render produced no MIDI at all")) << warnings[0];
    ASSERT_NE (resultPanel(), nullptr);
    // Only the end of the line is compared, which leaves the number of events open; that no note
    // was among them is checked by the note-on count.
    EXPECT_TRUE (resultPanel()->statsText.endsWith (" MIDI events   peak SILENT")) << resultPanel()->statsText;
    EXPECT_EQ (state().renderNoteOnCount.load(), 0);
}

// The render is held in block 0 while the keys are pressed, so the cancel always arrives in the
// middle of a render and never after a quick finish.
TEST_F (AudioExportRenderTest, EscapeCancelsAndDeletesTheFile)
{
    processor->setBuiltInKind (BuiltInInstrumentType::synth);
    addNotes (8);
    state().options.range = 0;
    juce::WaitableEvent inRender, release;
    state().renderBlockProbe = [&] (int block) {
        if (block == 0)
        {
            inRender.signal();
            release.wait (30000);
        }
    };
    editor->startAudioExportRender (false, false);
    ASSERT_TRUE (inRender.wait (30000));
    auto* modal = dynamic_cast<HouseModal*> (editor->exportProgressOverlay.get());
    ASSERT_NE (modal, nullptr);
    EXPECT_EQ (modal->title, "Exporting Audio");
    // With no confirm button there is nothing for Enter to confirm, so the key press below must
    // leave the render running.
    EXPECT_FALSE (modal->hasConfirmButton());
    modal->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (editor->audioExport->renderCancelled.load()) << "Enter does nothing";
    modal->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // The flag is set within the key press itself, while the render thread is still held.
    EXPECT_TRUE (editor->audioExport->renderCancelled.load());
    // Released only after the flag is set, so the render finds it on leaving block 0.
    release.signal();
    ASSERT_TRUE (test::settleUntil ([this] { return ! state().renderRunning; }, 60000));

    EXPECT_EQ (editor->roll.canvas.bannerTitle, "Export cancelled");
    EXPECT_EQ (editor->roll.canvas.bannerText, "Nothing was written.");
    // A cancelled render shows just the banner: no panel, and no file left in the export folder.
    EXPECT_EQ (resultPanel(), nullptr);
    EXPECT_TRUE (getAudioExportFolder().findChildFiles (juce::File::findFiles, false, "Tonquill_render_*").isEmpty());
    EXPECT_TRUE (processor->outputEnabled.load());
}

TEST_F (AudioExportRenderTest, AThreadThatCannotStartUndoesTheStart)
{
    processor->setBuiltInKind (BuiltInInstrumentType::synth);
    // Stands in for creating the thread and throws what the std::thread constructor throws when
    // the system has no threads to give.
    state().startThread = [] (std::function<void()>) -> std::thread {
        throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
    };
    editor->startAudioExportRender (false, false);
    // Nothing is waited for here: the flags, the output switch and the overlay must all be back
    // before the call returns.
    EXPECT_FALSE (state().renderRunning);
    EXPECT_FALSE (processor->block.exportRendering.load());
    EXPECT_TRUE (processor->outputEnabled.load());
    EXPECT_EQ (editor->exportProgressOverlay, nullptr);
    ASSERT_EQ (warnings.size(), 1);
    EXPECT_TRUE (warnings[0].startsWith ("Export Audio|"));
}

TEST_F (AudioExportRenderTest, ClosingTheEditorMidRenderJoinsAndDeletesThePartialFile)
{
    processor->setBuiltInKind (BuiltInInstrumentType::synth);
    // Switched off beforehand, because a processor whose output is on would not show whether the
    // old position or simply "on" was restored.
    processor->outputEnabled = false;
    addNotes (8);
    state().options.range = 0;
    juce::WaitableEvent inRender;
    // Taken while the editor still exists. The probe runs during editor.reset(), when going
    // through the editor pointer from the render thread would no longer be valid.
    const auto* cancel = &editor->audioExport->renderCancelled;
    state().renderBlockProbe = [&, cancel] (int block) {
        // By block 3 the output file has been created, which the count of one below relies on.
        if (block != 3)
            return;
        inRender.signal();
        // Holds the render until the closing editor sets the cancel flag, so the editor really
        // closes during a render. The limit is 3000 rounds of 10 ms, 30 seconds.
        for (int i = 0; i < 3000 && ! cancel->load(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    };
    editor->startAudioExportRender (false, false);
    ASSERT_TRUE (inRender.wait (30000));
    EXPECT_EQ (getAudioExportFolder().findChildFiles (juce::File::findFiles, false, "Tonquill_render_*").size(), 1);
    editor.reset();
    // Checked with no messages delivered in between, so the thread has to be joined and the
    // partial file deleted inside the editor's destructor, not by a message posted for later.
    EXPECT_TRUE (getAudioExportFolder().findChildFiles (juce::File::findFiles, false, "Tonquill_render_*").isEmpty());
    EXPECT_FALSE (processor->outputEnabled.load()) << "the switch as it was before the render";
    EXPECT_FALSE (processor->block.exportRendering.load());
    test::settleUntil ([] { return false; }, 50);  // the result message finds no editor
}

TEST_F (AudioExportRenderTest, ScanRenderHandsTheFileToTheScanFeature)
{
    processor->setBuiltInKind (BuiltInInstrumentType::synth);
    addNotes (4);
    // A scan render takes its range and its replace choice from here and not from the export
    // options.
    editor->sketchFiles.scanRange = 0;
    editor->sketchFiles.scanReplaceActive = true;
    juce::File handed;
    // The starting values differ from the expected 120 and 0, so a hook that was never called, or
    // was called without these values, cannot pass.
    double handedBpm = 0, handedStart = -1;
    juce::String handedLabel;
    bool handedReplace = false;
    // Takes the place of adding the layer. Returning true means that the layer was accepted, which
    // leads to the "Render added to Scan" banner.
    state().addScanLayerFromRender = [&] (const juce::File& f, double bpm, double start, const juce::String& label, bool replace) {
        handed = f;
        handedBpm = bpm;
        handedStart = start;
        handedLabel = label;
        handedReplace = replace;
        return true;
    };
    editor->startAudioExportRender (true, false);
    auto* modal = dynamic_cast<HouseModal*> (editor->exportProgressOverlay.get());
    ASSERT_NE (modal, nullptr);
    EXPECT_EQ (modal->title, "Rendering for Scan");
    ASSERT_TRUE (test::settleUntil ([this] { return ! state().renderRunning; }, 120000));

    ASSERT_TRUE (handed.existsAsFile());
    EXPECT_TRUE (handed.getFileName().startsWith ("scan-render-"));
    const auto facts = readAudioFileFacts (handed);
    // The scan's file is floating point at the device's rate, whatever rate and depth the export
    // options hold.
    EXPECT_EQ (facts.rate, kDeviceRate);
    EXPECT_TRUE (facts.floating);
    EXPECT_EQ (handedBpm, 120.0);
    EXPECT_EQ (handedStart, 0.0);
    EXPECT_TRUE (handedReplace);
    EXPECT_TRUE (handedLabel.startsWith ("Synth "));
    EXPECT_EQ (editor->roll.canvas.bannerTitle, "Render added to Scan");
    EXPECT_EQ (editor->roll.canvas.bannerText, "Analyzing " + handedLabel + "...");
    EXPECT_EQ (resultPanel(), nullptr) << "no result dialog for the scan";
    // The fixture's sweep looks for another prefix and would leave this file behind.
    handed.deleteFile();
}

TEST_F (AudioExportRenderTest, RefusalsChangeNothing)
{
    // No instrument at all.
    editor->exportAudioFile();
    editor->startAudioExportRender (false, false);
    // Both ways in, the menu action and the direct start, refuse with one box each.
    ASSERT_EQ (infos.size(), 2);
    EXPECT_EQ (infos[0], "Export Audio|No synth loaded. Load a synth, built-in synth, or sampler first to render audio.");
    EXPECT_EQ (editor->exportSettingsOverlay, nullptr);
    EXPECT_FALSE (state().renderRunning);

    // With an instrument chosen, the next refusal can only come from the loading flag.
    processor->setBuiltInKind (BuiltInInstrumentType::synth);
    editor->synthLoading = true;
    editor->startAudioExportRender (false, false);
    // The list is not cleared in between, so the third box has index 2.
    EXPECT_EQ (infos[2], "Export Audio|Please wait for the synth to finish loading, then render again.");
    editor->synthLoading = false;
    EXPECT_TRUE (processor->outputEnabled.load());

    // While a render runs "Export Audio" only shows the tip.
    state().renderRunning = true;
    // The running flag is set by hand with no thread behind it. It has to be cleared again below,
    // or the options modal would be refused as well.
    const auto before = state().options.range;
    editor->exportAudioFile();
    EXPECT_EQ (editor->roll.canvas.bannerTitle, "A render is already running");
    EXPECT_EQ (editor->exportSettingsOverlay, nullptr);
    EXPECT_EQ (state().options.range, before);
    state().renderRunning = false;

    // The options modal, and "Render" hands over to the render.
    editor->exportAudioFile();
    auto* modal = dynamic_cast<HouseModal*> (editor->exportSettingsOverlay.get());
    ASSERT_NE (modal, nullptr);
    EXPECT_EQ (modal->title, "Export Audio");
    EXPECT_EQ (modal->confirmText, "Render");
    EXPECT_EQ (modal->dismissText, "Cancel");
    state().options.tailSeconds = 0.0;
    // Acts as a click on "Render": the render is already running when this returns.
    modal->finish (true);
    EXPECT_TRUE (state().renderRunning);
    // Waits for the real render to end, so that the test does not tear down in the middle of it.
    ASSERT_TRUE (test::settleUntil ([this] { return ! state().renderRunning; }, 120000));
}

TEST_F (AudioExportRenderTest, FullScanLayersRefuseUnlessReplacing)
{
    processor->setBuiltInKind (BuiltInInstrumentType::synth);
    ASSERT_NE (editor->roll.scanLayers, nullptr);
    // Eight empty layers reach the limit that the banner names; their content plays no part.
    editor->roll.scanLayers->layers.resize (8);
    editor->sketchFiles.scanReplaceActive = false;
    editor->startAudioExportRender (true, false);
    EXPECT_EQ (editor->roll.canvas.bannerTitle, "Scan layers are full");
    EXPECT_EQ (editor->roll.canvas.bannerText, "Delete one of the 8 layers, then render");
    // Refused before anything starts, so the output switch was never touched.
    EXPECT_FALSE (state().renderRunning);
    EXPECT_TRUE (processor->outputEnabled.load());

    // Replacing lets the render run; with no active layer to replace, the finished render is
    // refused as full and nothing is added.
    editor->roll.canvas.bannerTitle.clear();
    // The banner was cleared because the same title is expected again, this time from the end of
    // the render. An old title would make that check pass without proof.
    editor->sketchFiles.scanReplaceActive = true;
    editor->startAudioExportRender (true, false);
    EXPECT_TRUE (state().renderRunning);
    ASSERT_TRUE (test::settleUntil ([this] { return ! state().renderRunning; }, 120000));
    EXPECT_EQ (editor->roll.canvas.bannerTitle, "Scan layers are full");
    // Still eight: the finished render was neither added as a ninth layer nor put in place of
    // another.
    EXPECT_EQ (editor->roll.scanLayers->layers.size(), 8u);
    editor->roll.scanLayers->layers.clear();
}

// Calls the finishing step directly with hand-set results, which reaches outcomes that a real
// render seldom gives, such as a cancel after the last block or a file that has vanished.
TEST_F (AudioExportRenderTest, FinishOutcomes)
{
    const auto folder = getAudioExportFolder();
    const auto make = [&] {
        auto f = folder.getChildFile ("Tonquill_render_finish.wav");
        // A few bytes are enough, since the panel's figures come from the state and not from the
        // file. The name matches the fixture's sweep.
        f.replaceWithText ("RIFF");
        return f;
    };
    state().renderPeak = 0.5f;
    state().renderMidiEventCount = 12;
    state().renderNoteOnCount = 3;

    // Cancel pressed after the last block: the finished file goes.
    auto file = make();
    // Cancel wins although the call below reports success with an existing file.
    editor->audioExport->renderCancelled = true;
    editor->finishAudioExport (true, file, 10.0, "24-bit 48kHz WAV", true, false, 0.0, 120.0, "Synth 10:00");
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (editor->roll.canvas.bannerTitle, "Export cancelled");
    editor->audioExport->renderCancelled = false;

    // Failures, for an export and for the scan.
    editor->finishAudioExport (false, make(), 10.0, "", true, false, 0.0, 120.0, "");
    // Reported as a success, but the file is not there, so it counts as a failure. The sixth
    // argument marks a scan render and changes the title of the warning.
    editor->finishAudioExport (true, folder.getChildFile ("missing.wav"), 10.0, "", true, true, 0.0, 120.0, "");
    ASSERT_EQ (warnings.size(), 2);
    EXPECT_EQ (warnings[0], "Export Audio|Failed to render audio. Make sure a synth is loaded and try again.");
    EXPECT_TRUE (warnings[1].startsWith ("Render for Scan|"));
    EXPECT_EQ (resultPanel(), nullptr);

    // A failed normalisation: the description loses ", normalized", the panel warns.
    editor->finishAudioExport (true, make(), 10.0, "24-bit 48kHz WAV, normalized", false, false, 0.0, 120.0, "", true);
    // Kept only to compare addresses later; the panel it points to is gone once the next result is
    // shown.
    auto* first = editor->headerState.exportResultPanel.get();
    ASSERT_NE (resultPanel(), nullptr);
    EXPECT_EQ (resultPanel()->description, "24-bit 48kHz WAV");
    EXPECT_TRUE (resultPanel()->warningText.isNotEmpty());
    EXPECT_EQ (resultPanel()->lengthText, "10.0s");
    // A peak of 0.5 is 20 * log10(0.5), about -6.02 dB, shown as -6.0.
    EXPECT_EQ (resultPanel()->statsText, "12 MIDI events   peak -6.0 dBFS");
    EXPECT_FALSE (processor->outputEnabled.load()) << "the switch as the render found it";

    // A peak of exactly 1e-5 is no silent render, but shows as SILENT; the new result replaces the old.
    state().renderPeak = 1.0e-5f;
    editor->finishAudioExport (true, make(), 2.0, "24-bit 48kHz WAV", true, false, 0.0, 120.0, "");
    // Still the two failures from above: 1e-5, which is -100 dBFS, is not below the limit for the
    // silence warning, though the card already calls it SILENT.
    EXPECT_EQ (warnings.size(), 2);
    EXPECT_NE (editor->headerState.exportResultPanel.get(), first);
    EXPECT_TRUE (resultPanel()->warningText.isEmpty());
    EXPECT_TRUE (resultPanel()->statsText.endsWith ("peak SILENT"));
    int dialogs = 0;
    // Counts the result dialogs among the editor's children, so an old one that was replaced in
    // the header state but left on screen would be found.
    for (auto* child : editor->getChildren())
        dialogs += dynamic_cast<HouseModal*> (child) != nullptr && dynamic_cast<HouseModal*> (child)->title == "Audio rendered" ? 1 : 0;
    EXPECT_EQ (dialogs, 1);
}

TEST (AudioExportNames, DescriptionsAndLabels)
{
    struct Case
    {
        int depth;
        double rate;
        bool flac, normalize, effects;
        const char* text;
    };
    // The cases cover a rate in whole kHz and one with a decimal (44100 gives "44.1kHz"), the word
    // "float" for 32-bit WAV, and both endings.
    for (const auto& c : { Case { 24, 48000, false, true, true, "24-bit 48kHz WAV, normalized" },
                           Case { 32, 44100, false, false, true, "32-bit float 44.1kHz WAV" },
                           Case { 16, 96000, true, false, false, "16-bit 96kHz FLAC, dry (no FX)" } })
        EXPECT_EQ (describeRender (c.depth, c.rate, c.flac, c.normalize, c.effects), c.text);

    // JUCE counts months from 0, so 11 is December. The last argument asks for local time, which
    // keeps the label at 09:07 in every time zone.
    const juce::Time at (2026, 11, 19, 9, 7, 0, 0, true);
    // With an empty plugin name the number of the built-in instrument decides the label.
    EXPECT_EQ (makeRenderLabel ({}, 3, at), "SF Loader 09:07");
    EXPECT_EQ (makeRenderLabel ({}, 2, at), "Sampler 09:07");
    EXPECT_EQ (makeRenderLabel ({}, 1, at), "Synth 09:07");
    // A plugin name takes precedence: the number is 1 as in the line above, yet "Synth" does not
    // appear on its own.
    EXPECT_EQ (makeRenderLabel ("Test Synth", 1, at), "Test Synth 09:07");
}

} // namespace
} // namespace tq
