// The classic extraction of the active scan layer from the roll: notes inserted as one undo
// step, selected, with the tip; a second click during a run cancels it and changes nothing;
// nothing starts without a layer or an analysis; a key re-tongued in the layer's audio is two
// notes.

#include "pianoroll/core/RollProcessorFixture.h"
#include "processor/scan/ScanTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace tq::test
{
namespace
{

class RollScanExtractionTest : public RollProcessorTest
{
protected:
    // One active layer analysing a 440 Hz tone, or the file.
    void addToneLayer (juce::File file = {})
    {
        bind();
        wav = file == juce::File() ? sineWav (dir, "tone.wav", 440.0, 1.0) : file;
        analyzer = std::make_shared<SpectralAnalyzer>();
        analyzer->loadSource (wav.getFullPathName(), 120.0, 2.0);
        ASSERT_TRUE (waitIdle (*analyzer));
        ASSERT_NE (analyzer->getAnalysisSnapshot(), nullptr)
            << "failure " << static_cast<int> (analyzer->getFailure()) << " (" << analyzer->getFailureCause() << "), progress "
            << analyzer->getProgress() << ", file " << (wav.existsAsFile() ? wav.getSize() : -1) << " bytes";
        processor->scanLayers.layers.push_back ({ 1, analyzer, wav.getFullPathName(), false });
        processor->scanLayers.setActive (1);
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->scanLayers.clear();
        RollProcessorTest::TearDown();
    }

    // Runs the message loop until the condition holds (bounded).
    bool pumpUntil (const std::function<bool()>& done)
    {
        for (int i = 0; i < 1000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return done();
    }

    TempFolder dir { "tq-rollextract-" };
    juce::File wav;
    std::shared_ptr<SpectralAnalyzer> analyzer;
};

TEST_F (RollScanExtractionTest, AFinishedRunIsOneSelectedUndoStepWithTheTip)
{
    addToneLayer();
    auto& seq = processor->mainSequence;
    const int depth = seq.getUndoDepth();
    roll->startOrCancelExtraction();
    ASSERT_NE (roll->scanExtraction.classicJob, nullptr);
    EXPECT_TRUE (roll->isTimerRunning());
    ASSERT_TRUE (pumpUntil ([&] { return seq.getNumNotes() > 0; }));
    EXPECT_FALSE (roll->scanExtraction.isClassicRunning());
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    const auto notes = seq.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].nn, 69);
    EXPECT_NEAR (notes[0].start, 2.0, 0.1);  // the layer starts at beat 2
    EXPECT_EQ (roll->selectedNoteIds.size(), 1u);
    EXPECT_EQ (roll->selectedNoteIds.count (notes[0].id), 1u);
    EXPECT_EQ (roll->canvas.bannerTitle, "1 notes extracted");
    EXPECT_EQ (roll->canvas.bannerText, "Cleaned like a voice take - undo to revert");
}

// A flute-like tone on middle C re-tongued after 0.7 s: its level sinks 15 dB for 50 ms and
// comes back, while the spectrum's line reads on through the dip. The run reads the layer's
// input levels too and gives two notes, the second where the level comes back (its new attack).
TEST_F (RollScanExtractionTest, AKeyReTonguedWhileItsLineReadsOnIsTwoNotes)
{
    constexpr double rate = 44100.0, hz = 261.63;
    std::vector<float> samples;
    double phase = 0.0;
    for (int i = 0; i < static_cast<int> (1.5 * rate); ++i)
    {
        const double t = i / rate;
        const double db = t < 0.7 ? 0.0 : t < 0.715 ? -15.0 * (t - 0.7) / 0.015 : t < 0.755 ? -15.0 : t < 0.765 ? -15.0 * (0.765 - t) / 0.01 : 0.0;
        const double edge = std::clamp (std::min (t / 0.01, (1.5 - t) / 0.01), 0.0, 1.0);
        phase += 2.0 * juce::MathConstants<double>::pi * hz / rate;
        double v = 0.0;
        for (int h = 1; h <= 4; ++h)
            v += std::sin (h * phase) / (h * h);
        samples.push_back (static_cast<float> (0.3 * edge * std::pow (10.0, db / 20.0) * v));
    }
    const auto file = dir.child ("retongued.wav");
    writeScanWav (file, rate, { samples });
    addToneLayer (file);
    auto& seq = processor->mainSequence;
    roll->startOrCancelExtraction();
    ASSERT_TRUE (pumpUntil ([&] { return seq.getNumNotes() > 0; }));
    const auto notes = seq.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].nn, 60);
    EXPECT_EQ (notes[1].nn, 60);
    EXPECT_NEAR (notes[0].start, 2.0, 0.1);  // the layer starts at beat 2, at 120 BPM
    EXPECT_NEAR (notes[1].start, 2.0 + 0.755 * 2.0, 0.06);
}

TEST_F (RollScanExtractionTest, ClickingDuringARunCancelsItAndChangesNothing)
{
    addToneLayer();
    auto& ex = roll->scanExtraction;
    ex.classicJob = std::make_unique<ClassicExtractJob>();
    std::atomic<bool> held { false };
    auto* job = ex.classicJob.get();
    job->onWorkerStart = [&held, job] {
        held = true;
        while (! job->cancelRequested())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };
    auto& seq = processor->mainSequence;
    const int depth = seq.getUndoDepth();
    roll->startOrCancelExtraction();
    for (int i = 0; i < 5000 && ! held; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ASSERT_TRUE (ex.isClassicRunning());
    roll->startOrCancelExtraction();  // cancels instead of starting a second run
    ASSERT_TRUE (pumpUntil ([&] { return ! ex.isClassicRunning(); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);  // the empty hand-over
    EXPECT_EQ (seq.getNumNotes(), 0);
    EXPECT_EQ (seq.getUndoDepth(), depth);
    EXPECT_NE (roll->canvas.bannerTitle, "1 notes extracted");
}

TEST_F (RollScanExtractionTest, NothingStartsWithoutALayerOrAnAnalysis)
{
    bind();
    roll->startOrCancelExtraction();
    EXPECT_EQ (roll->scanExtraction.classicJob, nullptr);
    processor->scanLayers.layers.push_back ({ 1, std::make_shared<SpectralAnalyzer>(), "", false });
    processor->scanLayers.setActive (1);
    roll->startOrCancelExtraction();  // active, but nothing analysed yet
    EXPECT_EQ (roll->scanExtraction.classicJob, nullptr);
    roll->scanLayers = nullptr;
    roll->startOrCancelExtraction();
    EXPECT_EQ (roll->scanExtraction.classicJob, nullptr);
}

} // namespace
} // namespace tq::test
