// The analyzer's loads: publication, replacing a running load, unreadable files, stretching,
// the MP3 delay rule, padding, reload rules and fine detail.

#include "processor/scan/SpectralAnalyzer.h"

#include "processor/scan/ScanTestFiles.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::waitIdle;

TEST (SpectralAnalyzer, LoadPublishesASnapshotPlacedOnTheTimeline)
{
    test::TempFolder dir ("tq-analyzer-");
    const auto wav = test::sineWav (dir, "a440.wav", 440.0, 2.0);
    SpectralAnalyzer a;
    a.fftDetail = 1;
    // With no load running there is nothing to cancel, and the call says so.
    EXPECT_FALSE (a.requestCancelLoad());
    a.loadSource (wav.getFullPathName(), 90.0, 3.0);
    ASSERT_TRUE (waitIdle (a));

    const auto s = a.getAnalysisSnapshot();
    ASSERT_NE (s, nullptr);
    EXPECT_TRUE (a.isAnalysisComplete());
    EXPECT_FALSE (a.hasFailed());
    EXPECT_EQ (a.getProgress(), 1.0f);
    EXPECT_EQ (a.getDisplayName(), "a440.wav");
    EXPECT_EQ (s->generation, 1);
    // Two seconds are 88200 samples. Windows of 2048 every 512 samples fit 168 steps after the
    // first, which makes 169 frames.
    EXPECT_EQ (s->frames, (88200 - 2048) / 512 + 1);
    EXPECT_DOUBLE_EQ (s->audioStartBeat, 3.0);
    // 90 bpm is 1.5 beats a second, so two seconds last 3 beats and end at beat 6.
    EXPECT_NEAR (s->audioEndBeat, 3.0 + 2.0 * 1.5, 1e-9);
    // The first column is centred on the middle of its window, sample 1024 or 0.035 beat in.
    // startBeat is that column's left edge, hence half a column less.
    EXPECT_NEAR (s->startBeat, 3.0 + 1024.0 / 44100.0 * 1.5 - s->columnBeats / 2, 1e-9);
    // 440 Hz is MIDI note 69.
    EXPECT_NEAR (a.getCentrePitch(), 69.0, 1e-9);
    EXPECT_DOUBLE_EQ (a.getSourceSeconds(), 2.0);
    EXPECT_EQ (a.getSampleCount(), 88200);
    // The snapshot carries the decoded audio it was made from, which the extractors and fine
    // detail jobs read.
    ASSERT_NE (s->source, nullptr);
    EXPECT_EQ (s->source->sampleCount, 88200);
    EXPECT_EQ (s->source->sampleRate, 44100.0);
    EXPECT_EQ (a.getResultLengthBeats(), s->audioEndBeat);
}

TEST (SpectralAnalyzer, ASecondLoadCancelsTheFirstAndOnlyItPublishes)
{
    test::TempFolder dir ("tq-analyzer-");
    const auto longFile = test::sineWav (dir, "long.wav", 220.0, 240.0);
    const auto shortFile = test::sineWav (dir, "short.wav", 880.0, 1.0);
    SpectralAnalyzer a;
    a.fftDetail = kBlendDetail;  // slow enough to be running when the second load comes
    a.loadSource (longFile.getFullPathName(), 120.0, 0.0);
    // Without this check the test could pass with the first load already finished and nothing to
    // cancel.
    ASSERT_TRUE (a.isLoading());
    // The setting changes before the second call, so that the short file is analysed at a quicker
    // detail.
    a.fftDetail = 0;
    const auto started = std::chrono::steady_clock::now();
    a.loadSource (shortFile.getFullPathName(), 120.0, 0.0);
    // Times the call itself: replacing a running load may not wait for the four-minute file to be
    // worked through.
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (30));
    ASSERT_TRUE (waitIdle (a));

    const auto s = a.getAnalysisSnapshot();
    ASSERT_NE (s, nullptr);
    // The cancelled load takes no generation number, so the second one publishes as the first.
    EXPECT_EQ (s->generation, 1);
    EXPECT_EQ (s->source->sampleCount, 44100);
    // 880 Hz is an octave above 440, so note 81; the long file's 220 Hz would have given 57.
    EXPECT_NEAR (a.getCentrePitch(), 81.0, 1e-9);
    EXPECT_EQ (a.getDisplayName(), "short.wav");
}

