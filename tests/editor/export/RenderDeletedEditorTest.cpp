// An offline render in a host that deletes the editor as its window closes: the render under way
// when the editor goes finishes without it, the host's output comes back when it ends, the
// export's file is kept whole and the next window shows its card (or, opened while the render
// runs, its progress with a Cancel that still works); a render for the scan becomes its layer.

#include "editor/core/EditorFixture.h"

#include "editor/dialogs/HouseModal.h"
#include "editor/export/AudioExportResultComp.h"
#include "editor/export/AudioExportState.h"
#include "files/AudioRenderFiles.h"
#include "pianoroll/modals/RollExportRange.h"
#include "processor/recording/ScanLayers.h"
#include "support/AudioFileFacts.h"
#include "support/SettleUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tq
{
namespace
{

juce::Array<juce::File> exportRenders()
{
    return getAudioExportFolder().findChildFiles (juce::File::findFiles, false, "Tonquill_render_*");
}

class RenderDeletedEditor : public test::EditorTest
{
protected:
    static constexpr double kDeviceRate = 44100.0;
    static constexpr int kDeviceBlock = 256;

    void SetUp() override
    {
        EditorTest::SetUp();
        for (const auto& f : exportRenders())
            f.deleteFile();
        makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        processor->prepareToPlay (kDeviceRate, kDeviceBlock);
        processor->setBuiltInKind (BuiltInInstrumentType::synth);
        for (int i = 0; i < 8; ++i)
            processor->mainSequence.addNote (60 + i, i * 0.5, 0.45);
        open();
    }

    void TearDown() override
    {
        release.signal();
        editor.reset();
        processor.reset();
        test::settleUntil ([] { return false; }, 20);
        for (const auto& f : exportRenders())
            f.deleteFile();
        EditorTest::TearDown();
    }

    void open()
    {
        auto& e = openEditor();
        e.stopTicking();
        e.showWarningBox = [this] (const juce::String& t, const juce::String& x) { warnings.add (t + "|" + x); };
        e.sketchHooks.showInfoBox = [this] (const juce::String& t, const juce::String& x) { warnings.add (t + "|" + x); };
    }

    AudioExportState& state() { return *editor->audioExport; }

    // Starts a render that holds in its fourth block until `release` (or its cancel).
    void startHeldRender (bool forScan)
    {
        auto& o = state().options;
        o.range = 0;
        o.flac = false;
        o.sampleRate = 48000.0;
        o.tailSeconds = 0.5;
        inRender.reset();
        release.reset();
        const auto* cancel = &editor->audioExport->renderCancelled;
        state().renderBlockProbe = [this, cancel] (int block) {
            if (block != 3)
                return;
            inRender.signal();
            while (! release.wait (10) && ! cancel->load())
            {
            }
        };
        editor->sketchFiles.scanRange = 0;
        editor->startAudioExportRender (forScan, false);
        ASSERT_TRUE (inRender.wait (30000));
        ASSERT_TRUE (processor->block.exportRendering.load());
        ASSERT_FALSE (processor->outputEnabled.load()) << "live output is quiet while it renders";
    }

    HouseModal* progress() { return dynamic_cast<HouseModal*> (editor->exportProgressOverlay.get()); }

    AudioExportResultComp* card()
    {
        auto* modal = dynamic_cast<HouseModal*> (editor->headerState.exportResultPanel.get());
        return modal == nullptr ? nullptr : dynamic_cast<AudioExportResultComp*> (modal->getContent());
    }

    // The render's file holds every sample of its length, with sound in it.
    static void expectWhole (const juce::File& file, double seconds, double rate)
    {
        const auto facts = test::readAudioFileFacts (file);
        EXPECT_EQ (facts.rate, rate);
        EXPECT_NEAR (static_cast<double> (facts.length), seconds * rate, 1024.0) << file.getFullPathName();
        EXPECT_GT (facts.peak, 0.01f) << "the synth made sound";
    }

    juce::StringArray warnings;
    juce::WaitableEvent inRender, release;
};

TEST_F (RenderDeletedEditor, ARenderUnderWayWhenTheHostDeletesTheEditorFinishesAndTheNextWindowShowsIt)
{
    struct Case
    {
        const char* name;
        bool forScan;
        bool reopenWhileRunning;
    };
    for (const auto& c : { Case { "export, window reopened after it ended", false, false },
                           Case { "export, window reopened while it runs", false, true },
                           Case { "scan, window reopened after it ended", true, false },
                           Case { "scan, window reopened while it runs", true, true } })
    {
        SCOPED_TRACE (c.name);
        processor->scanLayers.clear();
        processor->outputEnabled = true;
        if (editor == nullptr)
            open();
        // the render's length: its range at 120 BPM and its tail (2 s for the scan)
        const auto range = editor->getRenderRange (c.forScan ? kExportSong : kExportAll);
        const double seconds = (range.second - range.first) * 0.5 + (c.forScan ? 2.0 : 0.5);
        startHeldRender (c.forScan);
        editor.reset();  // the host closes the window

        if (c.reopenWhileRunning)
        {
            open();
            ASSERT_NE (progress(), nullptr) << "the render under way, with its Cancel";
            EXPECT_EQ (progress()->title, c.forScan ? "Rendering for Scan" : "Exporting Audio");
            EXPECT_TRUE (editor->sketchHooks.isRenderRunning());
            release.signal();
            ASSERT_TRUE (test::settleUntil ([this] { return ! state().renderRunning; }, 120000));
        }
        else
        {
            release.signal();
            ASSERT_TRUE (test::settleUntil ([this] { return ! processor->block.exportRendering.load(); }, 120000));
            test::settleUntil ([] { return false; }, 50);
            EXPECT_TRUE (processor->outputEnabled.load()) << "the host's output back with no window";
            open();
        }
        EXPECT_TRUE (processor->outputEnabled.load()) << "the host's output back";
        EXPECT_FALSE (processor->block.exportRendering.load());
        EXPECT_EQ (progress(), nullptr);
        EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");

        if (c.forScan)
        {
            ASSERT_EQ (processor->scanLayers.layers.size(), 1u) << "the render's layer";
            const juce::File file (processor->scanLayers.layers[0].filePath);
            EXPECT_TRUE (file.existsAsFile());
            EXPECT_EQ (processor->scanLayers.layers[0].kind, 1);
            expectWhole (file, seconds, kDeviceRate);
            EXPECT_EQ (editor->roll.canvas.bannerTitle, "Render added to Scan");
            EXPECT_EQ (card(), nullptr);
        }
        else
        {
            ASSERT_EQ (exportRenders().size(), 1) << "the rendered file is kept";
            ASSERT_NE (card(), nullptr) << "the reopened window shows the render's card";
            EXPECT_EQ (card()->file, exportRenders()[0]);
            EXPECT_EQ (card()->lengthText, juce::String (seconds, 1) + "s");
            EXPECT_TRUE (card()->statsText.contains ("dBFS")) << card()->statsText;
            expectWhole (card()->file, seconds, 48000.0);
            editor->closeExportResult();
            for (const auto& f : exportRenders())
                f.deleteFile();
        }
        EXPECT_EQ (processor->countClosedEditorJobs(), 0u) << "the finished render let go of";
    }
}

// A silent render for the scan that ends with no window still adds its layer, and the next window
// warns as the open one would have.
TEST_F (RenderDeletedEditor, ASilentKeptScanRenderWarnsInTheNextWindow)
{
    // A sampler without a sample plays nothing for the notes it gets.
    processor->setBuiltInKind (BuiltInInstrumentType::sampler);
    startHeldRender (true);
    editor.reset();
    release.signal();
    ASSERT_TRUE (test::settleUntil ([this] { return ! processor->block.exportRendering.load(); }, 120000));
    test::settleUntil ([] { return false; }, 50);
    open();
    EXPECT_EQ (processor->scanLayers.layers.size(), 1u) << "the render's layer";
    EXPECT_EQ (editor->roll.canvas.bannerTitle, "Export is silent");
    EXPECT_TRUE (editor->roll.canvas.bannerText.startsWith ("Tonquill generated ")) << editor->roll.canvas.bannerText;
}

// Cancel in the window opened while the kept render runs stops it: no file, output back.
TEST_F (RenderDeletedEditor, TheReopenedWindowsCancelStopsTheKeptRender)
{
    startHeldRender (false);
    editor.reset();
    open();
    ASSERT_NE (progress(), nullptr);
    progress()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (test::settleUntil ([this] { return ! state().renderRunning; }, 60000));
    EXPECT_EQ (editor->roll.canvas.bannerTitle, "Export cancelled");
    EXPECT_TRUE (exportRenders().isEmpty());
    EXPECT_TRUE (processor->outputEnabled.load());
    EXPECT_FALSE (processor->block.exportRendering.load());
}

// The processor deleted while the kept render runs: it is cancelled, its file goes, nothing is
// left reading either.
TEST_F (RenderDeletedEditor, AProcessorDeletedWhileTheKeptRenderRunsLeavesNothingBehind)
{
    startHeldRender (false);
    editor.reset();
    processor.reset();
    test::settleUntil ([] { return false; }, 200);  // the posted result finds no one
    EXPECT_TRUE (exportRenders().isEmpty());
}

} // namespace
} // namespace tq
