// The native extraction's preview: notes built from a result in each mode with the bend
// warnings, and end to end on an analysed layer of known notes: Analyze, busy, the preview
// drawn, Accept as one undo step with the notes selected, the refusals after a sketch edit,
// a layer change or a short selection, Discard while busy and late results ignored.

#include "pianoroll/core/RollProcessorFixture.h"
#include "processor/scan/ScanTestFiles.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Checks the native extraction's preview from two sides: buildExtractionPreview gets hand-made
// results and its notes and warnings are compared, then a roll with a real layer goes through
// Analyze, Accept and Discard. The fixture writes a WAV of two sines, adds it as a scan layer and
// waits for its analysis, so a test body starts with an idle analyzer. From there the state lives
// in roll->scanPreview, which the tests read while they pump the message loop until busy drops.
// The generation and the job id kept there decide whether an arriving result counts.
ExtractedNote extracted (int pitch, double start, std::vector<ExtractedBendPoint> bends = {}, double cents = 0.0)
{
    ExtractedNote n;
    n.pitch = pitch;
    n.startBeat = start;
    n.lengthBeats = 1.0;
    n.velocity = 90;
    n.centsOffset = cents;
    n.bends = std::move (bends);
    return n;
}

TEST (ExtractionPreview, BentNotesWarnBeyondTheReceiversRange)
{
    ExtractionResult r;
    // The second note's curve stops short of both ends, at 0.1 and 0.9, and the third peaks at 250
    // cents: one is for the extension to the full note, the other for the range warning.
    r.notes = { extracted (60, 0.0), extracted (62, 1.0, { { 0.1, 20.0, 1.0 }, { 0.9, -30.0, 1.0 } }),
                extracted (64, 2.0, { { 0.0, 0.0, 1.0 }, { 0.5, 250.0, 1.0 }, { 1.0, 0.0, 1.0 } }) };
    r.warnings = { "the engine's own" };
    std::vector<NoteData> notes;
    std::vector<juce::String> warnings;

    // Mode 2 keeps the curves. The range is in semitones, so 2 allows 200 cents and the third
    // note's 250 is beyond it.
    buildExtractionPreview (r, 2, 2, notes, warnings);
    ASSERT_EQ (notes.size(), 3u);
    ASSERT_EQ (warnings.size(), 2u);
    // Range warnings come first and count notes from 1; the engine's own follow.
    EXPECT_EQ (warnings[0], "note 3 bends 250 cents, beyond the receiver's 200 - kept as extracted; split it or raise the bend range");
    EXPECT_EQ (warnings[1], "the engine's own");
    // PP holds semitones, so 250 cents become 2.5. The warning does not clip the curve.
    EXPECT_EQ (notes[2].PP[1].p, 2.5) << "kept as extracted";
    // the curve is extended by copies at 0 and 1
    const auto& pp = notes[1].PP;
    ASSERT_EQ (pp.size(), 4u);
    EXPECT_EQ (pp.front().t, 0.0);
    EXPECT_DOUBLE_EQ (pp.front().p, 0.2);
    EXPECT_EQ (pp.back().t, 1.0);
    EXPECT_DOUBLE_EQ (pp.back().p, -0.3);
    // A note extracted without bend points still gets curves with two points, with the slide
    // resting at 0.5.
    EXPECT_EQ (notes[0].PP.size(), 2u);
    EXPECT_EQ (notes[0].PressP.size(), 2u);
    EXPECT_EQ (notes[0].SlideP[0].v, 0.5);

    buildExtractionPreview (r, 2, 0, notes, warnings);
    EXPECT_TRUE (warnings[0].contains ("beyond the receiver's 100")) << "a range of 0 counts as one semitone";
    // 300 cents cover the peak of 250, which leaves the engine's warning alone. The count of 1
    // also shows that the call empties the vectors it is given: this one still held the warnings
    // of the call before.
    buildExtractionPreview (r, 2, 3, notes, warnings);
    EXPECT_EQ (warnings.size(), 1u);
}