TEST (SpectralAnalyzer, UnreadableFilesFailWithTheirCauseAndKeepTheOldPicture)
{
    test::TempFolder dir ("tq-analyzer-");
    const auto good = test::sineWav (dir, "good.wav", 440.0, 1.0);
    const auto empty = dir.child ("empty.wav");
    // A file of zero bytes, as opposed to the text below and the path that does not exist.
    empty.create();
    const auto garbage = dir.child ("garbage.ogg");
    garbage.replaceWithText (juce::String::repeatedString ("not audio ", 500));

    SpectralAnalyzer a;
    a.loadSource (good.getFullPathName(), 120.0, 0.0);
    ASSERT_TRUE (waitIdle (a));
    // Kept as a pointer, so the comparison after a failure shows that the very same snapshot is
    // still in place, not an equal one.
    const auto picture = a.getAnalysisSnapshot();
    ASSERT_NE (picture, nullptr);

    for (const auto& f : { empty, garbage, dir.child ("missing.flac") })
    {
        a.loadSource (f.getFullPathName(), 120.0, 0.0);
        ASSERT_TRUE (waitIdle (a));
        EXPECT_TRUE (a.hasFailed()) << f.getFileName();
        EXPECT_EQ (a.getFailure(), ScanLayerAnalyzer::Failure::unreadable) << f.getFileName();
        EXPECT_TRUE (a.getFailureCause().isNotEmpty());
        // A failed load ends at progress 0, where a finished one ends at 1.
        EXPECT_EQ (a.getProgress(), 0.0f);
        EXPECT_EQ (a.getAnalysisSnapshot(), picture) << f.getFileName();
    }

    a.loadSource (good.getFullPathName(), 120.0, 0.0);  // a good load clears the failure
    ASSERT_TRUE (waitIdle (a));
    EXPECT_FALSE (a.hasFailed());
    // The three failures in between published nothing, so this good load is only the second
    // generation.
    EXPECT_EQ (a.getAnalysisSnapshot()->generation, 2);
}

TEST (SpectralAnalyzer, TheMonitorCopyIsStretchedByTheAudioBpm)
{
    test::TempFolder dir ("tq-analyzer-");
    const auto wav = test::sineWav (dir, "loop.wav", 330.0, 1.0);
    // `length` is the expected size of the monitor copy in samples, stretched or not.
    struct Case { double audioBpm; bool stretchOn; bool stretched; size_t length; };
    // Audio at 140 bpm slowed to a project at 120 gets longer: 44100 x 140 / 120 = 51450 samples.
    // 120.4 is off by a ratio of only 0.0033 and stays as it is, and -1 stands for no audio BPM.
    const Case cases[] = {
        { 140.0, true, true, static_cast<size_t> (std::llround (44100 * 140.0 / 120.0)) },
        { 120.4, true, false, 44100 },  // within 0.005 of the tempo
        { 140.0, false, false, 44100 },
        { -1.0, true, false, 44100 },
    };
    for (const auto& c : cases)
    {
        SpectralAnalyzer a;
        a.audioBpm = c.audioBpm;
        a.stretchToBpm = c.stretchOn;
        a.loadSource (wav.getFullPathName(), 120.0, 0.0);
        ASSERT_TRUE (waitIdle (a));
        EXPECT_EQ (a.isStretched(), c.stretched) << c.audioBpm;
        EXPECT_EQ (static_cast<size_t> (a.getSampleCount()), c.length) << c.audioBpm;
        EXPECT_EQ (a.getAnalysisSnapshot()->source->sampleCount, 44100) << "the extractors get the plain copy";
    }
}