// Both modes here drop the curves. Mode 1 keeps one offset per note in mp, taken from centsOffset
// when there are no bend points, from the single point when there is one, and from the median of
// the middle part of a longer curve. Mode 0 drops the offset as well.
TEST (ExtractionPreview, StraightAndKeptTuning)
{
    ExtractionResult r;
    std::vector<ExtractedBendPoint> ramp;
    for (int k = 0; k <= 10; ++k)
        ramp.push_back ({ k / 10.0, k * 10.0, 1.0 });  // 0..100 cents, median of the middle 60 % is 50
    r.notes = { extracted (60, 0.0, {}, -14.0), extracted (61, 1.0, { { 0.5, 33.0, 1.0 } }), extracted (62, 2.0, ramp) };
    // Values outside the limits of a note: velocity 0 comes out as 1, length 0 as 0.001 beat and
    // pitch 140 as 127.
    r.notes[0].velocity = 0;
    r.notes[0].lengthBeats = 0.0;
    r.notes[1].pitch = 140;
    std::vector<NoteData> notes;
    std::vector<juce::String> warnings;
    buildExtractionPreview (r, 1, 48, notes, warnings);
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_DOUBLE_EQ (notes[0].mp, -0.14);
    EXPECT_DOUBLE_EQ (notes[1].mp, 0.33);
    EXPECT_NEAR (notes[2].mp, 0.5, 1.0e-9);
    EXPECT_EQ (notes[0].vel, 1);
    EXPECT_EQ (notes[0].len, 0.001);
    EXPECT_EQ (notes[1].nn, 127);
    for (const auto& n : notes)
        EXPECT_EQ (n.PP.size(), 2u);
    buildExtractionPreview (r, 0, 48, notes, warnings);
    EXPECT_EQ (notes[2].mp, 0.0);
}

class RollScanPreviewTest : public RollProcessorTest
{
protected:
    // At this rate the 50 ms limit of a time selection is 800 samples.
    static constexpr double rate = 16000.0;

    void SetUp() override
    {
        RollProcessorTest::SetUp();
        bind();
        std::vector<float> samples;
        const auto put = [&] (const std::vector<float>& part) { samples.insert (samples.end(), part.begin(), part.end()); };
        // Silence around both tones keeps them apart as two notes. In all 3 x 0.2 s + 2 x 0.6 s =
        // 1.8 s, the length the status line names.
        const auto gap = std::vector<float> (static_cast<size_t> (rate * 0.2), 0.0f);
        put (gap);
        put (sineSamples (220.0, rate, static_cast<int> (rate * 0.6)));
        put (gap);
        put (sineSamples (329.63, rate, static_cast<int> (rate * 0.6)));
        put (gap);
        wav = dir.child ("two.wav");
        writeScanWav (wav, rate, { samples });
        ASSERT_TRUE (roll->addScanLayerFromFile (wav.getFullPathName(), 120.0, 0.0, {}, 0, false, false, 0.0, 0, 4, -1.0, -1.0));
        analyzer = roll->getActiveSpectralAnalyzer();
        ASSERT_TRUE (waitIdle (*analyzer));
        // Lets messages posted during the load be handled before the test body starts.
        pump (50);
    }

    void TearDown() override
    {
        // The layers are emptied while the processor still exists, so before the base class tears
        // down.
        if (processor != nullptr)
            processor->scanLayers.clear();
        RollProcessorTest::TearDown();
    }

    void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
    // Gives up after 4000 rounds of 5 ms, about 20 s. The condition is asked once more at the end,
    // so one met in the last round counts; done must bear being called repeatedly.
    bool pumpUntil (const std::function<bool()>& done)
    {
        for (int i = 0; i < 4000 && ! done(); ++i)
            pump (5);
        return done();
    }

    // Analyze, then wait for the preview.
    void analyze()
    {
        roll->startScanAnalysis();
        // busy has to be set when the call returns, or the wait below would end at once on the old
        // state. A failed ASSERT leaves just this helper, so callers check the notes or the result
        // again.
        ASSERT_TRUE (roll->scanPreview.busy);
        ASSERT_TRUE (pumpUntil ([&] { return ! roll->scanPreview.busy; }));
    }

    TempFolder dir { "tq-scanpreview-" };
    juce::File wav;
    // Not owned: it belongs to the layer added in SetUp.
    SpectralAnalyzer* analyzer = nullptr;
};

TEST_F (RollScanPreviewTest, AnalyzePreviewsTheNotesAndAcceptInsertsThemAsOneStep)
{
    auto& x = roll->scanPreview;
    roll->startScanAnalysis();
    EXPECT_TRUE (x.busy);
    EXPECT_EQ (x.status, "Analyzing 1.8 s...");
    ASSERT_TRUE (pumpUntil ([&] { return ! x.busy; }));
    ASSERT_NE (x.result, nullptr) << x.status;
    ASSERT_EQ (x.notes.size(), 2u) << x.status;
    // 220 Hz is A3, note 57, and 329.63 Hz is E4, note 64.
    EXPECT_EQ (x.notes[0].nn, 57);
    EXPECT_EQ (x.notes[1].nn, 64);
    // The first tone starts after 0.2 s of silence, which is 0.4 beat at 120 BPM.
    EXPECT_NEAR (x.notes[0].start, 0.4, 0.1);
    EXPECT_TRUE (x.status.startsWith ("2 notes previewed (")) << x.status;
    EXPECT_TRUE (x.status.endsWith (" ms). Accept inserts them."));

    // A reference into the preview's notes, which Accept empties: it must not be used after that
    // call.
    const auto& n = x.notes[0];
    // Puts the note's row five rows below the top, so that its box is in view with free rows above
    // it.
    roll->scrollRows = static_cast<float> (roll->pitchToRow (n.nn)) - 5.0f;
    // drawn as boxes in the accent
    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        roll->drawExtractPreview (g);
    }
    const int px = static_cast<int> (roll->beatToX (n.start + n.len * 0.5));
    // A row is the height below the header divided by the 128 / zoomY rows in view; half of it
    // reaches the middle of the box.
    const int py = static_cast<int> (roll->pitchToY (n.nn) + 0.5f * (roll->getHeight() - roll->headerHeight) / (128.0f / roll->zoomY));
    ASSERT_GT (py, roll->headerHeight);
    ASSERT_LT (py, roll->getHeight());
    EXPECT_GT (image.getPixelAt (px, py).getAlpha(), 0x30);
    EXPECT_EQ (image.getPixelAt (px, py - 40).getAlpha(), 0);

    auto& seq = processor->mainSequence;
    const int depth = seq.getUndoDepth();
    roll->acceptExtractionPreview();
    EXPECT_EQ (seq.getNumNotes(), 2);
    // Both notes share one undo step, which is why the single undo below empties the sequence.
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    EXPECT_EQ (roll->selectedNoteIds.size(), 2u);
    EXPECT_EQ (roll->focusedNoteId, seq.getNotes()[0].id);
    EXPECT_EQ (x.status, "Inserted 2 notes (Ctrl+Z undoes all of them).");
    EXPECT_EQ (x.result, nullptr);
    EXPECT_TRUE (x.notes.empty());
    seq.undo();
    EXPECT_EQ (seq.getNumNotes(), 0);
}

TEST_F (RollScanPreviewTest, AcceptRefusesAfterASketchEditOrALayerChange)
{
    auto& x = roll->scanPreview;
    analyze();
    ASSERT_FALSE (x.notes.empty()) << x.status;
    auto& seq = processor->mainSequence;
    seq.pushUndo();
    seq.addNoteCopy (NoteData {});
    roll->acceptExtractionPreview();
    EXPECT_EQ (x.status, "The sketch changed since this preview - analyze again.");
    EXPECT_EQ (seq.getNumNotes(), 1);
    EXPECT_FALSE (x.notes.empty()) << "the preview stays";

    // Ties a new preview to the edited sketch, so that the next refusal can come from the layer
    // alone.
    analyze();
    ASSERT_FALSE (x.notes.empty());
    const auto before = analyzer->getShownOrLatestAnalysis();
    ASSERT_NE (before, nullptr);
    // The same file again, but its analysis gets a new generation, and that is enough to make the
    // preview out of date.
    analyzer->reloadSource();
    ASSERT_TRUE (waitIdle (*analyzer));
    // The shown image of the new analysis comes from the render worker, in its own time.
    ASSERT_TRUE (pumpUntil ([&] {
        const auto shown = analyzer->getShownOrLatestAnalysis();
        return shown != nullptr && shown->generation != before->generation;
    }));
    roll->acceptExtractionPreview();
    EXPECT_EQ (x.status, "The layer changed since this preview - analyze again.");
    EXPECT_EQ (seq.getNumNotes(), 1);

    roll->discardExtractionPreview();
    EXPECT_TRUE (x.notes.empty());
    EXPECT_TRUE (x.status.isEmpty());
}

TEST_F (RollScanPreviewTest, ASelectionShorterThan50MsOrOutsideTheAudioIsRefused)
{
    auto& x = roll->scanPreview;
    roll->timeSelectionActive = true;
    // The audio starts at beat 0, so -3 to -1 misses it. 0.098 beat is 0.049 s or 784 samples,
    // just under the 800 needed.
    struct Case
    {
        double start, end;
        bool accepted;
    };
    // 1 beat is 0.5 s at 120 BPM: 0.1 beat is exactly 800 samples at 16 kHz
    for (const auto& c : { Case { -3.0, -1.0, false }, Case { 0.0, 0.098, false }, Case { 0.0, 0.1, true } })
    {
        roll->timeSelectionStart = c.start;
        roll->timeSelectionEnd = c.end;
        roll->startScanAnalysis();
        EXPECT_EQ (x.busy, c.accepted) << c.end;
        if (c.accepted)
        {
            EXPECT_TRUE (x.status.startsWith ("Analyzing the selection, ")) << x.status;
            // Lets the accepted job finish, so that it is not still running at tear-down.
            ASSERT_TRUE (pumpUntil ([&] { return ! x.busy; }));
        }
        else
            EXPECT_EQ (x.status, "The time selection is outside the audio or shorter than 50 ms - clear it or select more.");
    }
}