TEST (SpectralAnalyzer, Mp3DelayOnlyForLowerCaseMp3FromTheStart)
{
    test::TempFolder dir ("tq-analyzer-");
    const auto wav = test::sineWav (dir, "tone.wav", 440.0, 3.0);
    const auto mp3 = dir.child ("tone.mp3");
    ASSERT_TRUE (test::lameEncode (wav, mp3));
    const auto upper = dir.child ("TONE.MP3");
    ASSERT_TRUE (mp3.copyFileTo (upper));

    // In these rows -1 means no section and no audio BPM.
    struct Case { juce::File file; double sectionStart, audioBpm, delay; };
    // The delay is 1152 samples, 26 ms, turned into beats at the audio BPM if there is one and at
    // the project tempo otherwise: 0.0522 beat at 120 and 0.0435 at 100.
    const Case cases[] = {
        { mp3, -1.0, -1.0, 1152.0 / 44100.0 * 120.0 / 60.0 },
        { mp3, -1.0, 100.0, 1152.0 / 44100.0 * 100.0 / 60.0 },
        { upper, -1.0, -1.0, 0.0 },
        { mp3, 2.0, -1.0, 0.0 },
        { wav, -1.0, -1.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        SpectralAnalyzer a;
        a.sectionStart = c.sectionStart;
        // A section needs both ends; this one is the last second of the three-second file.
        a.sectionEnd = c.sectionStart >= 0.0 ? 3.0 : -1.0;
        a.audioBpm = c.audioBpm;
        a.loadSource (c.file.getFullPathName(), 120.0, 1.0);
        ASSERT_TRUE (waitIdle (a));
        EXPECT_NEAR (a.getMp3DelayBeats(), c.delay, 1e-12) << c.file.getFileName() << " " << c.sectionStart;
        const auto s = a.getAnalysisSnapshot();
        ASSERT_NE (s, nullptr);
        // The audio starts earlier by the delay, so that the sound after it falls on the origin:
        // 1.0 - 0.0522 = 0.9478.
        EXPECT_NEAR (s->audioStartBeat, 1.0 - c.delay, 1e-12);
        EXPECT_NEAR (s->source->mp3DelayBeats, c.delay, 1e-12);
    }
}

TEST (SpectralAnalyzer, ATinyFileIsPaddedToOneFrame)
{
    test::TempFolder dir ("tq-analyzer-");
    const auto wav = dir.child ("tiny.wav");
    // 100 samples are shorter than the smallest window used here, so without padding there would
    // be no frame at all.
    ASSERT_TRUE (test::writeScanWav (wav, 44100.0, { test::sineSamples (440.0, 44100.0, 100) }));
    for (const int detail : { 1, kBlendDetail })
    {
        SpectralAnalyzer a;
        a.fftDetail = detail;
        a.loadSource (wav.getFullPathName(), 120.0, 0.0);
        ASSERT_TRUE (waitIdle (a));
        const auto s = a.getAnalysisSnapshot();
        ASSERT_NE (s, nullptr) << detail;
        // Detail 1 pads to one window and gets one frame. The blend pads to 8192, where windows of
        // 512 every 128 samples give 60 + 1 = 61 frames.
        EXPECT_EQ (s->frames, detail == 1 ? 1 : (8192 - 512) / 128 + 1) << detail;
        // The padding serves the analysis only; the source handed on keeps its true length.
        EXPECT_EQ (s->source->sampleCount, 100);
    }
}

TEST (SpectralAnalyzer, ReloadRulesAndCancelWhenIdle)
{
    test::TempFolder dir ("tq-analyzer-");
    SpectralAnalyzer a;
    // Both reload calls repeat the last load's path, so before a first load they do nothing.
    a.reloadWithTempo (140.0);  // no path
    a.reloadSource();
    EXPECT_FALSE (a.isLoading());
    EXPECT_FALSE (a.requestCancelLoad());

    const auto wav = test::sineWav (dir, "t.wav", 440.0, 1.0);
    a.loadSource (wav.getFullPathName(), 120.0, 2.0);
    ASSERT_TRUE (waitIdle (a));
    // A tempo of 0 is refused and the picture stays: no load starts and the generation remains 1.
    a.reloadWithTempo (0.0);
    EXPECT_FALSE (a.isLoading());
    EXPECT_EQ (a.getAnalysisGeneration(), 1);
    EXPECT_FALSE (a.requestCancelLoad());  // idle: the next load is unaffected

    a.reloadWithTempo (150.0);
    ASSERT_TRUE (waitIdle (a));
    EXPECT_EQ (a.getAnalysisGeneration(), 2);
    EXPECT_EQ (a.getProjectTempo(), 150.0);
    // A reload at a new tempo keeps the origin. One second at 150 bpm is 2.5 beats, so the audio
    // now ends at 4.5.
    EXPECT_EQ (a.getOriginBeat(), 2.0);
    EXPECT_NEAR (a.getAnalysisSnapshot()->audioEndBeat, 2.0 + 2.5, 1e-9);

    a.loadSource (dir.get().getFullPathName(), 120.0, 0.0);  // a folder is unreadable
    ASSERT_TRUE (waitIdle (a));
    a.reloadSource();  // and is never reloaded
    EXPECT_FALSE (a.isLoading());
}

// ---- fine detail ------------------------------------------------------------------------------

bool waitForFine (SpectralAnalyzer& a, const FineView& view, std::shared_ptr<const SpectralAnalysisSnapshot>& got)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (std::chrono::steady_clock::now() < end)
    {
        // Asking is also what starts the job: the answer is null until a result covers the view,
        // so the same view is asked for again and again. On a timeout `got` is left null.
        if ((got = a.getFineAnalysisFor (view)) != nullptr)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return false;
}

TEST (SpectralAnalyzer, FineDetailIsMadeReusedAndDroppedByANewScan)
{
    test::TempFolder dir ("tq-analyzer-");
    const auto wav = test::sineWav (dir, "fine.wav", 440.0, 20.0);
    SpectralAnalyzer a;
    a.fftDetail = 1;
    // Atomic, so the count holds whichever thread the listener is called from.
    std::atomic<int> calls { 0 };
    a.setListener ([&calls] { ++calls; });
    a.loadSource (wav.getFullPathName(), 120.0, 0.0);
    ASSERT_TRUE (waitIdle (a));

    // 40 beats over 1000 is 0.04 beat a step, wider than the scan's own columns of 512 samples,
    // 0.023 beat. No job starts for it.
    const FineView zoomedOut { 0.0, 40.0, 1000 };
    EXPECT_EQ (a.getFineAnalysisFor (zoomedOut), nullptr);
    EXPECT_FALSE (a.isFineBusy());

    // Two beats over 2000 is 0.001 beat a step, far finer than the scan's columns.
    const FineView view { 10.0, 12.0, 2000 };
    EXPECT_EQ (a.getFineAnalysisFor (view), nullptr);  // asked for
    std::shared_ptr<const SpectralAnalysisSnapshot> fine;
    ASSERT_TRUE (waitForFine (a, view, fine));
    EXPECT_GE (calls.load(), 1);
    // A fine result brings peaks but no level grid, so code that reads levels must not be given
    // one.
    EXPECT_TRUE (fine->levels.empty());
    EXPECT_EQ (fine->generation, 1);
    EXPECT_LT (fine->columnBeats, a.getAnalysisSnapshot()->columnBeats / 3);
    // The result has to cover the whole view, and may reach beyond it.
    EXPECT_LE (fine->startBeat, 10.0);
    EXPECT_GE (fine->endBeat, 12.0);
    const int epoch = a.getFineEpoch();
    // Beat 11, the middle of the view, as a distance from the result's start counted in columns.
    const auto middle = (10.0 * 0.5 + 12.0 * 0.5 - fine->startBeat) / fine->columnBeats;
    const auto f = static_cast<size_t> (middle);
    // The peaks of column f lie between peakIndex[f] and peakIndex[f + 1], so both entries must
    // exist before they are read.
    ASSERT_LT (f + 1, fine->peakIndex.size());
    EXPECT_TRUE (std::any_of (fine->peaks.begin() + fine->peakIndex[f], fine->peaks.begin() + fine->peakIndex[f + 1],
                              [] (const SpectralPeak& p) { return std::abs (p.pitch - 69.0f) < 0.05f; }));

    EXPECT_EQ (a.getFineAnalysisFor ({ 10.3, 12.3, 2000 }), fine) << "a small scroll reuses it";
    EXPECT_FALSE (a.isFineBusy());
    // The epoch marks a change of the fine result; reusing the one at hand leaves it alone.
    EXPECT_EQ (a.getFineEpoch(), epoch);

    a.reloadSource();  // a new scan drops it
    ASSERT_TRUE (waitIdle (a));
    EXPECT_EQ (a.getFineAnalysis(), nullptr);
    // Dropping the result counts as a change too, so a view that watches the epoch notices that
    // its detail is gone.
    EXPECT_GT (a.getFineEpoch(), epoch);
    std::shared_ptr<const SpectralAnalysisSnapshot> again;
    ASSERT_TRUE (waitForFine (a, view, again));
    // Fine detail carries the generation of the scan it was made from.
    EXPECT_EQ (again->generation, 2);

    a.clearFineDetail();
    EXPECT_EQ (a.getFineAnalysis(), nullptr);
}

TEST (SpectralAnalyzer, AFineResultOfAnOlderScanIsDiscarded)
{
    test::TempFolder dir ("tq-analyzer-");
    const auto wav = test::sineWav (dir, "fine.wav", 440.0, 60.0);
    SpectralAnalyzer a;
    a.fftDetail = 1;
    a.loadSource (wav.getFullPathName(), 120.0, 0.0);
    ASSERT_TRUE (waitIdle (a));
    const auto s = a.getAnalysisSnapshot();
    // a long job of the current scan, then a new scan while it runs
    SpectralAnalyzer::FineJob job;
    // The job is filled in by hand, so no view decides its size: 60 seconds at a hop of 64 are
    // about 41,000 columns.
    job.source = s->source;
    job.startSample = 0;
    job.length = s->source->sampleCount;
    job.hop = 64;
    // Taken before the reload, so by the time the job ends its generation is the older one.
    job.generation = s->generation;
    job.valid = true;
    a.requestFineAnalysis (job);
    a.reloadSource();
    // Waits for the fine job as well as the load. Otherwise a null below could mean that the
    // result was merely late.
    ASSERT_TRUE (waitIdle (a, true));
    EXPECT_EQ (a.getFineAnalysis(), nullptr);
}

TEST (SpectralAnalyzer, BlendLayersGetNoFineDetail)
{
    test::TempFolder dir ("tq-analyzer-");
    const auto wav = test::sineWav (dir, "blend.wav", 440.0, 5.0);
    SpectralAnalyzer a;
    a.fftDetail = kBlendDetail;
    a.loadSource (wav.getFullPathName(), 120.0, 0.0);
    ASSERT_TRUE (waitIdle (a));
    ASSERT_TRUE (a.hasAnalysis());
    // Half a beat over 2000 is a closer zoom than the view that got fine detail above, so the null
    // comes from the blend setting and not from the zoom.
    EXPECT_EQ (a.getFineAnalysisFor ({ 2.0, 2.5, 2000 }), nullptr);
    EXPECT_FALSE (a.isFineBusy());
}

} // namespace
} // namespace tq