TEST_F (RollScanPreviewTest, DiscardWhileBusyAndLateResultsChangeNothing)
{
    auto& x = roll->scanPreview;
    roll->startScanAnalysis();
    ASSERT_TRUE (x.busy);
    const auto job = x.latestJobId;
    roll->discardExtractionPreview();
    EXPECT_FALSE (x.busy);
    // Time for the discarded job's result to arrive, if it does; it must leave no trace.
    pump (600);
    EXPECT_EQ (x.result, nullptr);
    EXPECT_TRUE (x.status.isEmpty());

    // a result of another generation or an older job is ignored; a cancelled one keeps the preview
    auto late = std::make_shared<ExtractionResult>();
    late->status = ExtractStatus::failed;
    late->message = "late";
    // Three deliveries of one result: first the right job with the wrong generation, then the
    // right generation with a wrong job id, last both right. Just the last one reaches the status.
    late->context = x.generation - 1;
    late->jobId = x.latestJobId;
    roll->takeExtractionResult (late);
    late->context = x.generation;
    late->jobId = job + 100;
    roll->takeExtractionResult (late);
    EXPECT_TRUE (x.status.isEmpty());
    late->jobId = x.latestJobId;
    roll->takeExtractionResult (late);
    EXPECT_EQ (x.status, "Failed: late");

    // busy again: a second Analyze cancels
    roll->startScanAnalysis();
    roll->startScanAnalysis();
    EXPECT_EQ (x.status, "Cancelling...");
    ASSERT_TRUE (pumpUntil ([&] { return ! x.busy; }));
    // Both ends are valid, since the job may finish before the cancel takes hold.
    EXPECT_TRUE (x.status == "Cancelled." || x.status.contains ("notes previewed")) << x.status;
}

TEST_F (RollScanPreviewTest, ChangingTheActiveLayerDropsThePreview)
{
    auto& x = roll->scanPreview;
    analyze();
    ASSERT_NE (x.result, nullptr);
    ASSERT_TRUE (roll->addScanLayerFromFile (wav.getFullPathName(), 120.0, 0.0, {}, 0, false, false, 0.0, 0, 4, -1.0, -1.0));
    // No pumping in between: the preview is gone when the call that adds the layer returns.
    EXPECT_EQ (x.result, nullptr);
    EXPECT_TRUE (x.notes.empty());
    waitIdle (*roll->getActiveSpectralAnalyzer());
}

// The EXTRACT tab's line tells of the active layer: "No notes found" of a silent layer goes
// when another layer becomes active, a new one or an older one.
TEST_F (RollScanPreviewTest, TheNoNotesLineGoesWithItsLayer)
{
    auto& x = roll->scanPreview;
    // The layer from SetUp, kept to go back to once the silent one has been active.
    const int first = processor->scanLayers.activeLayerId;
    const auto silent = dir.child ("silent.wav");
    writeScanWav (silent, rate, { std::vector<float> (static_cast<size_t> (rate * 1.5), 0.0f) });
    const auto analyzeSilence = [&] {
        ASSERT_TRUE (roll->addScanLayerFromFile (silent.getFullPathName(), 120.0, 0.0, {}, 0, false, false, 0.0, 0, 4, -1.0, -1.0));
        ASSERT_TRUE (waitIdle (*roll->getActiveSpectralAnalyzer()));
        pump (50);
        analyze();
        ASSERT_EQ (x.status, "No notes found in this layer.");
    };

    analyzeSilence();
    ASSERT_TRUE (processor->scanLayers.setActive (first));
    // setActive changes the list; the roll takes note of it in this call, which clears the line.
    // Adding a layer from a file, as further down, needs no such extra call.
    roll->syncActiveScanLayer();
    EXPECT_EQ (x.status, "");

    analyzeSilence();
    ASSERT_TRUE (roll->addScanLayerFromFile (wav.getFullPathName(), 120.0, 0.0, {}, 0, false, false, 0.0, 0, 4, -1.0, -1.0));
    EXPECT_EQ (x.status, "");
    waitIdle (*roll->getActiveSpectralAnalyzer());
}

} // namespace
} // namespace tq::test
